/*
 * Tests the document layer with Qt Test: line commands on a Table (moves, the copy/cut/paste
 * buffer, add, insert, delete, renumbering with undo), grouping filters, cell search matching and
 * walk order, the completion list, and file locking through FileOwner. Most tests build an
 * in-memory table with spec(), run commands on it and compare the flat text that lines() produces.
 * Each _data method supplies rows to the test of the same name, and QTest runs every row as a
 * separate case.
 */
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "ExpectError.h"
#include "core/shell/Folders.h"
#include "core/shell/SettingsStore.h"
#include "core/document/CellSearch.h"
#include "core/document/CompletionList.h"
#include "core/document/Grouping.h"
#include "core/document/LineCommands.h"
#include "core/document/FileOwner.h"
#include "StaleLock.h"
#include "core/document/VedazDocument.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace {

// Builds an open table with the Vedaz fields and one posted record per entry. An entry is split at
// its first colon, so "3:a" gives number 3 and name "a", and anything after a second colon stays
// in the name. An empty list gives an open but empty data set, which the empty-table tests rely
// on.
std::unique_ptr<Table> spec(const QStringList &lines)
{
    auto t = std::make_unique<Table>(u"CDSVedaz"_s);
    t->setFields(Schemas::vedaz());
    t->createDataSet();
    for (const QString &l : lines) {
        // "3:Name" gives the number 3; "-:Name" no number
        t->append();
        // "-" leaves NRec unset, so it stays null and lines() prints it back as "-".
        const QString n = l.section(u':', 0, 0);
        if (n != u"-")
            t->setValue(u"NRec", n);
        t->setValue(u"Name", l.section(u':', 1));
        t->post();
    }
    return t;
}

// Reads columns 0 and 1 by position, so the expected strings hold only while the schema puts the
// number and the name first. Records hidden by a filter are not counted. A null number prints as
// "-", and an empty table gives "".
QString lines(const Table &t)
{
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) {
        const QVariant n = t.valueAt(r, 0);
        out << (n.isNull() ? u"-"_s : n.toString()) + u':' + t.valueAt(r, 1).toString();
    }
    return out.join(u',');
}

} // namespace

// QTest runs each private slot as a test function. A slot ending in _data supplies the rows for
// the slot of the same name.
class TstDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileOwner_data();
    void fileOwner();
    void lineCommands_data();
    void lineCommands();
    void movesOnEmptyTable();
    void renumber_data();
    void renumber();
    void closedTableRefusesCommands();
    void grouping();
    void groupingSurvivesNewAndOpen();
    void groupingTakesTheTextAsItIs_data();
    void groupingTakesTheTextAsItIs();
    void matching_data();
    void matching();
    void searchOrder();
    void completion();
};

// Example for "copy, move another, paste": current 1 copies "1:a". last goes to 3, and up gives
// 1:a,3:c,2:b with current 2, and the move empties the buffered texts. paste then puts a line with
// number 1 and no name before record 2, giving 1:a,1:,3:c,2:b after 3 changes.
void TstDocument::lineCommands_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<int>("current"); // 1-based
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("changes"); // after the start lines were merged

    const QStringList three = {u"1:a"_s, u"2:b"_s, u"3:c"_s};
    QTest::newRow("move up the last line") << three << 3 << "up" << "1:a,3:c,2:b" << 2 << 2;
    QTest::newRow("move up the first line: nothing") << three << 1 << "up" << "1:a,2:b,3:c" << 1 << 0;
    QTest::newRow("move up a middle line") << three << 2 << "up" << "2:b,1:a,3:c" << 1 << 2;
    QTest::newRow("move down the last line stays last") << three << 3 << "down" << "1:a,2:b,3:c" << 3 << 2;
    QTest::newRow("move down the first line") << three << 1 << "down" << "2:b,1:a,3:c" << 2 << 2;
    QTest::newRow("move down the middle line") << three << 2 << "down" << "1:a,3:c,2:b" << 3 << 2;
    QTest::newRow("copy a line without number, paste: 0") << QStringList{u"-:a"_s} << 1 << "copy paste"
                                                          << "0:a,-:a" << 1 << 1;
    QTest::newRow("copy, move another, paste: number and no texts")
        << three << 1 << "copy last up paste" << "1:a,1:,3:c,2:b" << 2 << 3;
    QTest::newRow("paste before anything was copied") << three << 2 << "paste" << "1:a,-:,2:b,3:c" << 2 << 1;
    QTest::newRow("paste twice") << three << 3 << "copy paste paste" << "1:a,2:b,3:c,3:c,3:c" << 3 << 2;
    QTest::newRow("cut then paste elsewhere") << three << 1 << "cut last paste" << "2:b,1:a,3:c" << 2 << 2;
    QTest::newRow("cut on an empty table does nothing") << QStringList() << 0 << "cut" << "" << 0 << 0;
    QTest::newRow("paste on an empty table") << QStringList() << 0 << "paste" << "-:" << 1 << 1;
    QTest::newRow("add twice") << QStringList() << 0 << "add add" << "-:,-:" << 2 << 2;
    QTest::newRow("insert before the current line") << three << 2 << "insert" << "1:a,-:,2:b,3:c" << 2 << 1;
    QTest::newRow("delete the last line") << three << 3 << "delete" << "1:a,2:b" << 2 << 1;
}

void TstDocument::lineCommands()
{
    QFETCH(QStringList, start);
    QFETCH(int, current);
    QFETCH(QString, commands);
    auto t = spec(start);
    // Merging makes the start lines count as unchanged, so the changes column measures only what
    // the script did.
    t->mergeChangeLog();
    // A current of 0 leaves the position alone, which the empty-table rows need because they have
    // no record 1.
    if (current > 0)
        t->setRecNo(current);
    LineBuffer buffer;
    for (const QString &c : commands.split(u' ')) {
        if (c == u"up")
            LineCommands::moveUp(*t, buffer);
        else if (c == u"down")
            LineCommands::moveDown(*t, buffer);
        else if (c == u"copy")
            LineCommands::copy(*t, buffer);
        else if (c == u"cut")
            LineCommands::cut(*t, buffer);
        else if (c == u"paste")
            LineCommands::paste(*t, buffer);
        else if (c == u"add")
            LineCommands::add(*t);
        else if (c == u"insert")
            LineCommands::insert(*t);
        else if (c == u"delete")
            LineCommands::remove(*t);
        else if (c == u"last")
            t->last();
        else
            QFAIL(qPrintable(u"unknown command '%1' in the script"_s.arg(c)));
    }
    QTEST(lines(*t), "result");
    QTEST(t->recNo(), "currentAfter");
    QTEST(t->changeCount(), "changes");
    if (commands.contains(u"up") || commands.contains(u"down"))
        QCOMPARE(buffer.VedazName, QString()); // a move empties the texts
}

// Each start line has four colon-separated fields. The sort field and the filter are active during
// renumbering and lifted afterwards, so the result lists every line in insertion order.
void TstDocument::renumber_data()
{
    // a line: number, name, quantity, unit ("-" for no number)
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QString>("sortField");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("result"); // every line, in insertion order

    const QStringList mixed = {u"7:Система П1::"_s, u"7:Вентилятор:1:шт"_s, u"-:Воздуховод:12,5:"_s,
                               u"100:Заглушка::м"_s, u"3:::"_s, u"-:Система В1::"_s, u"1:Клапан:2:шт"_s};
    // In this row a line gets a number when it has a quantity or a unit. Lines with neither, like
    // the headings and "3:::", lose their number, and the rest are counted 1 to 4 in order.
    QTest::newRow("headings and empty lines get none") << mixed << QString() << QString()
                                                       << "-:Система П1,1:Вентилятор,2:Воздуховод,3:Заглушка,"
                                                          "-:,-:Система В1,4:Клапан";
    // Shown by name the order is А, Б, В, so А gets 1, Б gets 2 and В gets 3, read back in
    // insertion order as 2:Б,3:В,1:А.
    QTest::newRow("in the order shown by name")
        << QStringList{u"1:Б:1:шт"_s, u"2:В:1:шт"_s, u"3:А:1:шт"_s} << u"Name"_s << QString() << "2:Б,3:В,1:А";
    // the numbers are the sort: each line keeps the place it was shown at,
    // a heading losing its number moves to the top afterwards
    QTest::newRow("sorted by the number itself")
        << QStringList{u"30:в:1:шт"_s, u"10:а:1:шт"_s, u"20:Раздел::"_s, u"10:б:1:шт"_s} << u"NRec"_s << QString()
        << "3:в,1:а,-:Раздел,2:б";
    // The filter shows only the two Клапан lines, which become 1 and 2. The hidden Вентилятор
    // keeps its 6.
    QTest::newRow("only the shown lines")
        << QStringList{u"5:Клапан:1:шт"_s, u"6:Вентилятор:1:шт"_s, u"7:Клапан КВР:1:шт"_s} << QString()
        << u"SUBSTRING(Name, 1, 6) = 'Клапан'"_s << "1:Клапан,6:Вентилятор,2:Клапан КВР";
    QTest::newRow("empty table") << QStringList() << QString() << QString() << "";
}

// History is switched on before the start lines go in and cleared after the merge, so renumbering
// is the only step that can be undone.
void TstDocument::renumber()
{
    QFETCH(QStringList, start);
    QFETCH(QString, sortField);
    QFETCH(QString, filter);
    auto t = spec({});
    t->keepHistory();
    for (const QString &l : start) {
        const QStringList f = l.split(u':');
        t->append();
        if (f[0] != u"-")
            t->setValue(u"NRec", f[0]);
        t->setValue(u"Name", f[1]);
        t->setValue(u"Kolvo", f[2]);
        t->setValue(u"EdIzm", f[3]);
        t->post();
    }
    t->mergeChangeLog();
    t->clearHistory();
    const QString before = lines(*t);
    t->setSortField(sortField);
    if (!filter.isEmpty()) {
        t->setFilterText(filter);
        t->setFiltered(true);
    }
    LineCommands::renumber(*t);
    t->setFiltered(false);
    t->setSortField({});
    QTEST(lines(*t), "result");
    // An empty table produces no undo step at all.
    QCOMPARE(t->canUndo(), !start.isEmpty());
    if (start.isEmpty())
        return;
    QCOMPARE(t->history()->undoText(), u"Перенумерация"_s);
    // Undoing the single step must bring back every original number, filtered-out lines included.
    t->undo();
    QCOMPARE(lines(*t), before);
}

void TstDocument::movesOnEmptyTable()
{
    auto t = spec({});
    LineBuffer b;
    // moveDown on an empty data set must raise the table's empty-dataset error and leave the
    // change count at zero.
    EXPECT_ERROR([&] { LineCommands::moveDown(*t, b); }, u"Cannot perform this operation on an empty dataset"_s);
    QCOMPARE(t->changeCount(), 0);
}

void TstDocument::closedTableRefusesCommands()
{
    auto t = spec({u"1:a"_s});
    t->close();
    LineBuffer b;
    // The unary plus turns each captureless lambda into a plain function pointer, so the braced
    // list has a single element type the loop can deduce.
    for (auto cmd : {+[](Table &x, LineBuffer &y) { LineCommands::paste(x, y); },
                     +[](Table &x, LineBuffer &y) { LineCommands::copy(x, y); },
                     +[](Table &x, LineBuffer &) { LineCommands::add(x); },
                     +[](Table &x, LineBuffer &y) { LineCommands::moveUp(x, y); }})
        EXPECT_ERROR([&] { cmd(*t, b); }, u"Cannot perform this operation on a closed dataset"_s);
}

// Current record 3 (Кран) is filtered out, so the table moves to record 1. The match is
// case-sensitive, so "клапан обратный" is excluded.
void TstDocument::grouping()
{
    auto t = spec({u"1:Клапан КПУ"_s, u"2:клапан обратный"_s, u"3:Кран"_s, u"4:Клапан"_s});
    t->setRecNo(3);
    // The length in the expression is the text's own length: "Клапан" has 6 characters.
    QCOMPARE(Grouping::expression(u"Name"_s, u"Клапан"_s), u"SUBSTRING(Name, 1, 6) = 'Клапан'"_s);
    Grouping::apply(*t, u"Name"_s, u"Клапан"_s);
    QCOMPARE(lines(*t), u"1:Клапан КПУ,4:Клапан"_s);
    QCOMPARE(t->recNo(), 1);
    Grouping::lift(*t);
    QCOMPARE(t->recordCount(), 4);
    // An empty text filters nothing, so all 4 lines stay visible.
    Grouping::apply(*t, u"Name"_s, QString());
    QCOMPARE(t->recordCount(), 4);
    Grouping::apply(*t, u"NRec"_s, u"3"_s); // numbers compare as their decimal text
    QCOMPARE(lines(*t), u"3:Кран"_s);
    Grouping::regroup(*t, u"Name"_s, u"Кр"_s);
    QCOMPARE(lines(*t), u"3:Кран"_s);
    // spec() never merged its change log, so the four appended lines still count as changes.
    QCOMPARE(t->changeCount(), 4); // the unbound document kept its lines and changes
}

// Settings and folders live in a temporary directory, so the test touches no user files.
void TstDocument::groupingSurvivesNewAndOpen()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"s.reg"_s));
    Folders folders(store, [&dir] { return dir.path(); });
    auto t = spec({u"1:Клапан"_s, u"2:Кран"_s});
    VedazDocument doc(*t, store, folders);
    const QString path = dir.filePath(u"a.sxml"_s);
    doc.saveAs(path);
    t->setSortField(u"Name"_s);
    Grouping::apply(*t, u"Name"_s, u"Кр"_s);
    QDir::setCurrent(dir.path());
    // A new document keeps the grouping filter and the sort field of the table it is bound to.
    doc.newDocument();
    QVERIFY(t->isFiltered());
    QCOMPARE(t->sortField(), u"Name"_s);
    t->append();
    t->setValue(u"Name", u"Клин"_s);
    t->post();
    // The new line "Клин" does not start with "Кр", so the filter hides it.
    QCOMPARE(t->recordCount(), 0); // filtered out
    doc.open(path, dir.path());
    // Opening the saved file reloads both lines, and the surviving filter leaves only Кран
    // visible.
    QCOMPARE(lines(*t), u"2:Кран"_s);
}

void TstDocument::groupingTakesTheTextAsItIs_data()
{
    // The table is grouped by "Кл" before each row's own apply, so the first row checks that an
    // empty field lifts that filter. The final "Кр" apply checks that filtering still works after
    // an odd text.
    QTest::addColumn<QString>("filtr");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // with no column chosen yet the typed text filters nothing, and says nothing
    QTest::newRow("no cell clicked yet") << "" << "Кл" << "1:Клапан,2:Кран,3:O'Neil";
    QTest::newRow("an apostrophe is a character") << "Name" << "O'" << "3:O'Neil";
    // Two apostrophes are not collapsed into one, so no name matches.
    QTest::newRow("two apostrophes") << "Name" << "O''" << "";
}

void TstDocument::groupingTakesTheTextAsItIs()
{
    QFETCH(QString, filtr);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    auto t = spec({u"1:Клапан"_s, u"2:Кран"_s, u"3:O'Neil"_s});
    Grouping::apply(*t, u"Name"_s, u"Кл"_s);
    Grouping::apply(*t, filtr, text);
    QCOMPARE(lines(*t), shown);
    Grouping::apply(*t, u"Name"_s, u"Кр"_s);
    QCOMPARE(lines(*t), u"2:Кран"_s);
}

void TstDocument::matching_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("pattern");
    // The letters map to case-sensitive, whole word, from the first character, ignore HTML and
    // mask, as set in matching().
    QTest::addColumn<QString>("options"); // c w f h m
    QTest::addColumn<bool>("match");
    QTest::newRow("substring, any case") << "Кран шаровой" << "ШАР" << "" << true;
    QTest::newRow("case") << "Кран шаровой" << "ШАР" << "c" << false;
    QTest::newRow("whole word no") << "Кран шаровой" << "шар" << "w" << false;
    QTest::newRow("whole word yes") << "Кран шар Ду15" << "шар" << "w" << true;
    QTest::newRow("whole word, second occurrence") << "шаровой шар" << "шар" << "w" << true;
    QTest::newRow("from the first char no") << "Кран шаровой" << "шар" << "f" << false;
    QTest::newRow("from the first char yes") << "Кран шаровой" << "кран" << "f" << true;
    QTest::newRow("html tags ignored") << "<b>Кран</b> шаровой" << "Кран шар" << "h" << true;
    QTest::newRow("html tags kept") << "<b>Кран</b> шаровой" << "Кран шар" << "" << false;
    // The * covers " Ду", "1" matches itself and ? takes "5". With "Ду150" one character is left
    // over, so the mask does not cover the whole cell.
    QTest::newRow("mask") << "Кран Ду15" << "Кран*1?" << "m" << true;
    QTest::newRow("mask is the whole cell") << "Кран Ду150" << "Кран*1?" << "m" << false;
    QTest::newRow("mask takes regex characters literally") << "a.b(c)" << "a.b(*)" << "m" << true;
    // An empty pattern never matches, even in a non-empty cell.
    QTest::newRow("empty pattern") << "x" << "" << "" << false;
}

void TstDocument::matching()
{
    QFETCH(QString, cell);
    QFETCH(QString, pattern);
    QFETCH(QString, options);
    CellSearch::Options o;
    o.caseSensitive = options.contains(u'c');
    o.wholeWord = options.contains(u'w');
    o.fromFirstChar = options.contains(u'f');
    o.ignoreHtml = options.contains(u'h');
    o.mask = options.contains(u'm');
    QTEST(CellSearch::matches(cell, pattern, o), "match");
}

void TstDocument::searchOrder()
{
    // 3 x 2 grid; "x" in (0,1), (1,0), (2,1); header "x" over column 0
    const QString cells[3][2] = {{u"a"_s, u"x"_s}, {u"x"_s, u"b"_s}, {u"c"_s, u"x"_s}};
    // Row -1 is the header row, which has text only over column 0. The second lambda marks row 2
    // as selected.
    CellSearch::Grid g{3, 2, [&](int r, int c) { return r < 0 ? (c == 0 ? u"x"_s : QString()) : cells[r][c]; },
                       [](int r, int) { return r == 2; }};
    using CellSearch::Cell;
    using D = CellSearch::Direction;
    using S = CellSearch::Scope;
    const CellSearch::Options o;
    const Cell cur{0, 0};
    // Each call starts from the previous hit, beginning with none, and collects hits until next()
    // returns nothing. cur is the current cell the scopes are measured from.
    auto walk = [&](D d, S s, CellSearch::Options opt) {
        QList<Cell> found;
        std::optional<Cell> at;
        while ((at = CellSearch::next(g, u"x"_s, opt, d, s, at, cur)))
            found << *at;
        return found;
    };
    // Right walks row by row from left to right. Down walks column by column, for example (1,0)
    // first because it is the only hit in column 0.
    QCOMPARE(walk(D::Right, S::All, o), (QList<Cell>{{0, 1}, {1, 0}, {2, 1}}));
    QCOMPARE(walk(D::Down, S::All, o), (QList<Cell>{{1, 0}, {0, 1}, {2, 1}}));
    QCOMPARE(walk(D::Left, S::All, o), (QList<Cell>{{2, 1}, {1, 0}, {0, 1}}));
    QCOMPARE(walk(D::Up, S::All, o), (QList<Cell>{{2, 1}, {0, 1}, {1, 0}}));
    // Row scope uses row 0 of cur and column scope uses its column 0. The header "x" is skipped
    // unless fixedCells is set.
    QCOMPARE(walk(D::Right, S::CurrentRow, o), (QList<Cell>{{0, 1}}));
    QCOMPARE(walk(D::Right, S::CurrentColumn, o), (QList<Cell>{{1, 0}}));
    QCOMPARE(walk(D::Right, S::Selected, o), (QList<Cell>{{2, 1}}));
    CellSearch::Options fixed;
    fixed.fixedCells = true;
    // With fixed cells the header over column 0 is searched too, and it comes before every body
    // cell.
    QCOMPARE(walk(D::Right, S::All, fixed).first(), (Cell{-1, 0}));
}

// Completion ignores case and returns the whole stored entry. An entry that is already typed in
// full, or a text that no entry begins with, gives an empty string.
void TstDocument::completion()
{
    CompletionList l;
    l.add(u"Клапан обратный"_s);
    l.add(u"Кран шаровой"_s);
    l.add(u"Клапан обратный"_s);
    QCOMPARE(l.complete(u"кл"_s), u"Клапан обратный"_s);
    QCOMPARE(l.complete(u"КРАН"_s), u"Кран шаровой"_s);
    QCOMPARE(l.complete(u"Кран шаровой"_s), QString()); // nothing more to add
    QCOMPARE(l.complete(u"Задвижка"_s), QString());
}

void TstDocument::fileOwner_data()
{
    QTest::addColumn<QString>("lock"); // none, held (by another copy), gone (its program was killed)
    QTest::newRow("nobody") << u"none"_s;
    QTest::newRow("another running copy") << u"held"_s;
    QTest::newRow("a copy that is gone") << u"gone"_s;
}

// A file is held by one running copy at a time; a lock whose program is gone
// is taken over without a word.
void TstDocument::fileOwner()
{
    QFETCH(QString, lock);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"spec.sxml"_s);
    FileOwner other;
    if (lock == u"held") {
        QVERIFY(other.hold(path, false));
    } else if (lock == u"gone") {
        // leaveStaleLock reports its failures through QTest macros, which return only from the
        // helper, so the test has to check and stop here itself.
        leaveStaleLock(path);
        if (QTest::currentTestFailed())
            return;
    }
    FileOwner mine;
    // Only a lock held by a live copy is reported, with this machine's host, a user name and the
    // time it was taken. A stale lock reports nothing.
    const auto holder = mine.holderOf(path);
    QCOMPARE(holder.has_value(), lock == u"held");
    if (holder) {
        QCOMPARE(holder->host, QSysInfo::machineHostName());
        QVERIFY(!holder->user.isEmpty());
        QVERIFY(holder->since.isValid());
    }
    // A non-forced hold fails only when another copy holds the file. A stale lock is taken over.
    QCOMPARE(mine.hold(path, false), lock != u"held");
    if (lock == u"held") {
        QVERIFY(mine.hold(path, true)); // opened anyway
        // After a forced hold this owner no longer sees a holder, but a new FileOwner does see it.
        QVERIFY(!mine.holderOf(path));
        QVERIFY(FileOwner().holderOf(path)); // a third copy sees this one now
    }
    mine.release();
    // Releasing deletes the lock file beside the document.
    QCOMPARE(QFile::exists(FileOwner::lockPath(path)), false);
}

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the class
// with Q_OBJECT is declared in this .cpp.
QTEST_GUILESS_MAIN(TstDocument)
#include "tst_document.moc"
