#include "TemplateCommands.h"

#include "core/base/BaseCommands.h"
#include "core/data/Lines.h"
#include "core/data/Table.h"

using namespace Qt::StringLiterals;

namespace {

QString currentNumber(const Table &CDMainShab)
{
    return CDMainShab.isActive() && !CDMainShab.isEmpty() ? CDMainShab.text(u"Otm") : QString();
}

void number(const Table &CDMainShab, Table &CDShab, bool link)
{
    if (link)
        CDShab.setValue(u"Otm", currentNumber(CDMainShab));
}

} // namespace

namespace TemplateCommands {

void applyLink(const Table &CDMainShab, Table &CDShab, bool link)
{
    if (!CDShab.isActive())
        return;
    CDShab.postEdits();
    if (CDShab.sortField() != u"Otm")
        CDShab.setSortField(u"Otm"_s);
    if (link) {
        QString n = currentNumber(CDMainShab);
        // an empty text is kept as no value: a template without a number
        // shows the lines without one
        const QString filter =
            n.isEmpty() ? u"Otm IS NULL OR Otm = ''"_s : u"Otm = '"_s + n.replace(u'\'', u"''"_s) + u'\'';
        // the same lines again would only reset the views under their editors
        if (CDShab.isFiltered() && CDShab.filterText() == filter)
            return;
        CDShab.setFilterText(filter);
    }
    CDShab.setFiltered(link);
}

void addLine(const Table &CDMainShab, Table &CDShab, bool link)
{
    Lines::add(CDShab, Lines::Place::End, [&] { number(CDMainShab, CDShab, link); });
}

void insertLine(Table &CDShab)
{
    CDShab.insert();
}

void numberTypedLine(const Table &CDMainShab, Table &CDShab, bool link)
{
    // a template without a number gives none, and setting none would
    // announce the line again to whoever called this
    if (link && CDShab.state() == Table::State::Insert && CDShab.isModified() && CDShab.text(u"Otm").isEmpty()
        && !currentNumber(CDMainShab).isEmpty())
        number(CDMainShab, CDShab, link);
}

int transfer(Table &CDShab, Table &CDSVedaz)
{
    if (!CDSVedaz.isActive() || !CDShab.isActive())
        return 0;
    CDShab.checkBrowseMode();
    CDSVedaz.checkBrowseMode();
    const Lines::FieldMap line(CDShab, CDSVedaz,
                               {{u"Name", u"Name"},   {u"Tip", u"Tip"},     {u"Kod", u"Cod"},       {u"Zavod", u"Zavod"},
                                {u"EdIzm", u"EdIzm"}, {u"Kolvo", u"Kolvo"}, {u"Massa", u"MassaEd"}, {u"Prim", u"Prim"}});
    const int nrec = CDSVedaz.field(u"NRec");
    const bool atEnd = CDSVedaz.isEmpty();
    int n = BaseCommands::firstAppendedNumber(CDSVedaz);
    const int rows = CDShab.recordCount();
    const Table::Batch batch(CDSVedaz, u"Перенос шаблона"_s);
    for (int row = 0; row < rows; ++row) {
        const int shown = CDSVedaz.recordCount();
        Lines::add(CDSVedaz, atEnd ? Lines::Place::End : Lines::Place::BeforeCurrent, [&] {
            CDSVedaz.setValue(nrec, n++);
            line.copy(CDShab, row, CDSVedaz);
        });
        // the next line goes after this one, before the line that was current;
        // a line the grouping hides has already left the cursor on that line
        if (!atEnd && row + 1 < rows && CDSVedaz.recordCount() > shown)
            CDSVedaz.next();
    }
    return rows;
}

} // namespace TemplateCommands
