/*
 * Tests the in-memory Table with the vedaz specification schema: cursor moves, editing and its
 * change log, sorting, grouping through filter expressions, error messages, and writing to and
 * reading from files. Most cases drive a fresh table from specTable through the small op script
 * that run interprets. They then compare the visible Name column as shown joins it, along with the
 * current line and changeCount. File cases bind a table to a path in a temporary folder; close
 * writes the file and open reads it back, including the pending change log.
 */
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/data/Schemas.h"
#include "core/common/Error.h"
#include "ExpectError.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A specification table driven by a tiny script, so that each rule is one row
// of cases: "a:X" appends X, "i:X" inserts X before the current line, "e:X"
// renames the current line, "d" deletes, "f"/"l"/"n"/"p" move, "s:Field" sorts
// ("s:" clears), "m" merges, "c" cancels all changes, "F:text" groups by the
// Name prefix, "U" ungroups.
void run(Table &t, const QString &script)
{
    // Ops are split on spaces, so a name given to a, i, e or F cannot contain one; mid(2) skips
    // the letter and the colon and leaves an empty arg for one-letter ops.
    for (const QString &op : script.split(u' ', Qt::SkipEmptyParts)) {
        const QString arg = op.mid(2);
        switch (op[0].unicode()) {
        case 'a': t.append(); t.setValue(u"Name", arg); t.post(); break;
        case 'i': t.insert(); t.setValue(u"Name", arg); t.post(); break;
        case 'e': t.edit(); t.setValue(u"Name", arg); t.post(); break;
        case 'd': t.remove(); break;
        case 'f': t.first(); break;
        case 'l': t.last(); break;
        case 'n': t.next(); break;
        case 'p': t.prior(); break;
        case 's': t.setSortField(arg); break;
        case 'm': t.mergeChangeLog(); break;
        case 'c': t.cancelUpdates(); break;
        case 'F':
            // Grouping is a filter on the first arg.size() characters of Name; for example
            // F:Клапан becomes SUBSTRING(Name, 1, 6) = 'Клапан', compared with exact case.
            t.setFilterText(u"SUBSTRING(Name, 1, %1) = '%2'"_s.arg(arg.size()).arg(arg));
            t.setFiltered(true);
            break;
        case 'U': t.setFiltered(false); break;
        // QFAIL returns from run only, but the calling test is still marked failed.
        default: QFAIL(qPrintable(u"bad op "_s + op));
        }
    }
}

// Lists the Name of every record in the table's current view order, as recordCount and valueAt see
// it, joined by commas; an empty view gives an empty text.
QString shown(const Table &t)
{
    QStringList names;
    const int f = t.field(u"Name");
    for (int r = 0; r < t.recordCount(); ++r)
        names << t.valueAt(r, f).toString();
    return names.join(u',');
}

// A fresh CDSVedaz table with the vedaz fields, active and empty, and bound to no file.
std::unique_ptr<Table> specTable()
{
    auto t = std::make_unique<Table>(u"CDSVedaz"_s);
    t->setFields(Schemas::vedaz());
    t->createDataSet();
    return t;
}

} // namespace

class TstTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editing_data();
    void editing();
    void valuesAreFittedToTheirColumns();
    void integerFieldRejectsText();
    void closedAndEmptyTableMessages();
    void insertIsCancelledWhenUntouched();
    void signalsFollowTheCursor();
    void filterExpressions_data();
    void filterExpressions();
    void badFilterLeavesTableUsable_data();
    void badFilterLeavesTableUsable();
    void writeBack_data();
    void writeBack();
    void unboundTableKeepsContentAcrossClose();
    void openOfMissingFile();
    void failedSaveKeepsPendingChanges();
    void cancelAfterReloadWithLog();
    void tiesKeepTheirPlaceThroughSave();
};

void TstTable::editing_data()
{
    // lines is the view after the script, current is the Name under the cursor, and changes is the
    // length of the change log.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("changes");

    QTest::newRow("append makes the new line current") << "a:A a:B" << "A,B" << "B" << 2;
    QTest::newRow("insert goes before the current line") << "a:A a:B f i:X" << "X,A,B" << "X" << 3;
    QTest::newRow("insert into an empty table") << "i:X" << "X" << "X" << 1;
    // Three appends and one delete make four log entries; the cursor moves to C, the line after
    // the deleted B.
    QTest::newRow("delete makes the following line current") << "a:A a:B a:C f n d" << "A,C" << "C" << 4;
    QTest::newRow("delete of the last line: new last is current") << "a:A a:B a:C d" << "A,B" << "B" << 4;
    // Deleting a line that was only appended still adds to the log, so there are two entries.
    QTest::newRow("delete of the only line") << "a:A d" << "" << "" << 2;
    QTest::newRow("an edit counts once per post") << "a:A e:B e:C" << "C" << "C" << 3;
    QTest::newRow("edit keeps the line's place") << "a:A a:B a:C f n e:X" << "A,X,C" << "X" << 4;
    QTest::newRow("merge empties the log") << "a:A a:B e:Z m" << "A,Z" << "Z" << 0;
    // After the merge, A and B are the saved state; cancel undoes the edit, the append and the
    // delete, and puts the cursor on the first line.
    QTest::newRow("cancel brings back the saved lines") << "a:A a:B m e:X a:C f d c" << "A,B" << "A" << 0;
    QTest::newRow("cancel drops inserted lines") << "a:A m i:X i:Y c" << "A" << "A" << 0;
    // Names sort as strings, so "10" comes before "2"; the cursor stays on the last appended line,
    // 9.
    QTest::newRow("texts sort as texts") << "a:2 a:10 a:9 s:Name" << "10,2,9" << "9" << 3;
    // Letters compare without case first, and lower case wins a tie; Ё sorts together with е.
    QTest::newRow("sort ignores case first, then lower first") << "a:б a:Б a:а a:Ё a:е a:ж s:Name"
                                                               << "а,б,Б,е,Ё,ж" << "ж" << 6;
    QTest::newRow("a new line takes its place in the sort") << "s:Name a:M a:C a:X f i:D" << "C,D,M,X" << "D" << 4;
    QTest::newRow("an edit moves the line in the sort") << "s:Name a:A a:B a:C f e:Z" << "B,C,Z" << "Z" << 4;
    // Tip is empty on every line, so sorting on it makes all lines equal, and edited and inserted
    // lines stay where they stand.
    QTest::newRow("an edited line keeps its place among equals") << "s:Tip a:A a:B a:C f e:X" << "X,B,C" << "X" << 4;
    QTest::newRow("an inserted line stays where it was put among equals") << "s:Tip a:A a:B f n i:X" << "A,X,B" << "X" << 3;
    // Clearing the sort brings back the order of insertion.
    QTest::newRow("sort cleared: order of insertion") << "a:C a:A a:B s:Name s:" << "C,A,B" << "B" << 3;
    QTest::newRow("grouping shows the prefix, case exact") << "a:Клапан1 a:клапан2 a:Клапан3 F:Клапан"
                                                          << "Клапан1,Клапан3" << "Клапан3" << 3;
    // Renaming Кран1 to Вентиль takes it out of the group on post, and the cursor moves to the
    // remaining Кран2.
    QTest::newRow("a line outside the group leaves the view on post")
        << "a:Кран1 a:Кран2 F:Кран f e:Вентиль" << "Кран2" << "Кран2" << 3;
    QTest::newRow("ungrouping shows every line") << "a:A a:B F:B U" << "A,B" << "B" << 2;
}

void TstTable::editing()
{
    QFETCH(QString, script);
    auto t = specTable();
    run(*t, script);
    QTEST(shown(*t), "lines");
    QTEST(t->value(u"Name").toString(), "current");
    QTEST(t->changeCount(), "changes");
}

// Kolvo keeps ten of the fifteen characters; Name is fitted to code page 1251, so ∅ and the emoji
// (a surrogate pair) become one ? each; an empty text is stored as null.
void TstTable::valuesAreFittedToTheirColumns()
{
    auto t = specTable();
    t->append();
    t->setValue(u"Kolvo", u"123456789012345"_s);
    t->setValue(u"Name", u"Труба ∅57 — 😀"_s);
    t->setValue(u"Prim", QString());
    t->post();
    QCOMPARE(t->value(u"Kolvo").toString(), u"1234567890"_s);
    // outside code page 1251 becomes "?", one per character; the dash is in it
    QCOMPARE(t->value(u"Name").toString(), u"Труба ?57 — ?"_s);
    QVERIFY(t->value(u"Prim").isNull());
}

// Spaces around the digits are dropped (" 12 " → 12), any other character is an error, and an
// empty text clears the field to null.
void TstTable::integerFieldRejectsText()
{
    auto t = specTable();
    t->append();
    t->setValue(u"NRec", u" 12 "_s);
    QCOMPARE(t->value(u"NRec").toInt(), 12);
    EXPECT_ERROR([&] { t->setValue(u"NRec", u"12a"_s); }, u"'12a' is not a valid integer value for field 'NRec'"_s);
    t->setValue(u"NRec", QString());
    QVERIFY(t->value(u"NRec").isNull());
}

// A table that is open but empty refuses remove and edit; once it is closed with no file name,
// even append fails, with the closed-dataset message.
void TstTable::closedAndEmptyTableMessages()
{
    auto t = specTable();
    QVERIFY_THROWS_EXCEPTION(RanvekoError, t->remove());
    EXPECT_ERROR([&] { t->edit(); }, u"Cannot perform this operation on an empty dataset"_s);
    t->setFileName({});
    t->close();
    EXPECT_ERROR([&] { t->append(); }, u"Cannot perform this operation on a closed dataset"_s);
}

void TstTable::insertIsCancelledWhenUntouched()
{
    auto t = specTable();
    run(*t, u"a:A a:B"_s);
    t->first();
    t->insert();
    // The insert shows at once as a third line, placed before A.
    QCOMPARE(t->recordCount(), 3);
    t->last(); // moving away drops the untouched new line
    QCOMPARE(shown(*t), u"A,B"_s);
    QCOMPARE(t->changeCount(), 2);
    t->insert();
    t->setValue(u"Name", u"N"_s);
    t->first(); // ... but posts one that was typed into
    // The typed line sits before B, where the cursor stood when inserting, and first then moves
    // the cursor to A.
    QCOMPARE(shown(*t), u"A,N,B"_s);
    QCOMPARE(t->value(u"Name").toString(), u"A"_s);
}

// The two appends fire rowInserted twice. currentChanged fires at least once per cursor move, but
// its exact count is not pinned down here. Removing the first line emits rowRemoved with row 0 and
// exactly one more currentChanged.
void TstTable::signalsFollowTheCursor()
{
    auto t = specTable();
    QSignalSpy current(t.get(), &Table::currentChanged);
    QSignalSpy inserted(t.get(), &Table::rowInserted);
    QSignalSpy removed(t.get(), &Table::rowRemoved);
    run(*t, u"a:A a:B f"_s);
    QCOMPARE(inserted.count(), 2);
    QVERIFY(current.count() >= 3);
    const qsizetype before = current.count();
    t->remove();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 0);
    QCOMPARE(current.count(), before + 1);
}

void TstTable::filterExpressions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("lines");
    QTest::newRow("prefix") << "SUBSTRING(Name, 1, 2) = 'Кл'" << "Клапан,Клин";
    QTest::newRow("prefix longer than some values") << "SUBSTRING(Name,1,6) = 'Клапан'" << "Клапан";
    // Field and function names match in any case, but the compared text does not: 'к' matches кран
    // and not Клапан.
    QTest::newRow("field name in any case") << "substring(name, 1, 1) = 'к'" << "кран";
    QTest::newRow("quote doubled inside") << "Tip = 'O''Neil'" << "Клин";
    // Only Клин has a Tip; кран matches the name but fails NOT Tip IS NULL.
    QTest::newRow("and / or / not") << "(Name = 'кран' OR Name = 'Клин') AND NOT Tip IS NULL" << "Клин";
    QTest::newRow("null test") << "Tip IS NULL" << "Клапан,кран";
    // NRec compares by value: 2 is below 10, although "2" sorts after "10" as text.
    QTest::newRow("numbers by value") << "NRec >= 10" << "кран";
    QTest::newRow("upper") << "UPPER(Name) = 'КРАН'" << "кран";
}

void TstTable::filterExpressions()
{
    QFETCH(QString, expression);
    auto t = specTable();
    // setRecNo(2) picks the second line, Клин, which gets Tip O'Neil and NRec 2; кран gets NRec
    // 10, and Клапан keeps a null Tip.
    run(*t, u"a:Клапан a:Клин a:кран"_s);
    t->setRecNo(2);
    t->edit();
    t->setValue(u"Tip", u"O'Neil"_s);
    t->setValue(u"NRec", 2);
    t->post();
    t->last();
    t->edit();
    t->setValue(u"NRec", 10);
    t->post();
    t->setFilterText(expression);
    t->setFiltered(true);
    QTEST(shown(*t), "lines");
}

void TstTable::badFilterLeavesTableUsable_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty field name") << "SUBSTRING(, 1, 3) = 'Кла'" << "Expression expected but ',' found";
    QTest::newRow("unknown field") << "SUBSTRING(Nme, 1, 3) = 'Кла'" << "Field 'Nme' not found";
    QTest::newRow("unbalanced quote") << "SUBSTRING(Name, 1, 3) = 'O'Neil'" << "Filter expression incorrectly terminated";
    QTest::newRow("unterminated string") << "SUBSTRING(Name, 1, 3) = 'Кла" << "Unterminated string constant";
    QTest::newRow("missing parenthesis") << "SUBSTRING(Name, 1, 3 = 'Кла'" << "')' expected but nothing found";
    QTest::newRow("not a condition") << "Name" << "Incorrectly formed filter expression";
}

// While grouped, a bad expression is refused at setFilterText and the old filter stays in force.
// When not filtered, the error may come from either call in the lambda; either way the table ends
// up unfiltered and still takes new lines.
void TstTable::badFilterLeavesTableUsable()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    auto t = specTable();
    run(*t, u"a:Клапан a:Кран F:Клапан"_s);
    EXPECT_ERROR([&] { t->setFilterText(expression); }, message);
    QCOMPARE(shown(*t), u"Клапан"_s); // the previous grouping stays in force
    t->setFiltered(false);
    EXPECT_ERROR([&] {
        t->setFilterText(expression);
        t->setFiltered(true);
    }, message);
    QVERIFY(!t->isFiltered());
    run(*t, u"a:Задвижка"_s);
    QCOMPARE(shown(*t), u"Клапан,Кран,Задвижка"_s);
}

void TstTable::writeBack_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("binary");
    QTest::newRow("sxml: binary form") << "doc.sxml" << true;
    QTest::newRow("xml: XML form") << "doc.xml" << false;
    QTest::newRow("XML in capitals: XML form") << "doc.XML" << false;
}

// New → edits → close writes the file with its log; reopening shows the same
// pending changes, and a close with nothing changed writes nothing.
void TstTable::writeBack()
{
    QFETCH(QString, fileName);
    QFETCH(bool, binary);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    auto t = specTable();
    // The table from specTable is closed first, so that createDataSet makes a new, empty set bound
    // to path.
    t->close();
    t->setFileName(path);
    t->createDataSet();
    run(*t, u"a:Клапан a:Кран f e:Задвижка"_s);
    t->close();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The binary form begins with these four bytes and the XML form does not; the extension
    // decides which form is written, whatever its case.
    QCOMPARE(f.read(4) == QByteArray("\x96\x19\xE0\xBD", 4), binary);
    f.close();

    t->open();
    QCOMPARE(shown(*t), u"Задвижка,Кран"_s);
    // The two appends and the edit come back as pending changes, but nothing differs from the
    // file, so isChanged is false.
    QCOMPARE(t->changeCount(), 3);
    QVERIFY(!t->isChanged());
    const QDateTime stamp = QFileInfo(path).lastModified();
    // A 20 ms pause makes any rewrite show in the modification time.
    QTest::qWait(20);
    t->close();
    QCOMPARE(QFileInfo(path).lastModified(), stamp);

    t->open();
    t->cancelUpdates();
    QCOMPARE(shown(*t), QString());
    QVERIFY(t->isChanged()); // the file still holds the pending lines
}

// Without a file name, close keeps the lines and their log in memory, and open shows them again.
void TstTable::unboundTableKeepsContentAcrossClose()
{
    auto t = specTable();
    run(*t, u"a:A a:B"_s);
    t->close();
    QVERIFY(!t->isActive());
    t->open();
    QCOMPARE(shown(*t), u"A,B"_s);
    QCOMPARE(t->changeCount(), 2);
}

void TstTable::openOfMissingFile()
{
    // Binding a missing file and opening it fails and leaves the table closed.
    QTemporaryDir dir;
    auto t = specTable();
    run(*t, u"a:A"_s);
    t->close();
    t->setFileName(dir.filePath(u"nothing.sxml"_s));
    EXPECT_ERROR([&] { t->open(); }, u"Missing data provider or data packet"_s);
    QVERIFY(!t->isActive());
}

// A save into a folder that does not exist throws with the native path and leaves the log intact;
// a save that succeeds merges the log, so the count drops to 0.
void TstTable::failedSaveKeepsPendingChanges()
{
    QTemporaryDir dir;
    auto t = specTable();
    run(*t, u"a:A a:B"_s);
    const QString path = dir.filePath(u"no/such/folder/x.sxml"_s);
    EXPECT_ERROR([&] { t->saveMerged(path); },
                 u"Cannot create file \"%1\". No such file or directory"_s.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(t->changeCount(), 2);
    t->saveMerged(dir.filePath(u"x.sxml"_s));
    QCOMPARE(t->changeCount(), 0);
}

// A log that the reader rebuilt must undo as well as one made here.
void TstTable::cancelAfterReloadWithLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.xml"_s);
    auto t = specTable();
    // After the merge, A, B and C are saved; then B becomes X, Y is inserted before A and C is
    // deleted, which leaves Y,A,X and three log entries.
    run(*t, u"a:A a:B a:C m f n e:X f i:Y l d"_s);
    // Saved as XML together with its change log (true), so the reader has to rebuild the log.
    t->saveToFile(path, FileForm::Xml, true);
    auto u = specTable();
    u->close();
    u->setFileName(path);
    u->open();
    QCOMPARE(shown(*u), u"Y,A,X"_s);
    QCOMPARE(u->changeCount(), 3);
    u->cancelUpdates();
    QCOMPARE(shown(*u), u"A,B,C"_s);
    // Unbinds u from the file before u goes out of scope.
    u->setFileName({});
}

// Lines that sort equal stay in the order the user sees after a save and a
// re-sort, and the highlighted line stays the same line.
void TstTable::tiesKeepTheirPlaceThroughSave()
{
    QTemporaryDir dir;
    auto t = specTable();
    // Tip is empty on every line, so all lines tie: B is renamed X, the cursor moves to C, and Y
    // is inserted before it.
    run(*t, u"s:Tip a:A a:B a:C f n e:X n i:Y"_s);
    QCOMPARE(shown(*t), u"A,X,Y,C"_s);
    t->saveMerged(dir.filePath(u"t.xml"_s));
    // Setting the same sort field again re-sorts the merged lines without moving the ties or the
    // cursor.
    t->setSortField(u"Tip"_s);
    QCOMPARE(shown(*t), u"A,X,Y,C"_s);
    QCOMPARE(t->value(u"Name").toString(), u"Y"_s);
    t->setFileName(dir.filePath(u"t.xml"_s));
    t->close();
    t->open();
    QCOMPARE(shown(*t), u"A,X,Y,C"_s);
}

QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
