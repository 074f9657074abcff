/*
 * Checks the settings store that keeps registry-style values in a .reg text file, and the folder
 * lookups built on it. Each test starts from init, which makes a fresh temporary folder, a
 * SettingsStore whose file lies under it but does not exist yet, and a Folders object that takes
 * its documents folder from the same temporary tree. Tests write values through the store, or put
 * raw bytes into its file with writeFile, then read them back, inspect keys() or the file itself.
 * Errors are checked through EXPECT_ERROR against their exact message text.
 */
#include "ExpectError.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test in declaration order and calls init before each one; a
// slot named X_data supplies the rows for X.
class TstShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void storeKeepsTypesAndIgnoresCase();
    void wrongTypeFails_data();
    void wrongTypeFails();
    void damagedStoreIsReportedAndKept();
    void lineBreaksReadBack_data();
    void lineBreaksReadBack();
    void keyRepeatedInOtherCaseIsOneKey();
    void registryExportIsReadAndKept_data();
    void registryExportIsReadAndKept();
    void halfSurrogateReadsAsWritten();
    void missingValueIsNeverWritten();
    void perUserFolderIsCreated();
    void lookup_data();
    void lookup();

private:
    // Creates every missing parent folder and then an empty file at path; an existing file is
    // truncated to zero bytes.
    void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // Replaces the store's file with exactly these bytes, going around the store; touch runs first
    // so that the config folder exists before the second open.
    void writeFile(const QByteArray &bytes)
    {
        touch(m_store->filePath());
        QFile f(m_store->filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<Folders> m_folders;
};

// Runs before every test, so each test gets a new temporary folder and a store file that does not
// exist yet; the lambda gives Folders the Documents path inside that folder in place of the user's
// real documents folder.
void TstShell::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(u"config/hkcu.reg"_s));
    const QString docs = m_dir->filePath(u"Documents"_s);
    m_folders = std::make_unique<Folders>(*m_store, [docs] { return docs; });
}

void TstShell::storeKeepsTypesAndIgnoresCase()
{
    // The value name is first written as Kol1List; the later write in capitals must land on this
    // same value.
    m_store->writeInteger(Registry::ProgramKey, u"Kol1List"_s, 30);
    // A differently cased spelling of the program key's path, holding Cyrillic, quotes and a
    // trailing backslash that must all survive the round trip.
    m_store->writeString(u"software\\RANVEKO\\ranveko_spech"_s, u"path_baseuser"_s, u"C:\\Данные \"мои\"\\"_s);
    m_store->writeInteger(Registry::ProgramKey, u"KOL1LIST"_s, -5);
    // Reading -5 shows that the capitalised write replaced the first value instead of adding a
    // second one.
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol1List), std::optional<qint32>(-5));
    QCOMPARE(m_store->readString(Registry::ProgramKey, Registry::Path_BaseUser), std::optional<QString>(u"C:\\Данные \"мои\"\\"_s));
    // One key with two values: KOL1LIST did not add a third, and the key path reported is the
    // first-written spelling, not the later lower-case one.
    const auto keys = m_store->keys();
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys[0].path, u"SoftWare\\Ranveko\\Ranveko_Spech"_s);
    QCOMPARE(keys[0].values.size(), 2);
    QCOMPARE(keys[0].values[0].name, u"Kol1List"_s); // the first spelling stays
    // Deleting under a third spelling still finds the value, so deleteValue returns true.
    QVERIFY(m_store->deleteValue(Registry::ProgramKey, u"kol1list"_s));
    QVERIFY(!m_store->valueExists(Registry::ProgramKey, Registry::Kol1List));
}

// storeInteger chooses the type that is written; the read then always asks for the other type.
void TstShell::wrongTypeFails_data()
{
    QTest::addColumn<bool>("storeInteger");
    QTest::newRow("string read as integer") << false;
    QTest::newRow("integer read as string") << true;
}

// The stored text "23" is numeric, yet reading it as an integer still fails: the store checks the
// stored type and does not convert.
void TstShell::wrongTypeFails()
{
    QFETCH(bool, storeInteger);
    if (storeInteger)
        m_store->writeInteger(Registry::ProgramKey, Registry::Path_Object, 1);
    else
        m_store->writeString(Registry::ProgramKey, Registry::Path_Object, u"23"_s);
    const QString expected = u"Invalid data type for 'Path_Object'"_s;
    if (storeInteger)
        EXPECT_ERROR([&] { m_store->readString(Registry::ProgramKey, Registry::Path_Object); }, expected);
    else
        EXPECT_ERROR([&] { m_store->readInteger(Registry::ProgramKey, Registry::Path_Object); }, expected);
}

void TstShell::damagedStoreIsReportedAndKept()
{
    const QString path = m_store->filePath();
    writeFile("[HKEY_CURRENT_USER\\SoftWare\\Ranveko\\Ranveko_Spech]\n\"Kol1List\"=dword:zz\n");
    QFile f(path);
    const QString expected = u"The settings file \"%1\" is damaged at line 2"_s.arg(QDir::toNativeSeparators(path));
    EXPECT_ERROR([&] { m_store->readInteger(Registry::ProgramKey, Registry::Kol1List); }, expected);
    EXPECT_ERROR([&] { m_store->writeInteger(Registry::ProgramKey, Registry::Kol1List, 5); }, expected);
    EXPECT_ERROR([&] { m_store->deleteValue(Registry::ProgramKey, Registry::Kol1List); }, expected);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("dword:zz")); // never overwritten
}

void TstShell::lineBreaksReadBack_data()
{
    // Each row stores text under the value name given in the first column; the last row puts the
    // line break into the value name itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("line feed") << "Prim" << "две\nстроки";
    QTest::newRow("carriage return alone") << "Prim" << "a\rb\r";
    QTest::newRow("CR LF at the end") << "Prim" << "строка\r\n";
    QTest::newRow("backslash before n stays two characters") << "Path_Object" << "C:\\new\\\\r\\";
    QTest::newRow("quote after a backslash") << "Prim" << "\\\"\n\"";
    QTest::newRow("line break in the name") << "a\nb" << "x";
}

void TstShell::lineBreaksReadBack()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // With two values, the file must then hold exactly five line feeds, so every line break inside
    // a name or a text has to be written escaped, never as a raw break.
    m_store->writeString(Registry::ProgramKey, name, text);
    m_store->writeInteger(Registry::ProgramKey, Registry::Kol1List, 30); // the store stays usable
    QCOMPARE(m_store->readString(Registry::ProgramKey, name), std::optional<QString>(text));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol1List), std::optional<qint32>(30));
    QFile f(m_store->filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count('\n'), 5); // header, blank line, key line, one line per value
    // Key paths are not escaped: a line break in one is refused with an error instead of being
    // written.
    EXPECT_ERROR([&] { m_store->writeString(u"SoftWare\nRanveko"_s, name, text); },
                 u"The key name 'SoftWare\nRanveko' holds a line break"_s);
}

void TstShell::keyRepeatedInOtherCaseIsOneKey()
{
    // Two sections whose paths differ only in case; the second repeats Kol1List in capitals and
    // adds Color1.
    writeFile("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\SoftWare\\Ranveko\\Ranveko_Spech]\n\"Kol1List\"=dword:00000001\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\RANVEKO\\RANVEKO_SPECH]\n\"KOL1LIST\"=dword:00000002\n"
              "\"Color1\"=dword:00000003\n");
    // Both sections merge into one key, and the later value, 2, wins.
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol1List), std::optional<qint32>(2));
    // This write makes the store rewrite the file as one section. The first spelling of the key
    // and of Kol1List is kept, and so is Color1 from the second section.
    m_store->writeInteger(Registry::ProgramKey, Registry::Kol1List, 5);
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol1List), std::optional<qint32>(5));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Color1), std::optional<qint32>(3));
    const auto keys = m_store->keys();
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys[0].path, u"SoftWare\\Ranveko\\Ranveko_Spech"_s);
    QCOMPARE(keys[0].values.size(), 2);
    QCOMPARE(keys[0].values[0].name, u"Kol1List"_s);
    QFile f(m_store->filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count("[HKEY_CURRENT_USER"), 1);
}

void TstShell::registryExportIsReadAndKept_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-16 LE with BOM, CR LF") << "utf-16le";
    QTest::newRow("UTF-16 BE with BOM") << "utf-16be";
    QTest::newRow("UTF-8 with BOM") << "utf-8";
}

void TstShell::registryExportIsReadAndKept()
{
    QFETCH(QString, encoding);
    // the export as the registry editor writes it: UTF-16 LE, a BOM, CR LF
    QFile fixture(QStringLiteral(RANVEKO_TEST_DATA) + u"/settings/regedit_utf16.reg"_s);
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    // The fixture starts with the two-byte UTF-16 LE BOM. mid(2) drops it before decoding, and the
    // encoder writes the BOM of the target encoding, so every row hands the store a file that has
    // a BOM.
    if (encoding != u"utf-16le") {
        const QString text = QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
        bytes = QStringEncoder(encoding == u"utf-8" ? QStringConverter::Utf8 : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom)(text);
    }
    writeFile(bytes);
    const QString program = Registry::ProgramKey;
    // An empty name reads the key's default value, the one written as @ in the file.
    QCOMPARE(m_store->readString(program, QString()), std::optional<QString>(u"Спецификация"_s));
    QCOMPARE(m_store->readInteger(program, Registry::Kol1List), std::optional<qint32>(30));
    QCOMPARE(m_store->readString(program, Registry::Path_BaseUser),
             std::optional<QString>(u"C:\\Users\\Иван\\Documents\\RanveKO\\Ranveko_Spech\\"_s));
    // ParentKey is a separate section of the same export, and its string is read too.
    QCOMPARE(m_store->readString(Registry::ParentKey, Registry::Path_speh), std::optional<QString>(u"D:\\Проекты\\"_s));
    // Okno is stored as hex binary, which is not a string type.
    EXPECT_ERROR([&] { m_store->readString(program, u"Okno"_s); }, u"Invalid data type for 'Okno'"_s);

    // Any write makes the store rewrite the whole file, which is then read as UTF-8 whatever the
    // input encoding was.
    m_store->writeInteger(program, Registry::Kol2List, 28);
    QFile f(m_store->filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    QVERIFY2(written.contains(u"\n@=\"Спецификация\"\n"_s), qPrintable(written));
    // Values of types the store does not read, hex and hex(2), are written back byte for byte in
    // the same form.
    QVERIFY(written.contains(u"\"Okno\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff,ff\n"_s));
    QVERIFY(written.contains(u"\"Shablon\"=hex(2):25,00,55,00,53,00,45,00,52,00,25,00,00,00\n"_s));
    QCOMPARE(m_store->readString(program, QString()), std::optional<QString>(u"Спецификация"_s));
    // A subkey below GridKey survives the rewrite and still reads as an integer.
    QCOMPARE(m_store->readInteger(Registry::GridKey + u"\\GridSpech"_s, u"Col0"_s), std::optional<qint32>(40));
}

void TstShell::halfSurrogateReadsAsWritten()
{
    // 0xDEDE is a low surrogate with no high surrogate before it, so the file's text is not valid
    // UTF-16.
    const QString text = u"[HKEY_CURRENT_USER\\SoftWare\\Ranveko]\r\n\"Path_speh\"=\"a"_s + QChar(0xDEDE) + u"b\"\r\n"_s;
    writeFile(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text));
    // The broken unit reads as U+FFFD, the replacement character.
    const std::optional<QString> expected(u"a\uFFFDb"_s);
    QCOMPARE(m_store->readString(Registry::ParentKey, Registry::Path_speh), expected);
    m_store->writeInteger(Registry::ParentKey, Registry::Kol1List, 1); // rewrites the file in UTF-8
    // After the UTF-8 rewrite the same replacement character comes back, not the original unit.
    QCOMPARE(m_store->readString(Registry::ParentKey, Registry::Path_speh), expected);
}

void TstShell::missingValueIsNeverWritten()
{
    // A missing value returns the default passed in, and a read on its own never creates the file.
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::StyleFrm, 11), 11);
    QVERIFY(!QFile::exists(m_store->filePath()));
}

void TstShell::perUserFolderIsCreated()
{
    // GetUserPath builds Documents/RanveKO/Ranveko_Spech/ under the folder from init, in native
    // separators and with a trailing one.
    const QString expected = QDir::toNativeSeparators(m_dir->filePath(u"Documents/RanveKO/Ranveko_Spech/"_s));
    QCOMPARE(m_folders->GetUserPath(), expected);
    // Asking for the path also creates the folder.
    QVERIFY(QFileInfo(expected).isDir());
    // Without Path_BaseUser or Path_Object values, both folders fall back to the per-user path.
    QCOMPARE(m_folders->userDataFolder(), expected);
    QCOMPARE(m_folders->objectsFolder(), expected);
    // Once Path_Object is set, its text is returned exactly, with no native conversion and no
    // check that the folder exists.
    m_store->writeString(Registry::ProgramKey, Registry::Path_Object, u"/obj/"_s);
    QCOMPARE(m_folders->objectsFolder(), u"/obj/"_s);
}

void TstShell::lookup_data()
{
    QTest::addColumn<QString>("baseUser"); // "" = no value; the file lies in each folder marked
    QTest::addColumn<QString>("install");
    QTest::addColumn<QString>("fileIn");   // where x.xml lies: user, peruser, install, user+install, none
    QTest::addColumn<QString>("result");   // the folder, or the message

    QTest::newRow("in the user data folder") << "U/" << "I/" << "user" << "U/";
    // With Path_BaseUser "U", the lookup tries U + x.xml = Ux.xml, which does not exist, so it
    // goes on and finds the copy in I/.
    QTest::newRow("user folder without separator: not found there") << "U" << "I/" << "user+install" << "I/";
    QTest::newRow("in the per-user folder") << "" << "I/" << "peruser" << "P";
    // In the same way, install "I" gives I + x.xml = Ix.xml under the root, and the test creates
    // exactly that file.
    QTest::newRow("folder without separator: the file tested") << "" << "I" << "Ix" << "Ix.xml";
    // With no Path_BaseInstal value the lookup fails with this message, even though x.xml lies in
    // I/.
    QTest::newRow("no install value") << "" << "-" << "install" << "Нет переменной Path_BaseInstal";
    // The message names the install folder and the file; lookup makes the relative part absolute
    // before comparing.
    QTest::newRow("nowhere") << "U/" << "I/" << "none"
                             << "Недоступна база данных, переустановка программы поможет исправить ошибку (I/x.xml)";
}

void TstShell::lookup()
{
    QFETCH(QString, baseUser);
    QFETCH(QString, install);
    QFETCH(QString, fileIn);
    QFETCH(QString, result);
    // root ends with '/', so the relative folder names from the data become absolute paths; abs
    // leaves an empty text empty.
    const QString root = m_dir->path() + u'/';
    auto abs = [&](const QString &f) { return f.isEmpty() ? f : root + f; };
    if (!baseUser.isEmpty())
        m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, abs(baseUser));
    if (install != u"-")
        m_store->writeString(Registry::ProgramKey, Registry::Path_BaseInstal, abs(install));
    // Called before any file is placed, so the per-user folder already exists for the peruser
    // case.
    const QString perUser = m_folders->GetUserPath();
    if (fileIn.startsWith(u"user"))
        touch(root + u"U/x.xml"_s);
    if (fileIn.endsWith(u"install"))
        touch(root + u"I/x.xml"_s);
    if (fileIn == u"Ix")
        touch(root + u"Ix.xml"_s);
    else if (fileIn == u"peruser")
        touch(perUser + u"x.xml"_s);
    // The install folder is made in every case, so the rows differ only in where x.xml lies.
    QDir().mkpath(root + u"I"_s);

    // P means the per-user folder, a trailing / means a folder under root, and a .xml ending means
    // a file under root; anything else is the expected error text.
    if (result == u"P" || result.endsWith(u'/') || result.endsWith(u".xml"_s)) {
        const QString expected = result == u"P"          ? perUser + u"x.xml"_s
                                 : result.endsWith(u'/') ? abs(result) + u"x.xml"_s
                                                         : abs(result);
        QCOMPARE(m_folders->GetPathBase(u"x.xml"_s), expected);
    } else {
        // Every "(I/" in the expected message is replaced by the absolute install folder under
        // root.
        EXPECT_ERROR([&] { m_folders->GetPathBase(u"x.xml"_s); }, QString(result).replace(u"(I/"_s, u"("_s + root + u"I/"_s));
    }
}

QTEST_GUILESS_MAIN(TstShell)
#include "tst_shell.moc"
