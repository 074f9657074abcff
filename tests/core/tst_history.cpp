/*
 * Checks that each user command on the desk's tables becomes exactly one undo step in the history
 * of the table it is undone in, and that undo and redo restore exactly what was seen before and
 * after. A Desk builds six sample tables and starts their histories; seen and seenAll turn tables
 * into text, so comparing before and after covers every table at once. The commands map runs one
 * command per name, and the data-driven test looks each one up by its row's name, optionally
 * merging change logs as a save would. The remaining tests cover step names, a line edit in
 * progress being undone before earlier steps, a failed batch leaving no step, a new change
 * dropping redo, loading and closing clearing history, and an undone save counting as a change.
 */
#include "core/base/BaseCommands.h"
#include "core/base/Categories.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/document/CellClipboard.h"
#include "core/document/LineCommands.h"
#include "core/import/ImportCommands.h"
#include "core/templates/BlockCommands.h"
#include "core/templates/TemplateCommands.h"
#include "ExpectError.h"
#include "TestTables.h"

#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The tables a user edits, each keeping its history, with a few lines.
struct Desk
{
    // Each table's objectName is its first argument; Desk::table() and the undoIn column of the
    // data rows find tables by that name.
    std::unique_ptr<Table> spec = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
    std::unique_ptr<Table> base = makeTable(u"CDSBase"_s, Schemas::base());
    std::unique_ptr<Table> block = makeTable(u"CDBl"_s, Schemas::block());
    std::unique_ptr<Table> lines = makeTable(u"CDShab"_s, Schemas::shabLines());
    std::unique_ptr<Table> kat = makeTable(u"CDKat"_s, Schemas::kat());
    std::unique_ptr<Table> imp = makeTable(u"CDSImp"_s, Schemas::imp());

    Desk()
    {
        for (int i = 1; i <= 5; ++i)
            add(*spec, {{u"NRec"_s, i}, {u"Name"_s, u"Линия %1"_s.arg(i)}, {u"Kolvo"_s, u"%1"_s.arg(i)}});
        for (int i = 1; i <= 6; ++i)
            add(*base, {{u"Otm"_s, i % 2 ? u"Y"_s : u"N"_s}, {u"Name"_s, u"Изделие %1"_s.arg(i)}});
        for (int i = 1; i <= 3; ++i) {
            add(*lines, {{u"Otm"_s, u"1"_s}, {u"Name"_s, u"Шаблон %1"_s.arg(i)}});
            add(*kat, {{u"NameKat"_s, u"Категория %1"_s.arg(i)}});
            // Only i == 2 gets "N", so two of the three imp lines have "Y", matching the 2 that
            // "import into base" expects.
            add(*imp, {{u"Otm"_s, i == 2 ? u"N"_s : u"Y"_s}, {u"Name"_s, u"Ввоз %1"_s.arg(i)}});
        }
        // The block table is left empty here; only "block export" fills it first.
        for (Table *t : all()) {
            t->mergeChangeLog(); // a file just read: no changes yet
            // History starts only after the sample lines are in and merged, so setup leaves no
            // step; the tests expect a count of 0 before their command.
            t->keepHistory();
            t->setRecNo(2);
        }
    }

    // Appends one line, sets each given field and posts it.
    static void add(Table &t, const std::vector<std::pair<QString, QVariant>> &values)
    {
        t.append();
        for (const auto &[f, v] : values)
            t.setValue(f, v);
        t.post();
    }

    std::vector<Table *> all() const { return {spec.get(), base.get(), block.get(), lines.get(), kat.get(), imp.get()}; }
    // Looks a table up by objectName; an unknown name ends the run through qFatal instead of
    // returning.
    Table &table(const QString &name) const
    {
        for (Table *t : all())
            if (t->objectName() == name)
                return *t;
        qFatal("no table");
    }
};

// Everything a user sees of a table: its lines in table order, the current
// line and, unless a save has merged it, the change count.
QString seen(Table &t, bool withCount)
{
    QStringList out;
    // One output line per row, its values as text joined by '|', in the order the packet holds
    // them.
    for (const PacketRow &r : t.packet(false).rows) {
        QStringList cells;
        for (const QVariant &v : r.values)
            cells << v.toString();
        out << cells.join(u'|');
    }
    // The current line is part of what is seen, so a step that only moves the cursor still shows
    // as a difference.
    out << u"at %1"_s.arg(t.recNo());
    // Counts are left out when a save has merged the log, since merging zeroes them after the
    // command and before and after would then never match.
    if (withCount)
        out << u"changes %1"_s.arg(t.changeCount());
    return out.join(u'\n');
}

// The table undone in is seen whole; of the others, a command may move the
// current line, which is no step.
QStringList seenAll(const Desk &d, const Table &undoIn, bool withCount)
{
    QStringList out;
    for (Table *t : d.all()) {
        QString s = seen(*t, withCount);
        if (t != &undoIn)
            s.remove(QRegularExpression(u"\nat \\d+"_s));
        out << s;
    }
    return out;
}

using Command = std::function<void(Desk &)>;

// Built once as a function-local static; the keys must match the data rows' names, since at()
// throws for an unknown one.
const std::map<QString, Command> &commands()
{
    static const std::map<QString, Command> list = {
        {u"cell edit"_s, [](Desk &d) {
             d.spec->edit();
             d.spec->setValue(u"Name", u"Правка"_s);
             d.spec->post();
         }},
        {u"add line"_s, [](Desk &d) { LineCommands::add(*d.spec); }},
        {u"insert line"_s, [](Desk &d) { LineCommands::insert(*d.spec); }},
        {u"delete line"_s, [](Desk &d) { LineCommands::remove(*d.spec); }},
        {u"cut line"_s, [](Desk &d) {
             // cut takes a buffer to fill; each run uses a fresh empty one, which is dropped
             // afterwards.
             LineBuffer b;
             LineCommands::cut(*d.spec, b);
         }},
        {u"paste line"_s, [](Desk &d) {
             LineBuffer b;
             // paste needs a filled buffer, so NRec and Name values are put in it by hand.
             b.VedazNRec = u"9"_s;
             b.VedazName = u"Вставка"_s;
             LineCommands::paste(*d.spec, b);
         }},
        {u"move up"_s, [](Desk &d) {
             LineBuffer b;
             LineCommands::moveUp(*d.spec, b);
         }},
        {u"move down"_s, [](Desk &d) {
             LineBuffer b;
             LineCommands::moveDown(*d.spec, b);
         }},
        {u"cell paste"_s, [](Desk &d) {
             const QList<int> fields = {d.spec->field(u"Name"), d.spec->field(u"Kolvo")};
             // Pastes three rows of two cells from row 3 into the Name and Kolvo columns.
             CellClipboard::paste(*d.spec, 3, fields, {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"c"_s, u"3"_s}});
         }},
        {u"base transfer"_s, [](Desk &d) { QCOMPARE(BaseCommands::transfer(*d.base, *d.spec), 3); }},
        {u"base delete marked"_s, [](Desk &d) { BaseCommands::deleteMarked(*d.base); }},
        {u"base marks"_s, [](Desk &d) { BaseCommands::setMarks(*d.base, false); }},
        {u"base move down"_s, [](Desk &d) { BaseCommands::moveDown(*d.base); }},
        {u"exchange import"_s, [](Desk &d) {
             ImportLine l;
             l.values[0] = u"Обмен"_s;
             // The same line twice, with only its first value set; two lines are expected to be
             // appended.
             QCOMPARE(ImportCommands::appendToVedaz(*d.spec, {l, l}), 2);
         }},
        {u"import into base"_s, [](Desk &d) { QCOMPARE(ImportCommands::importMarked(*d.imp, *d.base), 2); }},
        {u"template transfer"_s, [](Desk &d) { QCOMPARE(TemplateCommands::transfer(*d.lines, *d.spec), 3); }},
        {u"block cut"_s, [](Desk &d) {
             // Cuts all five specification lines into the block table.
             QCOMPARE(BlockCommands::cut(*d.spec, BlockCommands::Source::Specification, *d.block), 5);
         }},
        {u"block export"_s, [](Desk &d) {
             // Expects 6 because the test first cuts the six base lines into the block table for
             // this command.
             QCOMPARE(BlockCommands::exportTo(*d.block, *d.spec, BlockCommands::Source::Specification), 6);
         }},
        {u"category delete"_s, [](Desk &d) { Categories::remove(*d.kat); }},
        {u"category paste"_s, [](Desk &d) { Categories::paste(*d.kat, u"Новая"_s); }},
    };
    return list;
}

} // namespace

class TstHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCommandIsOneStep_data();
    void everyCommandIsOneStep();
    void stepsNameWhatTheyUndo();
    void aLineBeingEditedIsUndoneFirst();
    void aFailedCommandLeavesNoStep();
    void aNewChangeDropsWhatWasUndone();
    void loadingStartsANewHistory();
    void anUndoneSaveIsAChangeAgain();
};

// Each command is paired with the table whose history must hold its step, and every pair gets one
// row without a save and one with.
void TstHistory::everyCommandIsOneStep_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("undoIn");
    QTest::addColumn<bool>("saved");
    const std::vector<std::pair<QString, QString>> rows = {
        {u"cell edit"_s, u"CDSVedaz"_s},        {u"add line"_s, u"CDSVedaz"_s},
        {u"insert line"_s, u"CDSVedaz"_s},      {u"delete line"_s, u"CDSVedaz"_s},
        {u"cut line"_s, u"CDSVedaz"_s},         {u"paste line"_s, u"CDSVedaz"_s},
        {u"move up"_s, u"CDSVedaz"_s},          {u"move down"_s, u"CDSVedaz"_s},
        {u"cell paste"_s, u"CDSVedaz"_s},       {u"base transfer"_s, u"CDSVedaz"_s},
        {u"base delete marked"_s, u"CDSBase"_s}, {u"base marks"_s, u"CDSBase"_s},
        {u"base move down"_s, u"CDSBase"_s},     {u"exchange import"_s, u"CDSVedaz"_s},
        {u"import into base"_s, u"CDSBase"_s},   {u"template transfer"_s, u"CDSVedaz"_s},
        // moves between two tables: undone in both from either
        {u"block cut"_s, u"CDSVedaz"_s},         {u"block export"_s, u"CDBl"_s},
        {u"category delete"_s, u"CDKat"_s},      {u"category paste"_s, u"CDKat"_s},
    };
    for (const auto &[command, table] : rows) {
        QTest::addRow("%s", qPrintable(command)) << command << table << false;
        // a save in between renumbers the rows: the step is made again from its lines
        QTest::addRow("%s, saved", qPrintable(command)) << command << table << true;
    }
}

void TstHistory::everyCommandIsOneStep()
{
    QFETCH(QString, command);
    QFETCH(QString, undoIn);
    QFETCH(bool, saved);
    Desk d;
    // Fills the block table from the base; both histories are then cleared, so only the export
    // itself is counted.
    if (command == u"block export") {
        BlockCommands::cut(*d.base, BlockCommands::Source::Base, *d.block);
        d.block->history()->clear();
        d.base->history()->clear();
    }
    Table &t = d.table(undoIn);
    // Counts are compared only when no save comes in between.
    const QStringList before = seenAll(d, t, !saved);
    commands().at(command)(d);
    // Exactly one step, in the table named by the row.
    QCOMPARE(t.history()->count(), 1);
    if (saved) {
        // Merges every table, as a save would, between the command and its undo.
        for (Table *each : d.all())
            each->mergeChangeLog();
    }
    const QStringList after = seenAll(d, t, !saved);
    QVERIFY(after != before);

    t.undo();
    QCOMPARE(seenAll(d, t, !saved), before);
    // Undoing the single step must leave nothing more to undo.
    QVERIFY(!t.canUndo());
    t.redo();
    QCOMPARE(seenAll(d, t, !saved), after);
    // and once more, as users go back and forth
    t.undo();
    QCOMPARE(seenAll(d, t, !saved), before);
    t.redo();
    QCOMPARE(seenAll(d, t, !saved), after);
}

// Runs three commands on the specification and checks each step's text, both as the next undo and
// as the next redo.
void TstHistory::stepsNameWhatTheyUndo()
{
    Desk d;
    LineCommands::remove(*d.spec);
    d.spec->edit();
    d.spec->setValue(u"Name", u"x"_s);
    d.spec->post();
    BaseCommands::transfer(*d.base, *d.spec);
    QUndoStack &h = *d.spec->history();
    QCOMPARE(h.count(), 3);
    QCOMPARE(h.undoText(), u"Перенос из базы"_s);
    h.undo();
    QCOMPARE(h.undoText(), u"Изменение строки"_s);
    QCOMPARE(h.redoText(), u"Перенос из базы"_s);
    h.undo();
    QCOMPARE(h.undoText(), u"Удаление строки"_s);
    // the base's own history is its own
    QCOMPARE(d.base->history()->count(), 0);
}

// An edit that has not been posted is undone first: the first undo only cancels it, and the second
// undo brings the deleted line back.
void TstHistory::aLineBeingEditedIsUndoneFirst()
{
    Desk d;
    LineCommands::remove(*d.spec);
    const QString afterDelete = seen(*d.spec, true);
    d.spec->edit();
    d.spec->setValue(u"Name", u"набираемое"_s);
    // The open edit alone is enough for canUndo to be true.
    QVERIFY(d.spec->canUndo());
    d.spec->undo();
    QCOMPARE(d.spec->state(), Table::State::Browse);
    QCOMPARE(seen(*d.spec, true), afterDelete);
    d.spec->undo();
    QCOMPARE(d.spec->recordCount(), 5);
    QCOMPARE(d.spec->text(u"Name"), u"Линия 2"_s);
    QCOMPARE(d.spec->text(u"NRec"), u"2"_s);
    QCOMPARE(d.spec->changeCount(), 0);
}

// The Batch is destroyed as the exception leaves the try block; the test expects every change made
// in it to be rolled back, with no step left.
void TstHistory::aFailedCommandLeavesNoStep()
{
    Desk d;
    const QString before = seen(*d.spec, true);
    const bool changed = d.spec->isChanged();
    try {
        Table::Batch batch(*d.spec, u"Сбой"_s);
        LineCommands::add(*d.spec);
        LineCommands::remove(*d.spec);
        d.spec->setRecNo(1);
        d.spec->edit();
        // Non-numeric text in NRec is expected to throw a RanvekoError before QFAIL is reached.
        d.spec->setValue(u"NRec", u"не число"_s);
        QFAIL("the text was taken as a number");
    } catch (const RanvekoError &) {
    }
    QCOMPARE(seen(*d.spec, true), before);
    QCOMPARE(d.spec->history()->count(), 0);
    QCOMPARE(d.spec->isChanged(), changed);
}

// Once a step has been undone, a new command drops the redo; the history then holds only the new
// step, whose undo returns to five lines and no changes.
void TstHistory::aNewChangeDropsWhatWasUndone()
{
    Desk d;
    LineCommands::remove(*d.spec);
    d.spec->undo();
    QVERIFY(d.spec->canRedo());
    LineCommands::add(*d.spec);
    QVERIFY(!d.spec->canRedo());
    QCOMPARE(d.spec->history()->count(), 1);
    d.spec->undo();
    QCOMPARE(d.spec->recordCount(), 5);
    QCOMPARE(d.spec->changeCount(), 0);
}

// Both loadPacket and close are expected to empty the history, even after a command.
void TstHistory::loadingStartsANewHistory()
{
    Desk d;
    LineCommands::remove(*d.spec);
    d.spec->loadPacket(d.spec->packet(false));
    QVERIFY(!d.spec->canUndo());
    LineCommands::remove(*d.spec);
    d.spec->close();
    QVERIFY(!d.spec->canUndo());
    QCOMPARE(d.spec->history()->count(), 0);
}

// After the merge the removal counts as saved, so undoing it is a change against the saved state
// and the count rises above 0.
void TstHistory::anUndoneSaveIsAChangeAgain()
{
    Desk d;
    LineCommands::remove(*d.spec);
    d.spec->mergeChangeLog(); // what a save does
    QCOMPARE(d.spec->changeCount(), 0);
    d.spec->undo();
    QCOMPARE(d.spec->recordCount(), 5);
    QVERIFY(d.spec->changeCount() > 0);
    QVERIFY(d.spec->isChanged());
}

QTEST_GUILESS_MAIN(TstHistory)
#include "tst_history.moc"
