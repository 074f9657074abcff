#pragma once

#include <QString>

class Table;

// The main window's own line buffer: one line kept between commands.
struct LineBuffer
{
    QString VedazNRec, VedazName, VedazTip, VedazCod, VedazZavod, VedazEdIzm, VedazKolvo, VedazMassaEd, VedazPrim;

    // the eight texts, in the order of the columns Name to Prim
    static constexpr QString LineBuffer::*Texts[8] = {&LineBuffer::VedazName,  &LineBuffer::VedazTip,
                                                     &LineBuffer::VedazCod,   &LineBuffer::VedazZavod,
                                                     &LineBuffer::VedazEdIzm, &LineBuffer::VedazKolvo,
                                                     &LineBuffer::VedazMassaEd, &LineBuffer::VedazPrim};
};

// The line commands of the specification table; each posts at once and
// leaves the line it made current.
namespace LineCommands {

void copy(Table &t, LineBuffer &buffer);
void cut(Table &t, LineBuffer &buffer);
void paste(Table &t, const LineBuffer &buffer);
void add(Table &t);
void insert(Table &t);
void remove(Table &t);
void moveUp(Table &t, LineBuffer &buffer);
void moveDown(Table &t, LineBuffer &buffer);
// "Перенумеровать": the shown lines numbered 1, 2, 3… in their shown order,
// one step. A line with neither quantity nor unit (a section heading such as
// "Система П1", or an empty line) gets no number.
void renumber(Table &t);
// "Отменить": drop the edit in progress of the current line.
void cancelEdit(Table &t);

} // namespace LineCommands
