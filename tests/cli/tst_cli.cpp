/*
 * Runs the command-line program as a child process through runCli and checks its exit code,
 * standard output and standard error for the dump, pack, settings, print and help commands. Every
 * call gets the "config" subfolder of m_dir, so a setting one call writes is read by the next call
 * in the same test object. Several tests build their input with Table or raw file writes, then
 * feed the program's own output back to it to show a round trip. Each data-driven slot runs once
 * per row added by its _data method.
 */
#include "RunCli.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/SettingsStore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dumpPrintsCsv_data();
    void dumpPrintsCsv();
    void dumpOfBadFile();
    void packThenDumpKeepsTexts();
    void settingsKeepTypes();
    void concurrentSettingsWritesAllKept();
    void shippedDataLoads_data();
    void shippedDataLoads();
    void printWritesByExtension_data();
    void printWritesByExtension();
    void printRefusesBadInput_data();
    void printRefusesBadInput();
    void helpAndBadOptions_data();
    void helpAndBadOptions();

private:
    using Result = CliResult;
    Result cli(const QStringList &args) { return runCli(m_dir.filePath(u"config"_s), args); }
    // Created once for the test object; every file the tests write and the config folder live here
    // and are removed with it.
    QTemporaryDir m_dir;
};

void TstCli::dumpPrintsCsv_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("XML") << int(FileForm::Xml);
    QTest::newRow("binary") << int(FileForm::Binary);
}

void TstCli::dumpPrintsCsv()
{
    QFETCH(int, form);
    Table t(u"t"_s);
    // The schema's first three fields plus a real field H give the header IdProf;NameProf;Tip;H
    // that the dump must print.
    t.setFields(Schemas::shtamp().mid(0, 3) + FieldList{FieldDef::real(u"H"_s)});
    t.createDataSet();
    // Row one holds a ';' and quotes, row two holds nulls and a line break, so the CSV output must
    // quote such fields, double inner quotes and print nulls as empty fields.
    const QList<QVariantList> rows = {{12, u"Кран; шаровой"_s, u"ГОСТ \"А\""_s, 2.5},
                                      {QVariant(), u"две\nстроки"_s, QVariant(), 1.8},
                                      {3, u"Ёж"_s, u"x"_s, 12.0}};
    for (const QVariantList &r : rows) {
        t.append();
        for (int i = 0; i < r.size(); ++i)
            t.setValue(i, r[i]);
        t.post();
    }
    // The expected output has no "Ёж" line, so record 3 is that third row; it counts in the log
    // line's 4 changes with the three appends.
    t.setRecNo(3);
    t.remove();
    const QString path = m_dir.filePath(u"d.sxml"_s);
    // The int column maps back to FileForm here: Xml for the XML row, Binary otherwise, so both
    // stored forms must dump to the same text.
    t.saveToFile(path, form == int(FileForm::Xml) ? FileForm::Xml : FileForm::Binary, true);

    // Only --log is given; the expected output ends with its "# changes" line after the CSV rows.
    const Result r = cli({u"dump"_s, u"--log"_s, path});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, u"IdProf;NameProf;Tip;H\n"
                    "12;\"Кран; шаровой\";\"ГОСТ \"\"А\"\"\";2.5\n"
                    ";\"две\nстроки\";;1.8\n"
                    "# changes: 4\n"_s);
}

void TstCli::dumpOfBadFile()
{
    const QString path = m_dir.filePath(u"missing.sxml"_s);
    // The file is never written, so the program must fail on opening it.
    const Result r = cli({u"dump"_s, path});
    QCOMPARE(r.code, 1);
    // Code 1, an error naming the quoted path, and nothing on standard output.
    QVERIFY2(r.err.startsWith(u"Cannot open file \""_s + path + u"\"."_s), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

void TstCli::packThenDumpKeepsTexts()
{
    const QString csv = m_dir.filePath(u"in.csv"_s);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The input has a byte-order mark, CRLF line ends and a trailing ';' on each line; its second
    // record has a quoted field with doubled quotes and a line break inside.
    f.write(u"\uFEFFNRec;Name;Prim;\r\n"
            "1;Кран;прим \"5\";\r\n"
            "2;\"Клапан; \"\"КПУ\"\"\nДу15\";;\r\n"_s.toUtf8());
    f.close();
    const QString xml = m_dir.filePath(u"packed.xml"_s);
    // The CSV names only NRec, Name and Prim; the dump below shows Prim in the schema's last
    // column, so columns are matched by header name.
    const Result packed = cli({u"pack"_s, u"--schema"_s, u"vedaz"_s, csv, xml});
    QCOMPARE(packed.err, QString());
    const Result dumped = cli({u"dump"_s, xml});
    QCOMPARE(dumped.out, u"NRec;Name;Tip;Cod;Zavod;EdIzm;Kolvo;MassaEd;Prim\n"
                         "1;Кран;;;;;;;\"прим \"\"5\"\"\"\n"
                         "2;\"Клапан; \"\"КПУ\"\"\nДу15\";;;;;;;\n"_s);
    // what dump prints, pack reads back to the same table
    const QString again = m_dir.filePath(u"again.csv"_s);
    QFile g(again);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(dumped.out.toUtf8());
    g.close();
    // The dump, written back as CSV and packed again, must dump to the same text, so dump output
    // is valid pack input.
    QCOMPARE(cli({u"pack"_s, u"--schema"_s, u"vedaz"_s, again, m_dir.filePath(u"again.xml"_s)}).code, 0);
    QCOMPARE(cli({u"dump"_s, m_dir.filePath(u"again.xml"_s)}).out, dumped.out);
}

void TstCli::settingsKeepTypes()
{
    const QString key = u"\\SoftWare\\Ranveko\\Ranveko_Spech"_s;
    // Each value is set with an explicit type, dword or string.
    QCOMPARE(cli({u"settings"_s, u"set"_s, key, u"Kol1List"_s, u"dword"_s, u"30"_s}).code, 0);
    QCOMPARE(cli({u"settings"_s, u"set"_s, key, u"Path_Object"_s, u"string"_s, u"/home/я/"_s}).code, 0);
    // The key and value name given in lower case still find the dword, so lookups ignore case; a
    // dword reads back as its decimal text.
    QCOMPARE(cli({u"settings"_s, u"get"_s, key.toLower(), u"kol1list"_s}).out, u"30\n"_s);
    QCOMPARE(cli({u"settings"_s, u"get"_s, key, u"Path_Object"_s}).out, u"/home/я/\n"_s);
    // A value never set exits with code 2, apart from the code 1 of the refused input below.
    QCOMPARE(cli({u"settings"_s, u"get"_s, key, u"StyleFrm"_s}).code, 2);
    // A dword that is not a number is refused with code 1 and one error line on standard error.
    const Result bad = cli({u"settings"_s, u"set"_s, key, u"Kol2List"_s, u"dword"_s, u"x"_s});
    QCOMPARE(bad.code, 1);
    QCOMPARE(bad.err, u"'x' is not a 32-bit integer\n"_s);
    // list prints each value as "name = type value".
    QVERIFY(cli({u"settings"_s, u"list"_s}).out.contains(u"Kol1List = dword 30"_s));
}

void TstCli::concurrentSettingsWritesAllKept()
{
    const QString key = u"\\SoftWare\\Ranveko\\Ranveko_Spech\\add\\Race"_s;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The children get the same config folder that cli() passes, so they write the store file read
    // below.
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    // 40 rounds of two writers started together, each setting its own name (A0 and B0 up to A39
    // and B39) to the round number; a write lost to the other process leaves its name missing or
    // wrong.
    for (int i = 0; i < 40; ++i) {
        QProcess a, b; // two writers started together, as two programs would be
        for (auto [p, name] : {std::pair{&a, u"A%1"_s}, std::pair{&b, u"B%1"_s}}) {
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(RANVEKO_CLI),
                     {u"settings"_s, u"set"_s, key, name.arg(i), u"dword"_s, QString::number(i)});
        }
        QVERIFY(a.waitForFinished(30000) && b.waitForFinished(30000));
        QCOMPARE(a.exitCode() + b.exitCode(), 0);
    }
    // Read straight from the store file under the config folder, not through the program.
    SettingsStore store(m_dir.filePath(u"config/RanveKO/hkcu.reg"_s));
    QStringList lost;
    for (int i = 0; i < 40; ++i) {
        for (const QString &name : {u"A%1"_s.arg(i), u"B%1"_s.arg(i)}) {
            if (store.readInteger(key, name) != std::optional<qint32>(i))
                lost << name;
        }
    }
    // A failure lists every missing or wrong name; an empty string means all 80 values were kept.
    QCOMPARE(lost.join(u' '), QString());
}

void TstCli::shippedDataLoads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("lines");
    // Each row: the installed data file, the schema pack uses for it, and its expected record
    // count.
    QTest::newRow("profiles") << "ranveko_vedaz_shtamp.xml" << "shtamp" << 1;
    QTest::newRow("categories") << "Kategorii.xml" << "kat" << 9;
    QTest::newRow("base") << "ranveko_vedaz_baza.xml" << "base" << 13;
    QTest::newRow("template list") << "ranveko_vedaz_OsnShab.xml" << "mainshab" << 1;
    QTest::newRow("template lines") << "ranveko_vedaz_VspomShab.xml" << "shablines" << 3;
}

void TstCli::shippedDataLoads()
{
    QFETCH(QString, file);
    QFETCH(QString, schema);
    QFETCH(int, lines);
    const QString path = QStringLiteral(RANVEKO_INSTALL_DATA) + u'/' + file;
    // The source CSV sits in a sources folder beside the install data folder, named as the data
    // file with ".xml" chopped: Kategorii.xml gives Kategorii.csv.
    const QString csv = QStringLiteral(RANVEKO_INSTALL_DATA) + u"/../sources/"_s + file.chopped(4) + u".csv"_s;
    // the shipped file is what our writer makes of its source
    const QString again = m_dir.filePath(file);
    QCOMPARE(cli({u"pack"_s, u"--schema"_s, schema, csv, again}).code, 0);
    QFile a(path), b(again);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // A byte-for-byte comparison, so any change in the writer's output fails here.
    QCOMPARE(a.readAll(), b.readAll());
    Table t(u"t"_s);
    // The file is read into a packet, loaded and opened before its records are counted.
    t.loadPacket(TableFile::read(path));
    t.open();
    QCOMPARE(t.recordCount(), lines);
    // Only the profiles row checks field values, two numbers of its one record.
    if (schema == u"shtamp") {
        QCOMPARE(t.value(u"FontSizeVedaz").toDouble(), 2.5);
        QCOMPARE(t.value(u"FontSizeShtamp").toDouble(), 1.8);
    }
}

void TstCli::printWritesByExtension_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("said"); // on standard output, OUT the folder
    QTest::addColumn<QString>("warned");
    const QString noProfile = u"Warning: no --profile given, the title blocks are left empty\n"_s;
    // Each row: the output name, whether --profile is given, the files expected in the folder, and
    // what standard output and standard error must show.
    QTest::newRow("pdf") << "spec.pdf" << true << QStringList{u"spec.pdf"_s} << QString() << QString();
    // Image output is numbered by page, sheet.png giving sheet-1.png, and a count line is printed.
    QTest::newRow("images numbered") << "sheet.png" << true << QStringList{u"sheet-1.png"_s}
                                     << u"1 image written to OUT\n"_s << QString();
    // The extension is recognised whatever its case, and the name is kept as given.
    QTest::newRow("upper-case extension") << "SPEC.CSV" << true << QStringList{u"SPEC.CSV"_s} << QString() << QString();
    QTest::newRow("workbook") << "spec.xlsx" << true << QStringList{u"spec.xlsx"_s} << QString() << QString();
    // Without --profile the PDF is still written; only a warning goes to standard error.
    QTest::newRow("no profile: empty title blocks") << "spec.pdf" << false << QStringList{u"spec.pdf"_s} << QString()
                                                    << noProfile;
}

void TstCli::printWritesByExtension()
{
    QFETCH(QString, out);
    QFETCH(bool, profile);
    QFETCH(QStringList, written);
    QFETCH(QString, said);
    QFETCH(QString, warned);
    // A fresh folder for each row, so the file list below holds only this row's output.
    QTemporaryDir dir;
    QStringList args{u"print"_s, u"--to"_s, dir.filePath(out), u"--date"_s, u"2026-12-12"_s};
    if (profile)
        args << u"--profile"_s << QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_shtamp.xml");
    const Result r = cli(args << QStringLiteral(RANVEKO_TEST_DATA "/spec_sample.sxml"));
    QCOMPARE(r.err, warned);
    QCOMPARE(r.code, 0);
    // OUT becomes the folder in native separators, as the program prints it.
    QCOMPARE(r.out, QString(said).replace(u"OUT"_s, QDir::toNativeSeparators(dir.path())));
    // Exactly the listed files, with no temporary or extra file left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), written);
    if (out.endsWith(u".pdf")) {
        QProcess text;
        // The PDF's text is extracted by the external pdftotext tool, written to standard output
        // through "-".
        text.start(u"pdftotext"_s, {dir.filePath(out), u"-"_s});
        QVERIFY(text.waitForFinished());
        const QString shown = QString::fromUtf8(text.readAllStandardOutput());
        // An item text from the sample specification must appear on the page.
        QVERIFY2(shown.contains(u"Клапан обратный"_s), qPrintable(shown));
        QVERIFY2(shown.contains(u"12.12.2026"_s), qPrintable(shown)); // as the editor prints dates
    }
}

void TstCli::printRefusesBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // a usage error's whole line, else a part of the error
    const QString spec = QStringLiteral(RANVEKO_TEST_DATA "/spec_sample.sxml");
    const QString profiles = QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_shtamp.xml");
    QTest::newRow("unknown extension") << QStringList{u"--to"_s, u"OUT/spec.doc"_s, spec}
                                       << u"Cannot tell the format"_s;
    QTest::newRow("no extension") << QStringList{u"--to"_s, u"OUT/spec"_s, spec} << u"Cannot tell the format"_s;
    // Month 13 and day 40 make the date invalid.
    QTest::newRow("bad date") << QStringList{u"--to"_s, u"OUT/spec.pdf"_s, u"--date"_s, u"2026-13-40"_s, spec}
                              << u"Bad value '2026-13-40' for the option '--date' (a date YYYY-MM-DD)\n"_s;
    QTest::newRow("bad dpi") << QStringList{u"--to"_s, u"OUT/spec.png"_s, u"--dpi"_s, u"150dpi"_s, spec}
                             << u"Bad value '150dpi' for the option '--dpi' (a whole number from 24 to 600)\n"_s;
    QTest::newRow("extra argument") << QStringList{u"--to"_s, u"OUT/spec.pdf"_s, spec, u"more.sxml"_s}
                                    << u"Unexpected argument 'more.sxml' (one specification file only)\n"_s;
    QTest::newRow("no output") << QStringList{spec} << u"The option '--to' is required\n"_s;
    QTest::newRow("no specification") << QStringList{u"--to"_s, u"OUT/spec.pdf"_s} << u"No specification file\n"_s;
    // The specification file does not exist; the error need only name it.
    QTest::newRow("missing spec") << QStringList{u"--to"_s, u"OUT/spec.pdf"_s, u"OUT/none.sxml"_s} << u"none.sxml"_s;
    // The shipped profile file holds one profile, so index 9 is out of range.
    QTest::newRow("profile out of range, one")
        << QStringList{u"--to"_s, u"OUT/spec.pdf"_s, u"--profile"_s, profiles, u"--profile-index"_s, u"9"_s, spec}
        << u"The profile file has 1 profile, not 9"_s;
    // The path is the profile file's with "x" appended, so the error need only contain "xmlx".
    QTest::newRow("damaged spec") << QStringList{u"--to"_s, u"OUT/spec.pdf"_s, profiles + u"x"_s} << u"xmlx"_s;
    // The output folder does not exist; the error must name the file it could not write.
    QTest::newRow("folder missing") << QStringList{u"--to"_s, u"OUT/no/such/spec.pdf"_s, spec} << u"spec.pdf"_s;
}

void TstCli::printRefusesBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // OUT in each argument becomes this row's temporary folder, so a refused run can be shown to
    // write nothing there.
    for (QString &a : args)
        a.replace(u"OUT"_s, dir.path());
    const Result r = cli(QStringList{u"print"_s} + args);
    QCOMPARE(r.code, 1);
    if (message.endsWith(u'\n'))
        QCOMPARE(r.err, message);
    else
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refusal names its problem without the usage text.
    QVERIFY2(!r.err.contains(u"Usage:"_s), qPrintable(r.err));
    // The folder stays empty, hidden entries included: a refused print leaves no partial or
    // temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TstCli::helpAndBadOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("start"); // of the output, or of the error when the code is not 0
    // Every command's --help must begin with that command's usage line and exit 0.
    const QStringList commands{u"dump"_s, u"pack"_s, u"export-dxf"_s, u"print"_s, u"import"_s, u"settings"_s};
    for (const QString &c : commands)
        QTest::addRow("%s --help", qPrintable(c)) << QStringList{c, u"--help"_s} << 0
                                                 << u"Usage:\n  ranveko-cli "_s + c + u' ';
    // -h after other options still gives help and code 0, the options before it not checked.
    QTest::newRow("help after options") << QStringList{u"import"_s, u"--into"_s, u"import"_s, u"-h"_s} << 0
                                        << u"Usage:\n  ranveko-cli import "_s;
    QTest::newRow("unknown option") << QStringList{u"import"_s, u"--bogus"_s, u"a.obm"_s} << 1
                                    << u"Unknown option '--bogus'\n"_s;
    QTest::newRow("bad value") << QStringList{u"import"_s, u"--format"_s, u"xls"_s, u"a.obm"_s} << 1
                               << u"Bad value 'xls' for the option '--format' (obm, csv, xlsx, ods or spec)\n"_s;
    QTest::newRow("bad target") << QStringList{u"import"_s, u"--into"_s, u"base"_s, u"a.obm"_s} << 1
                                << u"Bad value 'base' for the option '--into' (spec or import)\n"_s;
    // --out is the last argument, so it has no value.
    QTest::newRow("no value") << QStringList{u"import"_s, u"a.obm"_s, u"--out"_s} << 1
                              << u"The option '--out' needs a value\n"_s;
    QTest::newRow("unknown option of dump") << QStringList{u"dump"_s, u"--raw"_s, u"a.sxml"_s} << 1
                                            << u"Unknown option '--raw'\n"_s;
    // 5 is below the dpi range 24 to 600, so this fails before any file is read.
    QTest::newRow("number out of range") << QStringList{u"print"_s, u"--to"_s, u"a.pdf"_s, u"--dpi"_s, u"5"_s, u"a"_s}
                                         << 1 << u"Bad value '5' for the option '--dpi' (a whole number from 24 to 600)\n"_s;
    // print with no arguments is the one usage error that prints the usage, on standard error with
    // code 1.
    QTest::newRow("print without arguments") << QStringList{u"print"_s} << 1 << u"Usage:\n  ranveko-cli print "_s;
    // An unknown command gets its one error line, then the general usage.
    QTest::newRow("unknown command") << QStringList{u"frob"_s} << 1 << u"Unknown command 'frob'\nUsage:\n"_s;
    // The version line joins the program name with the build's version macro.
    QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u"ranveko-cli " RANVEKO_VERSION "\n"_s;
}

// Help is the command's own usage; a usage error names what is wrong in one
// line, and only a command given nothing to go on prints its usage.
void TstCli::helpAndBadOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, start);
    const Result r = cli(args);
    QCOMPARE(r.code, code);
    // Success is shown on standard output, failure on standard error; the other stream must stay
    // empty.
    const QString shown = code == 0 ? r.out : r.err;
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    // Where the expected start has no usage text, the whole error must equal it, so nothing
    // follows that one line.
    if (code != 0 && !start.contains(u"Usage:"))
        QCOMPARE(shown, start); // the one line that names what is wrong
    QCOMPARE(code == 0 ? r.err : r.out, QString());
    // Help names the program once, showing one command's usage; settings is left out of this
    // count.
    if (code == 0 && args.first() != u"settings")
        QCOMPARE(shown.count(u"ranveko-cli "_s), 1); // that command's usage only
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
