/*
 * Tests the template and block commands against small in-memory tables built by the helpers below.
 * One group of tests covers templates: moving template lines into a specification, filtering lines
 * by the template that is current in the list, numbering new lines, and saving and loading both
 * template files through the store, including how failures leave things behind. The other group
 * covers the block table: cutting the grouped lines of a specification or base out, putting them
 * back before the current line, and moving single lines. Every test builds its own tables and
 * folders, so no state is shared between slots.
 */
#include "core/base/BaseCommands.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/document/Grouping.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "core/templates/BlockCommands.h"
#include "core/templates/TemplateCommands.h"
#include "core/templates/TemplateStore.h"
#include "ExpectError.h"
#include "FileBytes.h"
#include "TempFolders.h"
#include "TestTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Lines s1..sN numbered 1..N; "g" in Prim on the lines given.
std::unique_ptr<Table> spec(int lines, const QList<int> &grouped = {})
{
    // Every line gets NRec equal to its position, so a test can tell inserted lines from existing
    // ones by their numbers.
    auto t = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
    for (int i = 1; i <= lines; ++i) {
        t->append();
        t->setValue(u"NRec", i);
        t->setValue(u"Name", u"s%1"_s.arg(i));
        // Only the listed lines get "g"; tests then pass "g" to Grouping::apply so that only these
        // lines stay shown.
        t->setValue(u"Prim", grouped.contains(i) ? u"g"_s : QString());
        t->post();
    }
    return t;
}

// "1:A" is a line of template 1 named A.
std::unique_ptr<Table> shabLines(const QStringList &lines)
{
    auto t = makeTable(u"CDShab"_s, Schemas::shabLines());
    for (const QString &l : lines) {
        t->append();
        // Everything before the first colon is the template number and everything after it is the
        // name: "1:A" gives "1" and "A", and ":B" gives an empty number and "B".
        t->setValue(u"Otm", l.section(u':', 0, 0));
        t->setValue(u"Name", l.section(u':', 1));
        t->post();
    }
    return t;
}

// Builds the template list, one row per number, with a name made from the number.
std::unique_ptr<Table> list(const QStringList &numbers)
{
    auto t = makeTable(u"CDMainShab"_s, Schemas::mainShab());
    for (const QString &n : numbers) {
        t->append();
        t->setValue(u"Otm", n);
        t->setValue(u"Name", u"Шаблон "_s + n);
        t->post();
    }
    // Leaves the first template current; the tests that need another one move the list cursor
    // before calling applyLink.
    t->first();
    return t;
}

} // namespace

// QTest runs each private slot as a test, and each slot ending in _data feeds its rows to the slot
// of the same name without that ending.
class TstTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transfer_data();
    void transfer();
    void transferCutsTheCode();
    void transferIntoAClosedSpecification();
    void linkNumbersNewLines();
    void templateWithoutNumber();
    void deletedTemplateKeepsItsLines();
    void failedSaveKeepsLogAndNames();
    void failedListLeavesLinesLoadedAndItsFileKept();

    void blockRoundTrip_data();
    void blockRoundTrip();
    void blockKeepsLongTexts();
    void emptySourceAndEmptyBlockMoveNothing();
    void exportToAClosedTargetKeepsTheBlock();
    void cutThenPasteInPlace();
    void movesAtBothEnds();
    void discardEmptiesAndForgets();
};

void TstTemplates::transfer_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("grouped");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("names");  // the whole specification afterwards
    QTest::addColumn<QList<int>>("numbers"); // NRec of the inserted lines
    QTest::addColumn<QString>("currentAfter");

    // The ten-line rows expect the template lines to land between s4 and s5, the line that was
    // current.
    const QStringList tail = {u"s5"_s, u"s6"_s, u"s7"_s, u"s8"_s, u"s9"_s, u"s10"_s};
    const QStringList head = {u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s};
    // With the link on, the first template is current in the list, so only its three lines A, B
    // and C are moved, in their own order.
    QTest::newRow("link on, ten lines, line 5")
        << true << 10 << QList<int>{} << 5 << head + QStringList{u"A"_s, u"B"_s, u"C"_s} + tail << QList<int>{6, 7, 8} << u"C"_s;
    // With the link off, all five lines are moved: template 1's A, B, C, then template 2's D, E,
    // although they are stored as D, A, B, E, C.
    QTest::newRow("link off, ten lines, line 5")
        << false << 10 << QList<int>{} << 5 << head + QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s} + tail
        << QList<int>{6, 7, 8, 9, 10} << u"E"_s;
    // An empty specification has no current line, so the moved lines are numbered from 1.
    QTest::newRow("link on, empty") << true << 0 << QList<int>{} << 0 << QStringList{u"A"_s, u"B"_s, u"C"_s}
                                    << QList<int>{1, 2, 3} << u"C"_s;
    QTest::newRow("link off, empty")
        << false << 0 << QList<int>{} << 0 << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}
        << QList<int>{1, 2, 3, 4, 5} << u"E"_s;
    // grouped by 3, 5, 8 with the second shown line (s5) current: the new
    // lines are hidden by the grouping, so s5 stays current
    QTest::newRow("link on, grouped")
        << true << 10 << QList<int>{3, 5, 8} << 2 << head + QStringList{u"A"_s, u"B"_s, u"C"_s} + tail
        << QList<int>{3, 4, 5} << u"s5"_s;
}

// Each row fixes the link mode, the size and grouping of the specification, and where its cursor
// stands, then checks the whole specification after the transfer.
void TstTemplates::transfer()
{
    QFETCH(bool, link);
    QFETCH(int, lines);
    QFETCH(QList<int>, grouped);
    QFETCH(int, current);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, currentAfter);

    // stored out of order: the lines of one template keep their own order
    auto l = list({u"1"_s, u"2"_s});
    auto t = shabLines({u"2:D"_s, u"1:A"_s, u"1:B"_s, u"2:E"_s, u"1:C"_s});
    // The link decides which template lines are visible, and the transfer copies only those.
    TemplateCommands::applyLink(*l, *t, link);
    auto s = spec(lines, grouped);
    if (!grouped.isEmpty())
        Grouping::apply(*s, u"Prim"_s, u"g"_s);
    // A row with current 0 leaves the cursor where spec and Grouping left it.
    if (current > 0)
        s->setRecNo(current);

    // The return value must equal the number of lines inserted.
    QCOMPARE(TemplateCommands::transfer(*t, *s), int(numbers.size()));
    // The current line is checked before the grouping is lifted; in the grouped row the new lines
    // are hidden by the filter, so s5 is expected.
    QCOMPARE(s->text(u"Name"), currentAfter);
    // Lifting the grouping shows every line again, so the name column holds the whole
    // specification.
    Grouping::lift(*s);
    QCOMPARE(column(*s, u"Name"), names);
    // The inserted lines start at A, and their NRec values are compared row by row against the
    // expected numbers.
    const int first = int(names.indexOf(u"A"_s));
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(s->valueAt(first + i, s->field(u"NRec")).toInt(), numbers.at(i));
}

void TstTemplates::transferCutsTheCode()
{
    auto t = shabLines({u"1:A"_s});
    t->edit();
    // A 40-character code is longer than the specification's code field takes.
    t->setValue(u"Kod", QString(40, u'7'));
    t->setValue(u"Massa", u"12,5"_s);
    t->post();
    auto s = spec(0);
    TemplateCommands::transfer(*t, *s);
    // Only the first 30 characters of the code arrive, while the mass text passes through
    // unchanged, comma included.
    QCOMPARE(s->text(u"Cod"), QString(30, u'7'));
    QCOMPARE(s->text(u"MassaEd"), u"12,5"_s);
}

void TstTemplates::transferIntoAClosedSpecification()
{
    auto t = shabLines({u"1:A"_s});
    auto s = spec(2);
    s->close();
    // A closed specification takes nothing, and the transfer reports that by returning 0 rather
    // than throwing.
    QCOMPARE(TemplateCommands::transfer(*t, *s), 0);
}

void TstTemplates::linkNumbersNewLines()
{
    auto l = list({u"1"_s, u"7"_s});
    auto t = shabLines({u"1:A"_s, u"7:X"_s});
    // Makes template 7 current, so the link shows only its line X.
    l->last();
    TemplateCommands::applyLink(*l, *t, true);
    QCOMPARE(column(*t, u"Name"), QStringList{u"X"_s});
    TemplateCommands::addLine(*l, *t, true);
    // A line added with the link on takes the current template's number, 7.
    QCOMPARE(column(*t, u"Otm"), (QStringList{u"7"_s, u"7"_s}));

    TemplateCommands::applyLink(*l, *t, false);
    TemplateCommands::addLine(*l, *t, false);
    // With the link off the new line keeps an empty number; the table then holds A, X, the
    // numbered line and this one, four in all.
    QCOMPARE(t->text(u"Otm"), QString());
    QCOMPARE(t->recordCount(), 4);

    // an inserted line that nobody typed into is dropped; a typed one is numbered
    TemplateCommands::applyLink(*l, *t, true);
    // The inserted line is left untouched, so numberTypedLine gives it no number and leaving edit
    // mode drops it, leaving X and the earlier line numbered 7.
    TemplateCommands::insertLine(*t);
    TemplateCommands::numberTypedLine(*l, *t, true);
    t->checkBrowseMode();
    QCOMPARE(t->recordCount(), 2);
    TemplateCommands::insertLine(*t);
    // A name typed into the inserted line makes it count as typed, so it is numbered 7 and stays,
    // shown ahead of X.
    t->setValue(u"Name", u"Y"_s);
    TemplateCommands::numberTypedLine(*l, *t, true);
    t->checkBrowseMode();
    QCOMPARE(column(*t, u"Name"), (QStringList{u"Y"_s, u"X"_s, QString()}));
}

// A template whose number is still empty shows, and numbers, the lines
// that have none.
void TstTemplates::templateWithoutNumber()
{
    auto l = list({u"1"_s, QString()});
    auto t = shabLines({u"1:A"_s, u":B"_s});
    // The last template has no number, so the link shows B, the line whose number is empty.
    l->last();
    TemplateCommands::applyLink(*l, *t, true);
    QCOMPARE(column(*t, u"Name"), QStringList{u"B"_s});
    TemplateCommands::addLine(*l, *t, true);
    t->edit();
    t->setValue(u"Name", u"C"_s);
    t->post();
    // After re-applying the link, C is shown beside B, which shows that the added line took the
    // empty number.
    TemplateCommands::applyLink(*l, *t, true);
    QCOMPARE(column(*t, u"Name"), (QStringList{u"B"_s, u"C"_s}));
    l->first();
    TemplateCommands::applyLink(*l, *t, true);
    QCOMPARE(column(*t, u"Name"), QStringList{u"A"_s});
}

void TstTemplates::deletedTemplateKeepsItsLines()
{
    auto l = list({u"1"_s, u"2"_s});
    auto t = shabLines({u"1:A"_s, u"2:B"_s, u"2:C"_s});
    l->last();
    // Removing template 2 from the list leaves its lines B and C in the lines table.
    l->remove();
    TemplateCommands::applyLink(*l, *t, false);
    QCOMPARE(column(*t, u"Name"), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

    // A new template given the number 2 picks up the lines that were left behind.
    l->append();
    l->setValue(u"Otm", u"2"_s);
    l->post();
    TemplateCommands::applyLink(*l, *t, true);
    QCOMPARE(column(*t, u"Name"), (QStringList{u"B"_s, u"C"_s}));
}

void TstTemplates::failedSaveKeepsLogAndNames()
{
    Place p;
    // Both template files are placed in the install folder, and the first load reads them from
    // there.
    p.ship(TemplateStore::ListFile);
    p.ship(TemplateStore::LinesFile);
    auto l = makeTable(u"CDMainShab"_s, Schemas::mainShab());
    auto t = makeTable(u"CDShab"_s, Schemas::shabLines());
    TemplateStore store(*l, *t);
    // An empty result from load means neither file gave a message.
    QVERIFY(store.load(p.folders).isEmpty());
    const QString listName = l->fileName();
    QCOMPARE(listName, p.install() + TemplateStore::ListFile);
    // Adds one change to each table, so that both have something to save.
    TemplateCommands::addLine(*l, *t, false);
    l->append();
    l->post();

    const QString missing = p.dir.filePath(u"missing/"_s);
    // The user folder is pointed at a folder that does not exist, so writing the list must fail.
    p.store.writeString(Registry::ProgramKey, Registry::Path_BaseUser, missing);
    bool threw = false;
    try {
        store.save(p.folders);
    } catch (const RanvekoError &e) {
        threw = true;
        // The error message names the full path of the list file it could not write.
        QVERIFY2(e.message().contains(missing + TemplateStore::ListFile), qPrintable(e.message()));
    }
    QVERIFY(threw);
    // After the failure the tables keep their old file names and their unsaved changes, so nothing
    // is lost.
    QCOMPARE(l->fileName(), listName);
    QCOMPARE(l->changeCount(), 1);
    QCOMPARE(t->changeCount(), 1);

    // a folder that takes them: both written, logs merged, names moved
    p.store.writeString(Registry::ProgramKey, Registry::Path_BaseUser, p.user());
    // With a folder that can be written, both files are saved there and both change logs end up
    // empty.
    store.save(p.folders);
    QCOMPARE(l->fileName(), p.user() + TemplateStore::ListFile);
    QCOMPARE(t->fileName(), p.user() + TemplateStore::LinesFile);
    QCOMPARE(l->changeCount() + t->changeCount(), 0);
    // The lines file is read back from disk to count its rows.
    QCOMPARE(TableFile::read(t->fileName()).rows.size(), size_t(4));
}

void TstTemplates::failedListLeavesLinesLoadedAndItsFileKept()
{
    Place p;
    const QString damaged = p.user() + TemplateStore::ListFile;
    QFile f(damaged);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Writes bytes that cannot be read as a list file in place of the user's list.
    f.write("<DATAPACKET broken");
    f.close();
    p.ship(TemplateStore::LinesFile);
    auto l = makeTable(u"CDMainShab"_s, Schemas::mainShab());
    auto t = makeTable(u"CDShab"_s, Schemas::shabLines());
    TemplateStore store(*l, *t);
    // Loading gives one message for the list, while the lines are still loaded and the list is
    // open but empty.
    QCOMPARE(store.load(p.folders).size(), 1);
    QVERIFY(t->recordCount() > 0);
    QVERIFY(l->isActive());
    QVERIFY(l->isEmpty());

    // the save writes over the damaged list only once it is kept beside
    store.save(p.folders);
    // After the save and bindFilled, closing the list still leaves the damaged bytes kept in one
    // file beside it, whose name starts with the list file name followed by .damaged-.
    store.bindFilled();
    l->close();
    const QStringList kept = QDir(p.user()).entryList({TemplateStore::ListFile + u".damaged-*"_s}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(p.user() + kept.constFirst()), QByteArray("<DATAPACKET broken"));
    QVERIFY(QFile::exists(p.user() + TemplateStore::LinesFile));

    // once the user has put a template in, it reaches the file at the end
    l->open();
    l->append();
    l->setValue(u"Name", u"Новый"_s);
    l->post();
    // A template added by the user reaches the file at the damaged path, which then reads back as
    // one row.
    store.bindFilled();
    l->close();
    QCOMPARE(TableFile::read(damaged).rows.size(), size_t(1));
}

void TstTemplates::blockRoundTrip_data()
{
    QTest::addColumn<bool>("toBase");
    // The row number in the block that is current before the export; the result must not depend on
    // it.
    QTest::addColumn<int>("clicked"); // the block line clicked before the export
    QTest::newRow("specification, top current") << false << 1;
    QTest::newRow("specification, last clicked") << false << 3;
    QTest::newRow("base, categories kept") << true << 2;
}

void TstTemplates::blockRoundTrip()
{
    QFETCH(bool, toBase);
    QFETCH(int, clicked);

    std::unique_ptr<Table> source;
    if (toBase) {
        // The base rows carry a mark and a category, so the test can check what the block clears
        // and what it keeps.
        source = makeTable(u"CDSBase"_s, Schemas::base());
        for (int i = 1; i <= 10; ++i) {
            source->append();
            source->setValue(u"Otm", u"Y"_s);
            source->setValue(u"Kategoria", u"К%1"_s.arg(i));
            source->setValue(u"Name", u"s%1"_s.arg(i));
            source->setValue(u"Prim", QList<int>{3, 5, 8}.contains(i) ? u"g"_s : QString());
            source->post();
        }
    } else {
        source = spec(10, {3, 5, 8});
    }
    const auto kind = toBase ? BlockCommands::Source::Base : BlockCommands::Source::Specification;
    auto block = makeTable(u"CDBl"_s, Schemas::block());
    Grouping::apply(*source, u"Prim"_s, u"g"_s);
    // Row 2 is s5 in the grouped view; cut must take every shown line whatever is current.
    source->setRecNo(2); // where the user was does not matter

    // Cut takes the three lines shown by the grouping, s3, s5 and s8, removes the filter and
    // leaves the cursor on the first line.
    QCOMPARE(BlockCommands::cut(*source, kind, *block), 3);
    QVERIFY(!source->isFiltered());
    QCOMPARE(source->recNo(), 1);
    QCOMPARE(column(*source, u"Name"),
             (QStringList{u"s1"_s, u"s2"_s, u"s4"_s, u"s6"_s, u"s7"_s, u"s9"_s, u"s10"_s}));
    // The block holds the cut lines in reverse order, with the first row current.
    QCOMPARE(column(*block, u"Name"), (QStringList{u"s8"_s, u"s5"_s, u"s3"_s}));
    QCOMPARE(block->recNo(), 1);
    // The mark is cleared in the block, and a category is kept only when the lines come from the
    // base.
    QCOMPARE(column(*block, u"Otm"), (QStringList{QString(), QString(), QString()}));
    QCOMPARE(column(*block, u"Kategoria"),
             toBase ? (QStringList{u"К8"_s, u"К5"_s, u"К3"_s}) : (QStringList{QString(), QString(), QString()}));

    block->setRecNo(clicked);
    // After the cut, row 3 is s4, so the exported lines must land between s2 and s4.
    source->setRecNo(3); // the former line 4
    QCOMPARE(BlockCommands::exportTo(*block, *source, kind), 3);
    QVERIFY(block->isEmpty());
    // Export puts the lines back as s3, s5, s8 before the current line and empties the block.
    QCOMPARE(column(*source, u"Name"), (QStringList{u"s1"_s, u"s2"_s, u"s3"_s, u"s5"_s, u"s8"_s, u"s4"_s, u"s6"_s,
                                                    u"s7"_s, u"s9"_s, u"s10"_s}));
    if (toBase) {
        // Rows 2 to 4 are the exported lines: their categories come back and their marks stay
        // empty.
        QCOMPARE(column(*source, u"Kategoria").mid(2, 3), (QStringList{u"К3"_s, u"К5"_s, u"К8"_s}));
        QCOMPARE(column(*source, u"Otm").mid(2, 3), (QStringList{QString(), QString(), QString()}));
    } else {
        // Exported specification lines get no NRec.
        for (int row = 2; row < 5; ++row)
            QVERIFY(source->valueAt(row, source->field(u"NRec")).isNull());
    }
}

void TstTemplates::blockKeepsLongTexts()
{
    auto s = spec(1);
    s->edit();
    s->setValue(u"Cod", QString(30, u'К'));
    s->setValue(u"Zavod", QString(100, u'З'));
    s->setValue(u"Prim", QString(100, u'П'));
    s->post();
    auto block = makeTable(u"CDBl"_s, Schemas::block());
    // Cut and export together must carry the 30-character code and the 100-character texts through
    // the block without shortening them.
    BlockCommands::cut(*s, BlockCommands::Source::Specification, *block);
    BlockCommands::exportTo(*block, *s, BlockCommands::Source::Specification);
    QCOMPARE(s->text(u"Cod"), QString(30, u'К'));
    QCOMPARE(s->text(u"Zavod"), QString(100, u'З'));
    QCOMPARE(s->text(u"Prim"), QString(100, u'П'));
}

void TstTemplates::emptySourceAndEmptyBlockMoveNothing()
{
    auto s = spec(0);
    auto block = makeTable(u"CDBl"_s, Schemas::block());
    QCOMPARE(BlockCommands::cut(*s, BlockCommands::Source::Specification, *block), 0);
    QVERIFY(block->isEmpty());
    // A cut that takes nothing leaves no change in the block's log.
    QCOMPARE(block->changeCount(), 0);
    QCOMPARE(BlockCommands::exportTo(*block, *s, BlockCommands::Source::Specification), 0);
    QVERIFY(s->isEmpty());
}

void TstTemplates::exportToAClosedTargetKeepsTheBlock()
{
    auto s = spec(2);
    auto block = makeTable(u"CDBl"_s, Schemas::block());
    BlockCommands::cut(*s, BlockCommands::Source::Specification, *block);
    s->close();
    EXPECT_ERROR([&] { BlockCommands::exportTo(*block, *s, BlockCommands::Source::Specification); },
                 u"Cannot perform this operation on a closed dataset"_s);
    QCOMPARE(column(*block, u"Name"), (QStringList{u"s2"_s, u"s1"_s}));
}

void TstTemplates::cutThenPasteInPlace()
{
    auto block = makeTable(u"CDBl"_s, Schemas::block());
    for (const QString &n : {u"a"_s, u"b"_s, u"c"_s}) {
        block->append();
        block->setValue(u"Otm", u"Y"_s);
        block->setValue(u"Kategoria", u"К"_s);
        block->setValue(u"Name", n);
        block->setValue(u"Zavod", n + n);
        block->post();
    }
    block->setRecNo(2);
    BlockCommands::Kept kept;
    // Cutting row 2 and pasting it at once restores the order a, b, c with b current and its other
    // text kept.
    BlockCommands::cutLine(*block, kept);
    BlockCommands::pasteLine(*block, kept);
    QCOMPARE(column(*block, u"Name"), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(block->recNo(), 2);
    QCOMPARE(block->text(u"Zavod"), u"bb"_s);
    // The round trip clears the category and the mark of the line.
    QCOMPARE(block->text(u"Kategoria"), QString());
    QCOMPARE(block->text(u"Otm"), QString());

    // on an empty block a cut keeps nothing and a paste still inserts
    auto empty = makeTable(u"CDBl"_s, Schemas::block());
    // Cutting from an empty block keeps nothing new, so kept still holds b from the earlier cut
    // and the paste inserts it.
    BlockCommands::cutLine(*empty, kept);
    QCOMPARE(kept.at(1).toString(), u"b"_s);
    BlockCommands::pasteLine(*empty, kept);
    QCOMPARE(column(*empty, u"Name"), QStringList{u"b"_s});
}

void TstTemplates::movesAtBothEnds()
{
    auto block = makeTable(u"CDBl"_s, Schemas::block());
    for (const QString &n : {u"a"_s, u"b"_s, u"c"_s, u"d"_s}) {
        block->append();
        block->setValue(u"Name", n);
        block->post();
    }
    block->last();
    // Moving the last row down does nothing.
    BaseCommands::moveDown(*block);
    QCOMPARE(column(*block, u"Name"), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    block->edit();
    block->setValue(u"Otm", u"Y"_s);
    block->post();
    // Moving d up swaps it with c, the cursor follows it to row 3, and its mark is cleared.
    BaseCommands::moveUp(*block);
    QCOMPARE(column(*block, u"Name"), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"c"_s}));
    QCOMPARE(block->recNo(), 3);
    QCOMPARE(block->text(u"Otm"), QString());

    block->first();
    // Moving the first row up does nothing, while moving it down swaps a with b and the cursor
    // follows to row 2.
    BaseCommands::moveUp(*block);
    QCOMPARE(column(*block, u"Name"), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"c"_s}));
    BaseCommands::moveDown(*block);
    QCOMPARE(column(*block, u"Name"), (QStringList{u"b"_s, u"a"_s, u"d"_s, u"c"_s}));
    QCOMPARE(block->recNo(), 2);
}

void TstTemplates::discardEmptiesAndForgets()
{
    auto s = spec(3);
    auto block = makeTable(u"CDBl"_s, Schemas::block());
    BlockCommands::cut(*s, BlockCommands::Source::Specification, *block);
    // The cut leaves changes in the block's log, and discard must empty both the rows and the log.
    QVERIFY(block->changeCount() > 0);
    BlockCommands::discard(*block);
    QVERIFY(block->isEmpty());
    QCOMPARE(block->changeCount(), 0);
}

// Runs every test slot under a console application, without a GUI.
QTEST_GUILESS_MAIN(TstTemplates)
#include "tst_templates.moc"
