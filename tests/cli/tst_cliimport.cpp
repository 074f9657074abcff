#include "ExchangeFixture.h"
#include "RunCli.h"
#include "data/Cp1251.h"
#include "data/Schemas.h"
#include "data/Table.h"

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

private:
    using Result = CliResult;
    // Under a Russian locale, so masses are written with a comma.
    Result cli(const QStringList &args)
    {
        return runCli(m_dir.filePath(u"config"_s), QStringList{u"import"_s} + args, {{u"LC_ALL"_s, u"ru_RU.UTF-8"_s}});
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return f.fileName();
    }
    QString obm()
    {
        return write(u"list.obm"_s, ExchangeFixture::exchangeFile({{Cp1251::encode(u"Кран"_s), "15", {}, {}, {}, 12.5f, "2", {}},
                                                                   {"Tee", {}, {}, {}, {}, 1234.567f, {}, {}}}));
    }
    QString csv() { return write(u"list.csv"_s, Cp1251::encode(u"Вентиль;;;;;;0.5;прим;\n"_s)); }
    QTemporaryDir m_dir;
};

void TstCliImport::printsLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    const QString vedazHeader = u"NRec;Name;Tip;Cod;Zavod;EdIzm;Kolvo;MassaEd;Prim\n"_s;
    const QString impHeader = u"Name;Tip;Cod;Zavod;EdIzm;Kolvo;MassaEd;Prim;Otm\n"_s;
    QTest::newRow("exchange into a specification")
        << QStringList{u"list.obm"_s} << vedazHeader + u"1;Кран;15;;;;2;12,5;\n2;Tee;;;;;;1234,57;\n"_s;
    QTest::newRow("exchange then CSV, numbered on")
        << QStringList{u"list.obm"_s, u"list.csv"_s}
        << vedazHeader + u"1;Кран;15;;;;2;12,5;\n2;Tee;;;;;;1234,57;\n3;Вентиль;;;;;;0,5;прим\n"_s;
    QTest::newRow("into the import table")
        << QStringList{u"--into"_s, u"import"_s, u"list.csv"_s, u"list.obm"_s}
        << impHeader + u"Вентиль;;;;;;0,5;прим;true\nКран;15;;;;2;12,5;;true\nTee;;;;;;1234,57;;true\n"_s;
    QTest::newRow("format given, not the extension")
        << QStringList{u"--format"_s, u"csv"_s, u"--into"_s, u"import"_s, u"list.obm"_s}
        << impHeader + u";;;;;;0;;true\n"_s; // no ";" in it: one empty line
}

void TstCliImport::printsLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    obm();
    csv();
    for (QString &a : args) {
        if (a.contains(u'.'))
            a = m_dir.filePath(a);
    }
    const Result r = cli(args);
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
    spec.saveMerged(in);
    const QString out = m_dir.filePath(u"out.sxml"_s);
    const Result r = cli({u"--into"_s, u"import"_s, u"--out"_s, out, in, obm()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.isEmpty());
    Table back(u"back"_s);
    back.setFields(Schemas::vedaz());
    back.loadFromFile(out);
    back.open();
    QCOMPARE(back.recordCount(), 3);
    QCOMPARE(back.changeCount(), 0);
    QCOMPARE(back.text(u"Name"), u"из спецификации"_s);
    QVERIFY(back.value(u"NRec").isNull());
    back.last();
    QCOMPARE(back.text(u"MassaEd"), u"1234,57"_s);
}

void TstCliImport::badFileWritesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << QStringList{u"list.obm"_s, u"missing.csv"_s}
                                  << u"Cannot open file \"%1\". No such file or directory"_s;
    QTest::newRow("not a specification") << QStringList{u"--into"_s, u"import"_s, u"list.csv"_s, u"bad.sxml"_s}
                                         << QString();
    QTest::newRow("a specification into a specification") << QStringList{u"bad.sxml"_s} << QString();
}

void TstCliImport::badFileWritesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    obm();
    csv();
    write(u"bad.sxml"_s, "<DATAPACKET");
    const QString out = write(u"old.sxml"_s, "old");
    for (QString &a : args) {
        if (a.contains(u'.'))
            a = m_dir.filePath(a);
    }
    const Result r = cli(QStringList{u"--out"_s, out} + args);
    QCOMPARE(r.code, 1);
    QVERIFY(!r.err.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(r.err, error.arg(m_dir.filePath(u"missing.csv"_s)) + u'\n');
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TstCliImport)
#include "tst_cliimport.moc"
