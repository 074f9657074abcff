#pragma once

#include "DataPacket.h"
#include "Table.h"

#include <QUndoCommand>
#include <memory>
#include <vector>

class Table;
class TableStep;

// Steps of several tables taken by one command (lines moved from one table
// to another): each is undone and redone with the others while they are
// their tables' next steps.
class StepLink
{
public:
    std::vector<TableStep *> steps;
    bool busy = false;
};

// What one step changed, in two forms. The physical form puts back the very
// rows and change log, so the change count returns to what it was; it holds
// while the table's rows and log still end where the step left them. A save
// renumbers the rows; from then on the lines' form is used: the lines the
// step took away, added and changed, by their place among the table's lines.
struct StepData
{
    quint64 generation = 0;
    size_t rowsBefore = 0;
    size_t rowsAfter = 0;
    size_t logBefore = 0;
    size_t logAfter = 0;
    std::vector<PacketRow> rowsOut; // the step's rows while it is undone
    std::vector<ChangeEntry> logOut;
    std::vector<std::pair<int, int>> placed; // (place in table order, row) of those rows
    bool changedBefore = false;
    quint64 syncsBefore = 0;
    int currentBefore = -1; // physical rows
    int currentAfter = -1;
    int rowBefore = -1; // the cursor's place among the shown lines
    int rowAfter = -1;

    struct Line
    {
        int at;
        QList<QVariant> values;
    };
    struct Change
    {
        int before;
        int after;
        QList<QVariant> oldValues;
        QList<QVariant> newValues;
    };
    std::vector<Line> removed; // places among the lines before the step
    std::vector<Line> added;   // places among the lines after it
    std::vector<Change> changed;
    int lineBefore = -1; // the current line's place
    int lineAfter = -1;
};

class TableStep : public QUndoCommand
{
public:
    TableStep(Table &t, const QString &name, std::unique_ptr<StepData> data, std::shared_ptr<StepLink> link);
    ~TableStep() override;
    void undo() override;
    void redo() override;

private:
    void partners(bool undo);

    Table &m_table;
    std::unique_ptr<StepData> m_data;
    std::shared_ptr<StepLink> m_link;
    bool m_fresh = true; // pushed after the change was made
};

struct Table::OpenStep
{
    QString name;
    std::shared_ptr<StepLink> link;
    size_t rowsBefore = 0;
    size_t logBefore = 0;
    quint64 generation = 0;
    quint64 syncs = 0;
    bool changedBefore = false;
    int currentBefore = -1;
    int rowBefore = -1;
    bool broken = false; // the table was loaded or renumbered meanwhile
};
