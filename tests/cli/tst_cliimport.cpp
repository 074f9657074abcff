/*
 * Runs the import command on exchange, CSV, spreadsheet and specification files and checks what it
 * prints or writes. cli() puts "import" before the arguments and sets LC_ALL, so tests can show
 * that number formatting does not follow the shell's locale. Each test writes its fixture files
 * into m_dir through write(), obm() and csv() before turning the file names in its arguments into
 * paths there.
 */
#include "ExchangeFixture.h"
#include "RunCli.h"
#include "core/data/Cp1251.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstCliImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsLines_data();
    void printsLines();
    void writesASpecification();
    void badFileWritesNothing_data();
    void badFileWritesNothing();
    void spreadsheets_data();
    void spreadsheets();

private:
    using Result = CliResult;
    Result cli(const QStringList &args, const QString &locale = u"ru_RU.UTF-8"_s)
    {
        // LC_ALL overrides every locale category in the child; the default is ru_RU.UTF-8.
        return runCli(m_dir.filePath(u"config"_s), QStringList{u"import"_s} + args, {{u"LC_ALL"_s, locale}});
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        // A short write counts as failure too; qFatal stops the run, as every check would read a
        // wrong fixture.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return f.fileName();
    }
    QString obm()
    {
        // Two records: a cp1251 name with marka "15", mass 12.5 and quantity "2", then "Tee" with
        // only a mass of 1234.567.
        return write(u"list.obm"_s, ExchangeFixture::exchangeFile({{Cp1251::encode(u"Кран"_s), "15", {}, {}, {}, 12.5f, "2", {}},
                                                                   {"Tee", {}, {}, {}, {}, 1234.567f, {}, {}}}));
    }
    // One cp1251 CSV line with a decimal point in the mass and a trailing ';'.
    QString csv() { return write(u"list.csv"_s, Cp1251::encode(u"Вентиль;;;;;;0.5;прим;\n"_s)); }
    QTemporaryDir m_dir;
};

void TstCliImport::printsLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QString vedazHeader = u"NRec;Name;Tip;Cod;Zavod;EdIzm;Kolvo;MassaEd;Prim\n"_s;
    const QString impHeader = u"Name;Tip;Cod;Zavod;EdIzm;Kolvo;MassaEd;Prim;Otm\n"_s;
    const QString ru = u"ru_RU.UTF-8"_s;
    QTest::newRow("exchange into a specification")
        << QStringList{u"list.obm"_s} << ru << vedazHeader + u"1;Кран;15;;;;2;12,5;\n2;Tee;;;;;;1234,57;\n"_s;
    QTest::newRow("exchange then CSV, numbered on")
        << QStringList{u"list.obm"_s, u"list.csv"_s} << ru
        << vedazHeader + u"1;Кран;15;;;;2;12,5;\n2;Tee;;;;;;1234,57;\n3;Вентиль;;;;;;0,5;прим\n"_s;
    QTest::newRow("into the import table")
        << QStringList{u"--into"_s, u"import"_s, u"list.csv"_s, u"list.obm"_s} << ru
        << impHeader + u"Вентиль;;;;;;0,5;прим;true\nКран;15;;;;2;12,5;;true\nTee;;;;;;1234,57;;true\n"_s;
    QTest::newRow("format given, not the extension")
        << QStringList{u"--format"_s, u"csv"_s, u"--into"_s, u"import"_s, u"list.obm"_s} << ru
        << impHeader + u";;;;;;0;;true\n"_s; // no ";" in it: one empty line
    // the editor's decimal comma whatever the shell's locale
    for (const QString &locale : {u"C"_s, u"en_US.UTF-8"_s})
        QTest::addRow("exchange then CSV under %s", qPrintable(locale))
            << QStringList{u"list.obm"_s, u"list.csv"_s} << locale
            << vedazHeader + u"1;Кран;15;;;;2;12,5;\n2;Tee;;;;;;1234,57;\n3;Вентиль;;;;;;0,5;прим\n"_s;
    // A UTF-8 CSV with no byte-order mark, under the C locale, still reads its Cyrillic text.
    QTest::newRow("UTF-8 CSV without BOM") << QStringList{u"utf8.csv"_s} << u"C"_s
                                          << vedazHeader + u"1;Вентиль;;;;;;0,5;прим\n"_s;
}

void TstCliImport::printsLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    obm();
    csv();
    write(u"utf8.csv"_s, u"Вентиль;;;;;;0.5;прим;\n"_s.toUtf8());
    // Arguments with a dot are file names and become paths in m_dir; options and targets such as
    // "import" have none.
    for (QString &a : args) {
        if (a.contains(u'.'))
            a = m_dir.filePath(a);
    }
    const Result r = cli(args, locale);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);
}

// A specification read into the import table leaves as a specification file
// the editor opens.
void TstCliImport::writesASpecification()
{
    Table spec(u"spec"_s);
    spec.setFields(Schemas::vedaz());
    spec.createDataSet();
    spec.append();
    spec.setValue(u"NRec", 7);
    spec.setValue(u"Name", u"из спецификации"_s);
    spec.post();
    const QString in = m_dir.filePath(u"in.sxml"_s);
    // A specification line with NRec 7, saved as the import's first input.
    spec.saveMerged(in);
    const QString out = m_dir.filePath(u"out.sxml"_s);
    // With --out nothing is printed; the import table gets the specification's line, then the
    // exchange file's two.
    const Result r = cli({u"--into"_s, u"import"_s, u"--out"_s, out, in, obm()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    Table back(u"back"_s);
    back.setFields(Schemas::vedaz());
    back.loadFromFile(out);
    back.open();
    // 3 lines: 1 from the specification and 2 exchange records; changeCount 0 shows the file was
    // written with no pending changes.
    QCOMPARE(back.recordCount(), 3);
    QCOMPARE(back.changeCount(), 0);
    QCOMPARE(back.text(u"Name"), u"из спецификации"_s);
    // The NRec of 7 does not pass through the import table: it comes back null.
    QVERIFY(back.value(u"NRec").isNull());
    back.last();
    // The last record is the second exchange record, its mass with a decimal comma.
    QCOMPARE(back.text(u"MassaEd"), u"1234,57"_s);
}

void TstCliImport::badFileWritesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error"); // DIR for the folder of the files
    // DIR stands for the fixture folder, %1 for the file name.
    const QString notExchange = u"Файл \"DIR/%1\" не является файлом обмена или повреждён: "_s;
    QTest::newRow("missing file") << QStringList{u"list.obm"_s, u"missing.csv"_s}
                                  << u"Cannot open file \"DIR/missing.csv\". No such file or directory"_s;
    // Rows with an empty error only check that some error is printed.
    QTest::newRow("not a specification") << QStringList{u"--into"_s, u"import"_s, u"list.csv"_s, u"bad.sxml"_s}
                                         << QString();
    QTest::newRow("a specification into a specification") << QStringList{u"bad.sxml"_s} << QString();
    QTest::newRow("empty exchange file") << QStringList{u"list.obm"_s, u"empty.obm"_s}
                                         << u"Файл обмена \"DIR/empty.obm\" пуст."_s;
    QTest::newRow("truncated exchange file")
        << QStringList{u"list.csv"_s, u"cut.obm"_s}
        << notExchange.arg(u"cut.obm"_s) + u"его размер (927 байт) не составляет целого числа записей."_s;
    QTest::newRow("random bytes into the import table")
        << QStringList{u"--into"_s, u"import"_s, u"list.obm"_s, u"random.obm"_s}
        << notExchange.arg(u"random.obm"_s) + u"его размер (102400 байт) не составляет целого числа записей."_s;
}

// A refused file fails the whole run: nothing is printed and an older output
// file stays as it was.
void TstCliImport::badFileWritesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    csv();
    write(u"bad.sxml"_s, "<DATAPACKET");
    write(u"empty.obm"_s, {});
    QFile full(obm());
    QVERIFY(full.open(QIODevice::ReadOnly));
    write(u"cut.obm"_s, full.readAll().left(927)); // the last record short by four bytes
    QByteArray random(100 * 1024, '\0');
    // The fixed seed 7 gives the same bytes each run: 102400 / 4 random 32-bit words.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    write(u"random.obm"_s, random);
    // An existing output file whose text "old" must survive every refused run.
    const QString out = write(u"old.sxml"_s, "old");
    for (QString &a : args) {
        if (a.contains(u'.'))
            a = m_dir.filePath(a);
    }
    // Each case runs twice, writing to --out and printing; both must fail with code 1 and print
    // nothing on standard output.
    for (const bool toFile : {true, false}) {
        const Result r = cli(toFile ? QStringList{u"--out"_s, out} + args : args);
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(r.err, QString(error).replace(u"DIR"_s, m_dir.path()) + u'\n');
        QCOMPARE(r.out, QString());
    }
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Two refused runs later the old output file is unchanged.
    QCOMPARE(f.readAll(), QByteArray("old"));
}

void TstCliImport::spreadsheets_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("sameAs"); // the arguments whose output it matches
    const QString xlsx = QStringLiteral(RANVEKO_TEST_DATA "/sheets/list.xlsx");
    const QString ods = QStringLiteral(RANVEKO_TEST_DATA "/sheets/list.ods");
    const QString csv = QStringLiteral(RANVEKO_TEST_DATA "/sheets/list.csv");
    for (const QString &into : {u"spec"_s, u"import"_s}) {
        const QStringList target{u"--into"_s, into};
        // Each spreadsheet must print what the CSV of the same list prints, into either target.
        QTest::addRow("xlsx into %s", qPrintable(into)) << target + QStringList{xlsx} << target + QStringList{csv};
        QTest::addRow("ods into %s", qPrintable(into)) << target + QStringList{ods} << target + QStringList{csv};
    }
    const QString copy = m_dir.filePath(u"list.table"_s);
    // QFile::copy does not overwrite an existing file, so any copy left from an earlier run is
    // removed first.
    QFile::remove(copy);
    QFile::copy(ods, copy);
    // The copy's ".table" extension names no format, so only --format ods tells the program how to
    // read it.
    QTest::newRow("format given, not the extension")
        << QStringList{u"--format"_s, u"ods"_s, copy} << QStringList{csv};
    QTest::newRow("a sheet by name, after the CSV")
        << QStringList{u"--sheet"_s, u"Запас"_s, csv, xlsx} << QStringList{csv, m_dir.filePath(u"stock.csv"_s)};
}

// A list saved by LibreOffice Calc, its columns under a header row in
// another order, prints as its CSV does, in either locale.
void TstCliImport::spreadsheets()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, sameAs);
    write(u"stock.csv"_s, u"Заглушка д.100;ЗГ-100;;Вентзавод;шт.;4;0,1;запас;\n"_s.toUtf8());
    for (const QString &locale : {u"ru_RU.UTF-8"_s, u"C"_s}) {
        const Result r = cli(args, locale);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // The expected output comes from running the sameAs arguments under the same locale.
        const Result expected = cli(sameAs, locale);
        QCOMPARE(expected.code, 0);
        QCOMPARE(r.out, expected.out);
    }
    // Rows that already pick a sheet skip the missing-sheet check.
    if (args.contains(u"--sheet"_s))
        return;
    // A sheet name the file lacks fails with code 1; the error names the last argument, the
    // spreadsheet, and goes on to list the sheets it has.
    const Result missing = cli(QStringList{u"--sheet"_s, u"Нет"_s} + args);
    QCOMPARE(missing.code, 1);
    QCOMPARE(missing.out, QString());
    QVERIFY2(missing.err.startsWith(u"Файл \"%1\" не импортирован: в нём нет листа «Нет»; в нём листы "_s.arg(
                 args.last())),
             qPrintable(missing.err));
}

QTEST_GUILESS_MAIN(TstCliImport)
#include "tst_cliimport.moc"
