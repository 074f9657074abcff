/*
 * Qt Test cases for profile handling: filtering of typed or pasted height text, the add, duplicate
 * and remove commands, reloads that keep pending changes and the current record, remembering the
 * current profile in the settings store, start-up on a damaged file, settings page fallbacks and
 * the style menu order. Every case gets a fresh temporary folder from init, holding a settings
 * store file, a Folders object and the user base path written into the store, plus one table with
 * the shtamp fields that the Profiles and ProfileCommands functions work on. The helpers write
 * profile files straight to disk and read names back from disk, so checks can compare what is in
 * memory with what was saved.
 */
#include "core/common/Error.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/profiles/ProfileCommands.h"
#include "core/profiles/Profiles.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "core/shell/Styles.h"
#include "core/shell/SettingsPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstProfiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void heightFilter_data();
    void heightFilter();
    void duplicateCopiesTheDocumentData();
    void addThenReloadKeepsThePendingChange();
    void discardUndoesEveryChange();
    void profileInInstallFolderIsSavedThere();
    void reloadKeepsTheCurrentProfile_data();
    void reloadKeepsTheCurrentProfile();
    void reloadPostsTheNameBeingTyped();
    void startOnTheRememberedProfile_data();
    void startOnTheRememberedProfile();
    void rememberOnlyWhatChanged();
    void damagedFileAtStartLeavesProfilesToAdd();
    void settingsPageFallbacks();
    void styleOrder();

private:
    // Recreated for every case by init; the store file, user folder, install folder and documents
    // folder all live under it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<Folders> m_folders;
    // The profile table under test, named "CDSShtamp" and given the shtamp fields in init; each
    // Profiles and ProfileCommands call acts on it.
    std::unique_ptr<Table> m_table;

    // Ends in a slash so that Profiles::FileName can be appended directly to form the profile file
    // path.
    QString userFolder() const { return m_dir->filePath(u"user/"_s); }
    // Opens a separate table on the saved user file and collects field 1 of each record, so checks
    // see what actually reached disk rather than the in-memory table.
    QStringList namesInFile() const
    {
        Table t(u"check"_s);
        t.setFields(Schemas::shtamp());
        t.setFileName(userFolder() + Profiles::FileName);
        t.open();
        QStringList names;
        for (int r = 0; r < t.recordCount(); ++r)
            names << t.valueAt(r, 1).toString();
        return names;
    }
    // Reads the remembered profile as a string with an empty default, so a missing value and an
    // empty one both read as empty.
    QString remembered() const { return m_store->readString(Registry::ProgramKey, Profiles::CurProf, QString()); }
    // Builds the profile file in memory, one record per name, and saves it; calling it again
    // replaces the file from outside the table under test.
    void writeProfiles(const QString &folder, const QStringList &names)
    {
        Table t(u"t"_s);
        t.setFields(Schemas::shtamp());
        t.createDataSet();
        for (const QString &n : names) {
            t.append();
            t.setValue(u"NameProf", n);
            // Tip gets the name plus a suffix so a copy's Tip can be matched to its source; sh11,
            // Date1 and FontSizeVedaz are set so the duplicate case can check they come out empty.
            t.setValue(u"Tip", n + u"-код"_s);
            t.setValue(u"sh11", u"Разраб."_s);
            t.setValue(u"Date1", u"12.26"_s);
            t.setValue(u"FontSizeVedaz", 2.5);
            t.post();
        }
        // The folder may not exist yet (the install folder case), so it is created before saving.
        QDir().mkpath(folder);
        t.saveMerged(folder + Profiles::FileName);
    }
};

void TstProfiles::init()
{
    // The temporary folder is replaced first, which removes the previous one while the old store
    // and folders objects still exist; cleanup has already dropped the old table by then.
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(u"s.reg"_s));
    const QString docs = m_dir->filePath(u"docs"_s);
    m_folders = std::make_unique<Folders>(*m_store, [docs] { return docs; });
    // Points the user base path at the temporary user folder, so Profiles reads and writes the
    // profile file there.
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, userFolder());
    m_table = std::make_unique<Table>(u"CDSShtamp"_s);
    m_table->setFields(Schemas::shtamp());
}

void TstProfiles::cleanup()
{
    // the table remembers into the store: it goes first
    m_table.reset();
}

// cursor is a position in the input and cursorAfter the matching position in the filtered text;
// isNumber says whether parseHeight accepts that text.
void TstProfiles::heightFilter_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<bool>("isNumber");
    // The dot becomes a comma and the cursor at the end stays at the end: "12.5" with cursor 4
    // gives "12,5" with cursor 4.
    QTest::newRow("1 2 . 5") << "12.5" << 4 << "12,5" << 4 << true;
    // Everything is dropped, so the text is empty and the cursor goes to 0; isNumber is not
    // checked for empty text.
    QTest::newRow("letters and minus") << "a-b" << 3 << "" << 0 << true;
    QTest::newRow("comma kept") << "3,5" << 1 << "3,5" << 1 << true;
    // The dot becomes a comma and the space and unit letters are dropped, so the cursor at 6 moves
    // to the end of "1,5", position 3.
    QTest::newRow("pasted with a unit") << "1.5 мм" << 6 << "1,5" << 3 << true;
    // Only the kept characters before the cursor count: in "x2 y5" with cursor 4 just "2" precedes
    // it, so the cursor lands at 1.
    QTest::newRow("cursor after dropped characters") << "x2 y5" << 4 << "25" << 1 << true;
    QTest::newRow("control characters") << "2\b\t5" << 4 << "25" << 2 << true;
    // Each separator is kept and turned into a comma, but a text with two commas is not a number.
    QTest::newRow("two separators pass, the number does not") << "1,2.3" << 0 << "1,2,3" << 0 << false;
}

void TstProfiles::heightFilter()
{
    QFETCH(QString, input);
    QFETCH(int, cursor);
    // The cursor is passed by pointer and updated in place to its position in the filtered text.
    const QString text = ProfileCommands::filterHeightText(input, &cursor);
    QTEST(text, "text");
    QTEST(cursor, "cursorAfter");
    QString typed;
    // Feeds the input one character at a time through the key filter, which returns an empty
    // optional for a dropped character.
    for (QChar c : input) {
        if (const auto kept = ProfileCommands::filterHeightKey(c))
            typed += *kept;
    }
    QCOMPARE(typed, text); // key by key or all at once, the same text
    if (!text.isEmpty())
        QTEST(ProfileCommands::parseHeight(text).has_value(), "isNumber");
    // Checked on every row: a comma decimal separator parses to the number it writes.
    QCOMPARE(*ProfileCommands::parseHeight(u"12,5"_s), 12.5);
}

void TstProfiles::duplicateCopiesTheDocumentData()
{
    writeProfiles(userFolder(), {u"Первый"_s, u"Второй"_s});
    Profiles::reload(*m_table, *m_folders);
    // Moves to the second record, so the copy is made of "Второй".
    m_table->next();
    ProfileCommands::duplicate(*m_table);
    QCOMPARE(m_table->recNo(), 2); // before the original
    QCOMPARE(m_table->text(u"NameProf"), u"Второй"_s);
    QCOMPARE(m_table->text(u"Tip"), u"Второй-код"_s);
    // The copy keeps the name and Tip but leaves these fields empty, while the original, now one
    // record further on, still has them.
    QVERIFY(m_table->value(u"sh11").isNull());
    QVERIFY(m_table->value(u"Date1").isNull());
    QVERIFY(m_table->value(u"FontSizeVedaz").isNull());
    m_table->next();
    QCOMPARE(m_table->text(u"sh11"), u"Разраб."_s);
    // The duplicate counts as a single pending change.
    QCOMPARE(m_table->changeCount(), 1);
    // Unbinds the table so the pending copy is not written to the profile file when the table is
    // dropped.
    m_table->setFileName({});
}

void TstProfiles::addThenReloadKeepsThePendingChange()
{
    writeProfiles(userFolder(), {u"Первый"_s});
    // One profile read from file, then one added: record 2 and one pending change before the
    // second reload.
    Profiles::reload(*m_table, *m_folders);
    ProfileCommands::add(*m_table);
    Profiles::reload(*m_table, *m_folders); // a new profile window
    QCOMPARE(m_table->recordCount(), 2);
    QCOMPARE(m_table->changeCount(), 1);
    QCOMPARE(m_table->recNo(), 2); // the added profile stays current
    // The question shows the change count in parentheses and ends with a CR LF.
    QCOMPARE(ProfileCommands::closeQuestionText(m_table->changeCount()), u"Сохранить изменения в базе (1) ?\r\n"_s);
    Profiles::save(*m_table, *m_folders);
    QCOMPARE(m_table->changeCount(), 0);
    // After the save the file holds both profiles, so a fresh reload finds 2 records and nothing
    // pending.
    Profiles::reload(*m_table, *m_folders);
    QCOMPARE(m_table->recordCount(), 2);
    QCOMPARE(m_table->changeCount(), 0);
}

void TstProfiles::discardUndoesEveryChange()
{
    writeProfiles(userFolder(), {u"А"_s, u"Б"_s, u"В"_s});
    Profiles::reload(*m_table, *m_folders);
    // Three changes are made: an added record, the first record removed, and whichever record is
    // current after the removal renamed.
    ProfileCommands::add(*m_table);
    m_table->first();
    ProfileCommands::remove(*m_table);
    m_table->edit();
    m_table->setValue(u"NameProf", u"Изменён"_s);
    m_table->post();
    QCOMPARE(m_table->changeCount(), 3);
    // Dropping the pending updates brings the table back to exactly the three names read from
    // file, in their order.
    m_table->cancelUpdates();
    QStringList names;
    for (int r = 0; r < m_table->recordCount(); ++r)
        names << m_table->valueAt(r, 1).toString();
    QCOMPARE(names, (QStringList{u"А"_s, u"Б"_s, u"В"_s}));
}

void TstProfiles::profileInInstallFolderIsSavedThere()
{
    const QString install = m_dir->filePath(u"install/"_s);
    writeProfiles(install, {u"Из установки"_s});
    // Only the install folder holds a profile file, and its path is stored under Path_BaseInstal,
    // so the reload reads from there.
    m_store->writeString(Registry::ProgramKey, Registry::Path_BaseInstal, install);
    Profiles::reload(*m_table, *m_folders);
    QCOMPARE(m_table->text(u"NameProf"), u"Из установки"_s);
    ProfileCommands::add(*m_table);
    Profiles::save(*m_table, *m_folders);
    // The save goes back to the install file the profiles came from, not to the user folder.
    QCOMPARE(m_table->fileName(), install + Profiles::FileName);
    Table check(u"c"_s);
    check.setFields(Schemas::shtamp());
    check.setFileName(install + Profiles::FileName);
    check.open();
    QCOMPARE(check.recordCount(), 2);
}

// at and recNo are 1-based record positions; recNo 0 is what an empty table reports.
void TstProfiles::reloadKeepsTheCurrentProfile_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("replaced"); // the file replaced from outside before the reload
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("recNo");
    const QStringList same;
    // With repeated names the position, not the name, picks the record: the third record stays
    // current.
    QTest::newRow("by position, names repeat") << QStringList{u"А"_s, u"Б"_s, u"Б"_s} << 3 << false << same << 3;
    QTest::newRow("the last of two") << QStringList{u"А"_s, u"Б"_s} << 2 << false << same << 2;
    // The file is replaced with two records, so position 3 no longer exists and the reload falls
    // back to the first record.
    QTest::newRow("position gone: the first") << QStringList{u"А"_s, u"Б"_s, u"В"_s} << 3 << true
                                              << QStringList{u"Г"_s, u"Д"_s} << 1;
    QTest::newRow("no profiles left") << QStringList{u"А"_s, u"Б"_s} << 2 << true << QStringList{} << 0;
}

void TstProfiles::reloadKeepsTheCurrentProfile()
{
    QFETCH(QStringList, before);
    QFETCH(int, at);
    QFETCH(bool, replaced);
    QFETCH(QStringList, after);
    writeProfiles(userFolder(), before);
    Profiles::reload(*m_table, *m_folders);
    // Makes the chosen record current before the second reload.
    m_table->setRecNo(at);
    if (replaced) // nothing changed here, so the reload's close leaves the new file as it is
        writeProfiles(userFolder(), after);
    Profiles::reload(*m_table, *m_folders);
    QTEST(m_table->recNo(), "recNo");
}

// A name typed but not posted when the reload runs is posted by it, written to the file and still
// counted as a pending change.
void TstProfiles::reloadPostsTheNameBeingTyped()
{
    writeProfiles(userFolder(), {u"А"_s, u"Б"_s});
    Profiles::reload(*m_table, *m_folders);
    m_table->setRecNo(2);
    m_table->edit();
    m_table->setValue(u"NameProf", u"Бета"_s);
    Profiles::reload(*m_table, *m_folders);
    QCOMPARE(m_table->recNo(), 2);
    QCOMPARE(m_table->text(u"NameProf"), u"Бета"_s);
    QCOMPARE(m_table->changeCount(), 1); // still pending, as a posted change is
    QCOMPARE(namesInFile(), (QStringList{u"А"_s, u"Бета"_s}));
}

// stored is the remembered value as "position:name", a wrong-typed integer, or nothing at all.
void TstProfiles::startOnTheRememberedProfile_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVariant>("stored"); // string, integer or nothing
    QTest::addColumn<int>("recNo");
    const QStringList abc{u"А"_s, u"Б"_s, u"В"_s};
    QTest::newRow("position and name") << abc << QVariant(u"2:Б"_s) << 2;
    QTest::newRow("repeated names: the position") << QStringList{u"А"_s, u"Б"_s, u"Б"_s} << QVariant(u"3:Б"_s) << 3;
    QTest::newRow("empty name") << QStringList{u"А"_s, QString()} << QVariant(u"2:"_s) << 2;
    // The name is everything after the position and its colon, so "2:Б:2" names "Б:2" at position
    // 2.
    QTest::newRow("name with a colon") << QStringList{u"А"_s, u"Б:2"_s} << QVariant(u"2:Б:2"_s) << 2;
    // Position 1 holds "А", not "В", so the record is found by its name instead, at position 3.
    QTest::newRow("moved: followed by its name") << abc << QVariant(u"1:В"_s) << 3;
    // Position 2 holds "А"; the name "Б" occurs at 1 and 3 and the first match, 1, is taken.
    QTest::newRow("moved, name repeated: the first") << QStringList{u"Б"_s, u"А"_s, u"Б"_s} << QVariant(u"2:Б"_s) << 1;
    QTest::newRow("renamed elsewhere: the first") << abc << QVariant(u"2:Бета"_s) << 1;
    QTest::newRow("gone: the first") << QStringList{u"А"_s, u"Б"_s} << QVariant(u"3:В"_s) << 1;
    QTest::newRow("damaged text") << abc << QVariant(u"два:Б"_s) << 1;
    // Without a colon and a name the value is not used, and the first record is current.
    QTest::newRow("position alone") << abc << QVariant(u"2"_s) << 1;
    QTest::newRow("wrong type") << abc << QVariant(2) << 1;
    QTest::newRow("missing") << abc << QVariant() << 1;
}

void TstProfiles::startOnTheRememberedProfile()
{
    QFETCH(QStringList, names);
    QFETCH(QVariant, stored);
    writeProfiles(userFolder(), names);
    // An integer row is written with writeInteger so the store holds a value of the wrong type.
    if (stored.typeId() == QMetaType::Int)
        m_store->writeInteger(Registry::ProgramKey, Profiles::CurProf, stored.toInt());
    else if (stored.isValid())
        m_store->writeString(Registry::ProgramKey, Profiles::CurProf, stored.toString());
    Profiles::openAtStart(*m_table, *m_folders, *m_store);
    QTEST(m_table->recNo(), "recNo");
    Profiles::reload(*m_table, *m_folders); // the hidden profile window start-up creates
    QTEST(m_table->recNo(), "recNo");
    // Lets any queued remembering run before the stored value is checked.
    QCoreApplication::processEvents();
    // starting moved nothing, so nothing is written
    if (stored.typeId() == QMetaType::Int)
        QCOMPARE(m_store->readInteger(Registry::ProgramKey, Profiles::CurProf), std::optional<qint32>(stored.toInt()));
    else
        QCOMPARE(remembered(), stored.toString());
}

void TstProfiles::rememberOnlyWhatChanged()
{
    writeProfiles(userFolder(), {u"А"_s, u"Б"_s, u"Б"_s});
    // A start followed by the reload the hidden profile window causes, with no value stored
    // beforehand.
    Profiles::openAtStart(*m_table, *m_folders, *m_store);
    Profiles::reload(*m_table, *m_folders);
    QCoreApplication::processEvents();
    QVERIFY(remembered().isEmpty()); // nothing moved yet, and a missing value is not written back
    // Moving to record 3 is remembered once events have been processed, as "3:Б".
    m_table->setRecNo(3);
    QCoreApplication::processEvents();
    QCOMPARE(remembered(), u"3:Б"_s);
    // Unchanged: a reload passes through the first profile and comes back,
    // and nothing is written.
    m_store->deleteValue(Registry::ProgramKey, Profiles::CurProf);
    Profiles::reload(*m_table, *m_folders);
    m_table->setRecNo(3);
    QCoreApplication::processEvents();
    QVERIFY(remembered().isEmpty());
    // A posted rename is remembered; one being typed only once it is posted.
    m_table->edit();
    m_table->setValue(u"NameProf", u"Бета"_s);
    QCoreApplication::processEvents();
    QVERIFY(remembered().isEmpty());
    m_table->post();
    QCoreApplication::processEvents();
    QCOMPARE(remembered(), u"3:Бета"_s);
    // The end of the program posts the name being typed and closes the
    // table; no event runs after that.
    m_table->edit();
    m_table->setValue(u"NameProf", u"Гамма"_s);
    // Posts the edit in progress; close then writes the table and the remembered value without any
    // event being processed.
    m_table->checkBrowseMode();
    m_table->close();
    QCOMPARE(remembered(), u"3:Гамма"_s);
    QCOMPARE(namesInFile(), (QStringList{u"А"_s, u"Б"_s, u"Гамма"_s}));
    // the next start comes back to it
    Table next(u"CDSShtamp"_s);
    next.setFields(Schemas::shtamp());
    Profiles::openAtStart(next, *m_folders, *m_store);
    QCOMPARE(next.recNo(), 3);
}

void TstProfiles::damagedFileAtStartLeavesProfilesToAdd()
{
    const QString path = userFolder() + Profiles::FileName;
    QDir().mkpath(userFolder());
    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A truncated packet header, so reading the file fails.
    bad.write("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    bad.close();
    // A remembered value pointing at a record that will not be there.
    m_store->writeString(Registry::ProgramKey, Profiles::CurProf, u"2:Б"_s);
    QString message;
    try {
        Profiles::openAtStart(*m_table, *m_folders, *m_store);
    } catch (const RanvekoError &e) {
        message = e.message();
    }
    // The message begins with the file's native path in quotes and mentions ".damaged-".
    QVERIFY2(message.startsWith(u"Файл \"%1\" не прочитан: "_s.arg(QDir::toNativeSeparators(path)))
                 && message.contains(u".damaged-"_s),
             qPrintable(message));
    // Even after the failure the table is active and empty, so profiles can be added to it.
    QVERIFY(m_table->isActive());
    QVERIFY(m_table->isEmpty());

    // the profiles the user adds go to the file, and a move among them is remembered
    for (const QString &name : {u"А"_s, u"Б"_s}) {
        m_table->append();
        m_table->setValue(u"NameProf", name);
        m_table->post();
    }
    // Moving back to the first of the added profiles is remembered as "1:А".
    m_table->setRecNo(1);
    QCoreApplication::processEvents();
    QCOMPARE(remembered(), u"1:А"_s);
    // Closing writes the added profiles to the profile file the failed read left behind.
    m_table->close();
    QCOMPARE(namesInFile(), (QStringList{u"А"_s, u"Б"_s}));
}

// Reads page values from an empty store, then stores blank or non-numeric texts and checks the
// numbers they fall back to.
void TstProfiles::settingsPageFallbacks()
{
    SettingsPageValues v = SettingsPageValues::read(*m_store);
    // Defaults with nothing stored: ACAD lines "65", colors 255 and 210.
    QCOMPARE(v.acad, u"65"_s);
    QCOMPARE(v.color1, 255u);
    QCOMPARE(v.color2, 210u);
    v.acad.clear();
    v.word = u"x"_s;
    v.firstSheet = u"30"_s;
    v.nextSheets = QString();
    v.color2 = 10079487;
    v.store(*m_store);
    // Empty ACAD text is stored as 23, "x" for Word as 55, and a null text for the next sheets as
    // 28; "30" and the color are stored as given.
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::KolStrACAD), std::optional<qint32>(23));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::KolStrWord), std::optional<qint32>(55));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol1List), std::optional<qint32>(30));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol2List), std::optional<qint32>(28));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Color2), std::optional<qint32>(10079487));
    QCOMPARE(SettingsPageValues::read(*m_store).acad, u"23"_s);
}

// Maps each number in the menu order to its look's name and checks the count, the first and third
// entries and two looks by number.
void TstProfiles::styleOrder()
{
    QStringList names;
    for (int n : Styles::menuOrder())
        names << Styles::look(n).name;
    QCOMPARE(names.size(), 13);
    QCOMPARE(names.first(), u"Office 2007 Luna"_s);
    QCOMPARE(names[2], u"Office 2007 Silver"_s);
    QCOMPARE(Styles::look(9).name, u"Windows 7"_s);
    QCOMPARE(Styles::look(11).name, u"Офис 2010 Blue"_s);
    // Numbers outside the defined looks are not styles.
    QVERIFY(!Styles::isStyle(20));
}

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TstProfiles)
#include "tst_profiles.moc"
