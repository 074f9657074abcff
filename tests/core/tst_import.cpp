/*
 * Tests the import path: exchange files (a header, then fixed-size records each preceded by a
 * short marker) and CSV text are read into lists of ImportLine, which are then appended to
 * specification, import and base tables. Helpers encode texts as 1251, build sample records and
 * create empty tables; the fixture's exchangeFile writes the record bytes. The tests check record
 * boundaries and field lengths, the refusal messages for broken files and that a refused file
 * leaves the table untouched, mass formatting and control-character cleaning, CSV fields, line
 * ends and encodings, numbering, marks, closed import tables, specification files, round trips
 * through saved files, and the fuzz seed files.
 */
#include "ExchangeFixture.h"
#include "ExpectError.h"
#include "TestTables.h"
#include "core/data/Cp1251.h"
#include "core/data/Schemas.h"
#include "core/data/Lines.h"
#include "core/data/Table.h"
#include "core/import/CsvImport.h"
#include "core/import/ExchangeFile.h"
#include "core/import/ImportCommands.h"
#include "core/import/ImportText.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace ExchangeFixture;

namespace {

QByteArray cp(const QString &s)
{
    return Cp1251::encode(s);
}

// Sample record i has name "Радиатор i", code "K" followed by i, and mass 12.5; recordBoundaries
// uses the name to tell records apart.
Rec sample(int i)
{
    return {cp(u"Радиатор %1"_s.arg(i)), cp(u"РСВ-%1"_s.arg(i)), "K" + QByteArray::number(i), cp(u"Завод"_s),
            cp(u"шт."_s), 12.5f, cp(u"%1 шт"_s.arg(i)), cp(u"прим"_s)};
}

Table *newTable(const FieldList &fields, QObject *parent)
{
    // The table is owned by parent, so each test's local QObject frees it.
    auto *t = new Table(u"t"_s, parent);
    t->setFields(fields);
    t->createDataSet();
    return t;
}

// Appends n lines with NRec 1..n, each posted and so counted as a change.
void addVedazLines(Table &t, int n)
{
    for (int i = 1; i <= n; ++i) {
        t.append();
        t.setValue(u"NRec", i);
        t.setValue(u"Name", u"строка %1"_s.arg(i));
        t.post();
    }
}

} // namespace

using ImportLines = QList<ImportLine>;

class TstImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordBoundaries_data();
    void recordBoundaries();
    void recordFields();
    void lengthBytes_data();
    void lengthBytes();
    void malformedExchangeAddsNothing_data();
    void malformedExchangeAddsNothing();
    void massPattern_data();
    void massPattern();
    void cleanText_data();
    void cleanText();
    void exchangeIntoTargets_data();
    void exchangeIntoTargets();
    void csvLines_data();
    void csvLines();
    void csvLineEnds_data();
    void csvLineEnds();
    void csvEncoding_data();
    void csvEncoding();
    void csvIntoImportTable();
    void vedazNumbering_data();
    void vedazNumbering();
    void marksAndImport();
    void closedImportTable();
    void specificationReplacesLines();
    void badSpecificationKeepsLines();
    void readFileError();
    void controlTextsReadBack_data();
    void controlTextsReadBack();
    void fuzzSeedsRead_data();
    void fuzzSeedsRead();
};

void TstImport::recordBoundaries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    // 58 header bytes, a 3-byte marker and a 432-byte record add up to 493; every later record
    // adds 435 bytes, marker included.
    const QByteArray one = exchangeFile({sample(1)}, false); // 493 bytes
    const QByteArray three = exchangeFile({sample(1), sample(2), sample(3)});
    QByteArray otherMarkers = three; // only the length byte of a marker counts
    // Changes the second byte of the first marker and the third byte of the second, leaving each
    // marker's first byte alone.
    otherMarkers[58 + 1] = '\x02';
    otherMarkers[493 + 2] = '\x7f';
    QTest::newRow("one whole record") << one << 1;
    // A trailing marker that is whole, or cut to one or two bytes, is ignored after the last
    // record.
    QTest::newRow("one record and its marker") << one + QByteArray("\x01~\x00", 3) << 1;
    QTest::newRow("one record, its marker cut to one byte") << one + QByteArray("\x01") << 1;
    QTest::newRow("one record, its marker cut to two bytes") << one + QByteArray("\x01~") << 1;
    QTest::newRow("three records, marker after the last") << three << 3;
    QTest::newRow("three records, no marker after the last") << three.chopped(3) << 3;
    QTest::newRow("markers of other characters") << otherMarkers << 3;
}

void TstImport::recordBoundaries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    const QList<TAddSpechRec> read = ExchangeFile::parse(bytes, u"list.obm"_s);
    QCOMPARE(read.size(), records);
    // The last record's name shows that the parser stopped at the right record.
    QCOMPARE(read.last().name, u"Радиатор %1"_s.arg(records));
}

void TstImport::recordFields()
{
    const Rec r{cp(u"Радиатор стальной"_s), cp(u"РСВ 1-5"_s), "K-15", cp(u"ООО «Завод»"_s), cp(u"шт."_s), 3.14159f,
                cp(u"12 шт"_s), cp(u"у окна"_s)};
    // The values come in a different order from the Rec fields: quantity is at index 5 and the
    // mass, rounded to two decimals with the given separator, at index 6.
    const ImportLines lines = ExchangeFile::lines(exchangeFile({r}), u"list.obm"_s, u',');
    QCOMPARE(lines.size(), 1);
    const QStringList expected{u"Радиатор стальной"_s, u"РСВ 1-5"_s, u"K-15"_s, u"ООО «Завод»"_s,
                               u"шт."_s,               u"12 шт"_s,   u"3,14"_s, u"у окна"_s};
    QCOMPARE(QStringList(lines[0].values.begin(), lines[0].values.end()), expected);
}

void TstImport::lengthBytes_data()
{
    // Each field is a length byte followed by capacity bytes, so the next field starts at offset +
    // capacity + 1; for example 101 + 60 + 1 = 162.
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("title");
    QTest::newRow("name") << 0 << 100 << 0 << u"Наименование и техническая характеристика"_s;
    QTest::newRow("type") << 101 << 60 << 1 << u"Тип, марка"_s;
    QTest::newRow("code") << 162 << 50 << 2 << u"Код оборудования"_s;
    QTest::newRow("manufacturer") << 213 << 80 << 3 << u"Завод изготовитель"_s;
    QTest::newRow("unit") << 294 << 13 << 4 << u"Ед. измерения"_s;
    // Unit ends at 294 + 14 = 308, leaving four bytes before quantity at 312.
    QTest::newRow("quantity") << 312 << 30 << 5 << u"Кол-во"_s;
    QTest::newRow("note") << 343 << 50 << 7 << u"Примечания"_s;
}

// A field filled to its capacity is read whole; one more is no exchange file.
void TstImport::lengthBytes()
{
    QFETCH(int, offset);
    QFETCH(int, capacity);
    QFETCH(int, column);
    QFETCH(QString, title);
    QByteArray file = exchangeFile({Rec{}, Rec{}});
    // A blank 432-byte record in which one field holds capacity 'a's under a length byte equal to
    // capacity.
    QByteArray r(432, '\0');
    r.replace(offset, capacity + 1, char(capacity) + QByteArray(capacity, 'a'));
    // Replaces the first record, which starts after the 58-byte header and its 3-byte marker.
    file.replace(61, 432, r);
    const ImportLines lines = ExchangeFile::lines(file, u"list.obm"_s, u',');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].values[size_t(column)], QString(capacity, u'a'));

    // The second record starts 435 bytes after the first; a length byte one over capacity there
    // must be refused with a message naming record 2.
    file[61 + 435 + offset] = char(capacity + 1);
    EXPECT_ERROR([&] { ExchangeFile::lines(file, u"list.obm"_s, u','); },
                 u"Файл \"list.obm\" не является файлом обмена или повреждён: в записи 2 длина текста поля «%1» (%2) "
                 "больше вместимости поля (%3)."_s.arg(title).arg(capacity + 1).arg(capacity));
}

void TstImport::malformedExchangeAddsNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // after the common beginning; none: any
    const QByteArray one = exchangeFile({sample(1)}, false);
    const QByteArray three = exchangeFile({sample(1), sample(2), sample(3)});
    QByteArray random(100 * 1024, '\0');
    // A fixed seed gives the same 100 KiB every run; fillRange takes a count of 32-bit words, so
    // the size is divided by 4.
    QRandomGenerator(2024).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    // 493 + 234 × 435 = 102283 bytes, which fits inside the random 102400.
    const qsizetype fitting = 493 + 234 * 435; // a size that is whole records
    QByteArray noFirstMarker = three;
    noFirstMarker[58] = '\0';
    QByteArray noSecondMarker = three;
    noSecondMarker[493] = '\0';

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("header alone") << QByteArray(58, 'H') << u"в нём нет ни одной целой записи."_s;
    QTest::newRow("header and marker") << one.left(61) << u"в нём нет ни одной целой записи."_s;
    QTest::newRow("a record short by one byte") << one.left(492) << u"в нём нет ни одной целой записи."_s;
    // 493 + 3 + 431 = 927 bytes: the tail is one byte short of a whole record.
    QTest::newRow("a tail shorter than a record")
        << one + QByteArray("\x01~\x00", 3) + QByteArray(431, 'z')
        << u"его размер (927 байт) не составляет целого числа записей."_s;
    QTest::newRow("the last of three short by one byte")
        << three.chopped(4) << u"его размер (1362 байт) не составляет целого числа записей."_s;
    QTest::newRow("no marker before the first record")
        << noFirstMarker << u"метка перед записью 1 отсутствует или испорчена."_s;
    QTest::newRow("no marker between records")
        << noSecondMarker << u"метка перед записью 2 отсутствует или испорчена."_s;
    QTest::newRow("a spoiled marker after the last record")
        << three.chopped(3) + "~" << u"метка после записи 3 испорчена."_s;
    QTest::newRow("random bytes") << random << u"его размер (102400 байт) не составляет целого числа записей."_s;
    // An empty reason accepts any message that starts with the common refusal text.
    QTest::newRow("random bytes of a size that fits") << random.left(fitting) << QString();
}

// A file the reader refuses names itself and leaves the table as it was.
void TstImport::malformedExchangeAddsNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list %2.obm"_s); // arg() must not touch the name
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QObject owner;
    Table *t = newTable(Schemas::vedaz(), &owner);
    addVedazLines(*t, 2);
    t->setRecNo(1);
    QString message;
    try {
        // The read is expected to throw, so appendToVedaz is never reached.
        ImportCommands::appendToVedaz(*t, ImportCommands::readLines(ImportCommands::Format::Exchange, path));
    } catch (const RanvekoError &e) {
        message = e.message();
    }
    const QString refused = u"Файл \"%1\" не является файлом обмена или повреждён: "_s.arg(path);
    // An empty file has its own message rather than the refusal prefix.
    if (bytes.isEmpty())
        QCOMPARE(message, u"Файл обмена \"%1\" пуст."_s.arg(path));
    else if (reason.isEmpty())
        QVERIFY2(message.startsWith(refused), qPrintable(message));
    else
        QCOMPARE(message, refused + reason);
    QCOMPARE(column(*t, u"Name"), (QStringList{u"строка 1"_s, u"строка 2"_s}));
    // The two lines appended by addVedazLines are the only changes, and the current line stays at
    // 1.
    QCOMPARE(t->changeCount(), 2);
    QCOMPARE(t->recNo(), 1);
}

void TstImport::massPattern_data()
{
    QTest::addColumn<float>("mass");
    QTest::addColumn<QString>("text");
    // Rounded to two decimals, with the given separator and no trailing zeros: 12.5 gives "12,5"
    // and 1234.567 gives "1234,57".
    QTest::newRow("12.5") << 12.5f << u"12,5"_s;
    QTest::newRow("3.14159") << 3.14159f << u"3,14"_s;
    QTest::newRow("1234.567") << 1234.567f << u"1234,57"_s;
    QTest::newRow("0.004") << 0.004f << u"0"_s;
    QTest::newRow("40") << 40.0f << u"40"_s;
    QTest::newRow("0") << 0.0f << u"0"_s;
    QTest::newRow("a tie rounds up") << 0.625f << u"0,63"_s;
    QTest::newRow("just below a tie") << 0.005f << u"0"_s; // held as 0.004999…
    // 9.999 rounds to 10.00, which carries into the whole part and is written as "10".
    QTest::newRow("carry into the whole part") << 9.999f << u"10"_s;
    QTest::newRow("negative") << -2.25f << u"-2,25"_s;
    QTest::newRow("a tenth alone") << 0.1f << u"0,1"_s;
    QTest::newRow("a zero tenth") << 1.05f << u"1,05"_s; // held as 1.0499999523
    QTest::newRow("largest below 2^24") << 16777215.0f << u"16777215"_s;
    // The float nearest 3e10 is 30000001024, which is written in full.
    QTest::newRow("a whole float from 2^24") << 3.0e10f << u"30000001024"_s;
    // A negative value that rounds to zero is written "0", without a sign; NaN and infinity also
    // give "0".
    QTest::newRow("negative to zero") << -0.001f << u"0"_s;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << u"0"_s;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << u"0"_s;
}

void TstImport::massPattern()
{
    QFETCH(float, mass);
    QFETCH(QString, text);
    QCOMPARE(ImportText::massPattern(mass, u','), text);
    Rec r;
    r.massa = mass;
    // The same text must appear at index 6 when the mass goes through an exchange file.
    QCOMPARE(ExchangeFile::lines(exchangeFile({r}), u"list.obm"_s, u',').at(0).values[6], text);
}

void TstImport::cleanText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << cp(u"Кран"_s) << u"Кран"_s;
    QTest::newRow("ends at a NUL") << QByteArray("ab\0cd", 5) << u"ab"_s;
    QTest::newRow("tab becomes a blank") << QByteArray("a\tb") << u"a b"_s;
    QTest::newRow("line breaks dropped") << QByteArray("a\r\nb") << u"ab"_s;
    // Bytes below 0x20 and 0x7f are dropped, while a tab becomes a blank.
    QTest::newRow("other controls dropped") << QByteArray("\x01" "a\x1b\x7f" "b") << u"ab"_s;
    QTest::newRow("1251's control 0x98 dropped") << QByteArray("a\x98" "b") << u"ab"_s;
}

// Exchange files and CSV fields both reach the tables without control bytes.
void TstImport::cleanText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Rec r;
    r.name = bytes;
    QCOMPARE(ExchangeFile::lines(exchangeFile({r}), u"list.obm"_s, u',').at(0).values[0], text);
    // a line break ends a CSV line before any control reaches a field
    if (!bytes.contains('\n') && !bytes.contains('\r'))
        QCOMPARE(CsvImport::lines(bytes + ";", u',').at(0).values[0], text);
}

void TstImport::exchangeIntoTargets_data()
{
    QTest::addColumn<bool>("intoImport");
    QTest::newRow("specification") << false;
    QTest::newRow("import table") << true;
}

// Texts are cut to each target's widths; the import table keeps the base's.
void TstImport::exchangeIntoTargets()
{
    QFETCH(bool, intoImport);
    QObject owner;
    Table *t = newTable(intoImport ? Schemas::imp() : Schemas::vedaz(), &owner);
    // Each text fills its exchange field to capacity, so the checks below show where a target's
    // width is narrower.
    Rec r{QByteArray(100, 'n'), QByteArray(60, 't'), QByteArray(50, 'c'), QByteArray(80, 'z'), QByteArray(13, 'e'),
          12.5f, QByteArray(30, 'k'), QByteArray(50, 'p')};
    const ImportLines lines = ExchangeFile::lines(exchangeFile({r}), u"list.obm"_s, u',');
    if (intoImport)
        ImportCommands::appendToImp(*t, lines);
    else
        ImportCommands::appendToVedaz(*t, lines);
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->text(u"Name"), QString(100, u'n'));
    QCOMPARE(t->text(u"Tip"), QString(60, u't'));
    // Cod is cut from 50 to 30 characters, and EdIzm and Kolvo to 10.
    QCOMPARE(t->text(u"Cod"), QString(30, u'c'));
    QCOMPARE(t->text(u"Zavod"), QString(80, u'z'));
    QCOMPARE(t->text(u"EdIzm"), QString(10, u'e'));
    QCOMPARE(t->text(u"Kolvo"), QString(10, u'k'));
    QCOMPARE(t->text(u"MassaEd"), u"12,5"_s);
    QCOMPARE(t->text(u"Prim"), QString(50, u'p'));
    if (intoImport) {
        // The import table gets "true" in Otm, which isMarked does not count as a mark.
        QCOMPARE(t->text(u"Otm"), u"true"_s);
        QVERIFY(!Lines::isMarked(t->text(u"Otm")));
    } else {
        // The first line in an empty specification is numbered 1.
        QCOMPARE(t->value(u"NRec").toInt(), 1);
    }
}

void TstImport::csvLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    const QString longNote = QString(250, u'п');
    QTest::newRow("eight fields")
        << u"Кран;Ду15;;Завод;шт;2;12,5;прим;\n"_s
        << QStringList{u"Кран"_s, u"Ду15"_s, {}, u"Завод"_s, u"шт"_s, u"2"_s, u"12,5"_s, u"прим"_s} << QStringList();
    QTest::newRow("three fields, the last not ended")
        << u"Кран;Ду15;Завод"_s << QStringList{u"Кран"_s, u"Ду15"_s, {}, {}, {}, {}, u"0"_s, {}} << QStringList();
    QTest::newRow("fewer fields than the line before")
        << u"a;b;c;d;e;f;7;h;\nx;\n"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"7"_s, u"h"_s}
        << QStringList{u"x"_s, {}, {}, {}, {}, {}, u"0"_s, {}};
    QTest::newRow("fields past the eighth are not used")
        << u"1;2;3;4;5;6;7;8;9;10;\n"_s
        << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s} << QStringList();
    QTest::newRow("quotes are ordinary text")
        << u"\"Кран; шаровой\";x;\n"_s
        << QStringList{u"\"Кран"_s, u" шаровой\""_s, u"x"_s, {}, {}, {}, u"0"_s, {}} << QStringList();
    QTest::newRow("a line of 300 characters keeps its end")
        << u"имя;;;;;;2,5;"_s + longNote + u";"_s
        << QStringList{u"имя"_s, {}, {}, {}, {}, {}, u"2,5"_s, longNote} << QStringList();
}

void TstImport::csvLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    const ImportLines lines = CsvImport::lines(Cp1251::encode(text), u',');
    QCOMPARE(lines.size(), second.isEmpty() ? 1 : 2);
    QCOMPARE(QStringList(lines[0].values.begin(), lines[0].values.end()), first);
    if (!second.isEmpty())
        QCOMPARE(QStringList(lines[1].values.begin(), lines[1].values.end()), second);
}

void TstImport::csvLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    // An empty file gives one line with an empty name, and a blank line gives an empty line of its
    // own.
    QTest::newRow("empty file") << QByteArray() << QStringList{QString()};
    QTest::newRow("LF") << QByteArray("a;\nb;\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR LF") << QByteArray("a;\r\nb;\r\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no end after the last line") << QByteArray("a;\nb;") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("a blank line between") << QByteArray("a;\n\nb;\n") << QStringList{u"a"_s, {}, u"b"_s};
    // A lone CR also ends a line.
    QTest::newRow("CR alone") << QByteArray("a;\rb;") << QStringList{u"a"_s, u"b"_s};
}

void TstImport::csvLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QStringList got;
    for (const ImportLine &l : CsvImport::lines(bytes, u','))
        got << l.values[0];
    QCOMPARE(got, names);
}

void TstImport::csvEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    const QString text = u"Кран;Ду15;;;;;1,5;\r\nЖ;\r\n"_s;
    const QStringList both{u"Кран"_s, u"Ж"_s};
    const auto utf16 = [&text](QSysInfo::Endian order) {
        // Writes a byte-order mark, then each character as two bytes in the chosen order.
        QByteArray b = order == QSysInfo::LittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            b.append(order == QSysInfo::LittleEndian ? lo : hi).append(order == QSysInfo::LittleEndian ? hi : lo);
        }
        return b;
    };
    QTest::newRow("1251") << cp(text) << both;
    QTest::newRow("plain ASCII") << QByteArray("Tee;") << QStringList{u"Tee"_s};
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << both;
    QTest::newRow("UTF-8 without BOM") << text.toUtf8() << both;
    QTest::newRow("UTF-8 without BOM, one letter") << u"Ж;"_s.toUtf8() << QStringList{u"Ж"_s};
    QTest::newRow("UTF-16 LE") << utf16(QSysInfo::LittleEndian) << both;
    QTest::newRow("UTF-16 BE") << utf16(QSysInfo::BigEndian) << both;
    // one byte that is not UTF-8 makes the whole file 1251
    QTest::newRow("UTF-8 broken by a 1251 letter") << u"Ж"_s.toUtf8() + cp(u"ж;"_s) << QStringList{u"Р–ж"_s};
    // Three bytes that encode a surrogate are not taken as UTF-8, so they also read as three 1251
    // characters.
    QTest::newRow("an encoded surrogate is not UTF-8") << QByteArray("\xED\xA0\x80;") << QStringList{u"н\u00A0Ђ"_s};
    // With or without a BOM, a character that 1251 cannot hold is kept as "?".
    QTest::newRow("BOM, a character 1251 cannot hold") << QByteArray("\xEF\xBB\xBF") + u"Кран ✓;"_s.toUtf8()
                                                         << QStringList{u"Кран ?"_s};
    QTest::newRow("no BOM, a character 1251 cannot hold") << u"Кран ✓;"_s.toUtf8() << QStringList{u"Кран ?"_s};
}

// What the table keeps: a character 1251 cannot hold shows as "?".
void TstImport::csvEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QObject owner;
    Table *t = newTable(Schemas::imp(), &owner);
    ImportCommands::appendToImp(*t, CsvImport::lines(bytes, u','));
    QCOMPARE(column(*t, u"Name"), names);
    // Only the two-line rows are checked for Tip and the mass.
    if (names.size() == 2) {
        t->first();
        QCOMPARE(t->text(u"Tip"), u"Ду15"_s);
        QCOMPARE(t->text(u"MassaEd"), u"1,5"_s);
    }
}

void TstImport::csvIntoImportTable()
{
    QObject owner;
    Table *t = newTable(Schemas::imp(), &owner);
    const QString csv = u"a;;;;;;12,50;\nb;;;;;;12.5;\nc;;;;;;вес;\nd;;;;;;;\ne;;;;;;1e3;\n"_s;
    ImportCommands::appendToImp(*t, CsvImport::lines(cp(csv), u','));
    // "12,50" and "12.5" both become "12,5"; "вес" and an empty field become "0"; "1e3" becomes
    // "1000".
    QCOMPARE(column(*t, u"MassaEd"), (QStringList{u"12,5"_s, u"12,5"_s, u"0"_s, u"0"_s, u"1000"_s}));
    // Every appended line gets "true" in Otm.
    QCOMPARE(column(*t, u"Otm"), QStringList(5, u"true"_s));
    // the locale's separator is the one written
    QCOMPARE(CsvImport::line(u";;;;;;12,5;", u'.').values[6], u"12.5"_s);
    // a long note keeps the base's width, not 20 characters
    ImportCommands::appendToImp(*t, CsvImport::lines(cp(u"x;;;;;;;"_s + QString(120, u'п') + u";"_s), u','));
    // A 120-character note is cut to 100.
    QCOMPARE(t->text(u"Prim"), QString(100, u'п'));
}

void TstImport::vedazNumbering_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("empty specification") << 0 << 0 << QList<int>{1, 2, 3};
    QTest::newRow("ten lines, the first current") << 10 << 1 << QList<int>{2, 3, 4};
    QTest::newRow("five lines, the last current") << 5 << 5 << QList<int>{6, 7, 8};
}

// A batch is numbered on from its first number, not from the moving cursor.
void TstImport::vedazNumbering()
{
    QFETCH(int, lines);
    QFETCH(int, current);
    QFETCH(QList<int>, numbers);
    QObject owner;
    Table *t = newTable(Schemas::vedaz(), &owner);
    addVedazLines(*t, lines);
    if (current > 0)
        t->setRecNo(current);
    const QByteArray file = exchangeFile({sample(1), sample(2), sample(3)});
    QCOMPARE(ImportCommands::appendToVedaz(*t, ExchangeFile::lines(file, u"list.obm"_s, u',')), 3);
    QCOMPARE(t->recordCount(), lines + 3);
    QList<int> got;
    // The new lines are at the end, rows lines to lines + 2, whatever line was current.
    for (int row = lines; row < lines + 3; ++row)
        got << t->valueAt(row, t->field(u"NRec")).toInt();
    QCOMPARE(got, numbers);
    QCOMPARE(t->valueAt(lines + 2, t->field(u"Name")).toString(), u"Радиатор 3"_s);
    // The last appended line is left current, and each appended line adds one change.
    QCOMPARE(t->recNo(), lines + 3);
    QCOMPARE(t->changeCount(), lines + 3);
}

void TstImport::marksAndImport()
{
    QObject owner;
    Table *imp = newTable(Schemas::imp(), &owner);
    Table *base = newTable(Schemas::base(), &owner);
    ImportCommands::appendToImp(*imp, CsvImport::lines("a;ta;ca;za;ea;ka;1;pa;\nb;\nc;\n", u','));
    // The three CSV lines carry "true" in Otm, which is not a mark, so nothing is imported.
    QCOMPARE(ImportCommands::importMarked(*imp, *base), 0); // "true" is not a mark
    imp->setRecNo(2);
    imp->edit();
    imp->setValue(u"Otm", u"Y"_s);
    imp->post();
    QCOMPARE(ImportCommands::importMarked(*imp, *base), 1);
    QCOMPARE(column(*base, u"Name"), QStringList{u"b"_s});

    ImportCommands::setMarks(*imp, true);
    QCOMPARE(column(*imp, u"Otm"), QStringList(3, u"Y"_s));
    // Importing does not clear the marks, so a second run copies the same three lines again and
    // the base ends with 1 + 3 + 3 = 7.
    QCOMPARE(ImportCommands::importMarked(*imp, *base), 3);
    QCOMPARE(ImportCommands::importMarked(*imp, *base), 3);
    QCOMPARE(column(*base, u"Name"), (QStringList{u"b"_s, u"a"_s, u"b"_s, u"c"_s, u"a"_s, u"b"_s, u"c"_s}));
    base->setRecNo(2);
    QStringList copied;
    for (QStringView f : {u"Name", u"Tip", u"Cod", u"Zavod", u"EdIzm", u"Kolvo", u"MassaEd", u"Prim"})
        copied << base->text(f);
    QCOMPARE(copied, (QStringList{u"a"_s, u"ta"_s, u"ca"_s, u"za"_s, u"ea"_s, u"ka"_s, u"1"_s, u"pa"_s}));
    // Kategoria and Otm are not copied into the base.
    QVERIFY(base->value(u"Kategoria").isNull());
    QVERIFY(base->value(u"Otm").isNull());
    QCOMPARE(column(*imp, u"Otm"), QStringList(3, u"Y"_s));

    ImportCommands::setMarks(*imp, false);
    QCOMPARE(column(*imp, u"Otm"), QStringList(3, u"N"_s));
    QCOMPARE(ImportCommands::importMarked(*imp, *base), 0);
}

// A closed import table is left alone by marks and import, and its lines come
// back when a read opens it again.
void TstImport::closedImportTable()
{
    QObject owner;
    Table *imp = newTable(Schemas::imp(), &owner);
    Table *base = newTable(Schemas::base(), &owner);
    ImportCommands::appendToImp(*imp, CsvImport::lines("a;\nb;\n", u','));
    ImportCommands::setMarks(*imp, true);
    imp->close();
    // On the closed table, setMarks and importMarked change nothing and leave it closed.
    ImportCommands::setMarks(*imp, false);
    QCOMPARE(ImportCommands::importMarked(*imp, *base), 0);
    QVERIFY(!imp->isActive());
    ImportCommands::appendToImp(*imp, CsvImport::lines("c;\n", u','));
    QCOMPARE(column(*imp, u"Name"), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // Reopening keeps the earlier lines and their "Y" marks, while the new line has "true".
    QCOMPARE(column(*imp, u"Otm"), (QStringList{u"Y"_s, u"Y"_s, u"true"_s}));
}

void TstImport::specificationReplacesLines()
{
    QTemporaryDir dir;
    QObject owner;
    Table *spec = newTable(Schemas::vedaz(), &owner);
    addVedazLines(*spec, 3);
    spec->setRecNo(2);
    spec->edit();
    spec->setValue(u"Prim", QString(100, u'п'));
    spec->setValue(u"Zavod", QString(100, u'з'));
    spec->post();
    const QString path = dir.filePath(u"spec.sxml"_s);
    // The merged file is read into before, so the test can later show that work on the import
    // table does not write back to it.
    spec->saveMerged(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    Table *imp = newTable(Schemas::imp(), &owner);
    ImportCommands::appendToImp(*imp, CsvImport::lines("old;\n", u','));
    imp->close();
    // Reading replaces the "old" line with the file's three lines and opens the closed table.
    ImportCommands::readSpecification(*imp, path);
    QVERIFY(imp->isActive());
    QCOMPARE(column(*imp, u"Name"), (QStringList{u"строка 1"_s, u"строка 2"_s, u"строка 3"_s}));
    // Lines read from a specification have an empty Otm.
    QCOMPARE(column(*imp, u"Otm"), QStringList(3, QString()));
    imp->setRecNo(2);
    // The 100-character Prim and Zavod texts are kept whole.
    QCOMPARE(imp->text(u"Prim"), QString(100, u'п'));
    QCOMPARE(imp->text(u"Zavod"), QString(100, u'з'));
    ImportCommands::setMarks(*imp, true);
    imp->close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Marking and closing the import table leave the specification file byte for byte as it was.
    QCOMPARE(f.readAll(), before);
}

void TstImport::badSpecificationKeepsLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.sxml"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a packet");
    f.close();
    QObject owner;
    Table *imp = newTable(Schemas::imp(), &owner);
    ImportCommands::appendToImp(*imp, CsvImport::lines("old;\n", u','));
    imp->close();
    bool threw = false;
    try {
        // The unreadable file must throw and leave the table closed.
        ImportCommands::readSpecification(*imp, path);
    } catch (const RanvekoError &) {
        threw = true;
    }
    QVERIFY(threw);
    QVERIFY(!imp->isActive());
    // Appending nothing reopens the table and shows that the "old" line was kept.
    ImportCommands::appendToImp(*imp, {});
    QCOMPARE(column(*imp, u"Name"), QStringList{u"old"_s});
}

void TstImport::readFileError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing.obm"_s);
    EXPECT_ERROR([&] { ImportCommands::readFile(path); },
                 u"Cannot open file \"%1\". No such file or directory"_s.arg(path));
    // formatForName goes by extension, with no regard to letter case.
    QCOMPARE(ImportCommands::formatForName(u"a.OBM"_s), ImportCommands::Format::Exchange);
    QCOMPARE(ImportCommands::formatForName(u"a.csv"_s), ImportCommands::Format::Csv);
    QCOMPARE(ImportCommands::formatForName(u"a.sxml"_s), ImportCommands::Format::Specification);
}

void TstImport::controlTextsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("suffix");
    // Contains a NUL, low controls, 0x7f, 0x98, a tab and a CR LF pair.
    const QString controls = u"a"_s + QChar(0) + u"b\x01c\x1f\x7f\x98\td\r\ne"_s;
    QTest::newRow("XML") << controls << u".xml"_s;
    QTest::newRow("binary") << controls << u".sxml"_s;
}

// Whatever a table holds, a file written from it reads back.
void TstImport::controlTextsReadBack()
{
    QFETCH(QString, text);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"controls"_s + suffix);
    QObject owner;
    Table *t = newTable(Schemas::vedaz(), &owner);
    t->append();
    t->setValue(u"Name", text);
    t->post();
    // The file's form is chosen from its name, ".xml" or ".sxml".
    t->saveToFile(path, Table::formForName(path), true);
    Table *back = newTable(Schemas::vedaz(), &owner);
    back->close();
    back->loadFromFile(path);
    back->open();
    QCOMPARE(back->recordCount(), 1);
    // Compared with what the written table holds, not with the raw text, since the table may
    // already have changed it.
    QCOMPARE(back->text(u"Name"), t->text(u"Name"));
}

void TstImport::fuzzSeedsRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("refusal"); // after the file's name
    const QStringList csv{u"Клапан обратный д.160"_s, u"Решётка 200х200"_s};
    QTest::newRow("exchange file") << u"exchange/two_records.obm"_s
                                   << QStringList{u"Клапан обратный д.160"_s, u"Радиатор стальной 500х1000"_s}
                                   << QString();
    QTest::newRow("exchange file, a name too long")
        << u"exchange/length_over_capacity.obm"_s << QStringList()
        << u"не является файлом обмена или повреждён: в записи 2 длина текста поля «Наименование и техническая "
           "характеристика» (101) больше вместимости поля (100)."_s;
    QTest::newRow("CSV in 1251") << u"csv_import/two_lines.csv"_s << csv << QString();
    QTest::newRow("CSV in UTF-8 with BOM") << u"csv_import/utf8_bom.csv"_s << QStringList{u"Труба"_s} << QString();
    QTest::newRow("CSV in UTF-8 without BOM") << u"csv_import/utf8_no_bom.csv"_s << csv << QString();
    QTest::newRow("CSV in UTF-16 LE") << u"csv_import/utf16le_bom.csv"_s << csv << QString();
    QTest::newRow("CSV in UTF-16 BE") << u"csv_import/utf16be_bom.csv"_s << csv << QString();
}

// The fuzz targets' seeds are files as users have them: each reads as its
// name says.
void TstImport::fuzzSeedsRead()
{
    QFETCH(QString, file);
    QFETCH(QStringList, names);
    QFETCH(QString, refusal);
    // RANVEKO_TEST_DATA is a path set at build time; the seeds are under its fuzz folder.
    const QString path = QStringLiteral(RANVEKO_TEST_DATA "/fuzz/") + file;
    const auto format = ImportCommands::formatForName(path);
    if (!refusal.isEmpty()) {
        // Refusals are compared after the quoted path, which is built from the full path used
        // here.
        EXPECT_ERROR([&] { ImportCommands::readLines(format, path); },
                     u"Файл \"%1\" "_s.arg(path) + refusal);
        return;
    }
    QStringList got;
    for (const ImportLine &l : ImportCommands::readLines(format, path))
        got << l.values[0];
    QCOMPARE(got, names);
}

QTEST_GUILESS_MAIN(TstImport)
#include "tst_import.moc"
