/*
 * Checks DXF output at two levels: TdxfFile records written directly, and whole specification
 * sheets built by TSpecification::layout or by DxfExport::fill from Table rows. Most checks read
 * the written lines back through entities(), which pairs group codes with values and keeps only
 * what lies in the ENTITIES section. They then count entity types or pick fields by group code,
 * while textOf and texts strip the MTEXT formatting prefix so cell texts compare as plain strings.
 * The golden tests compare whole byte streams against files under RANVEKO_TEST_DATA, and rewrite
 * those files instead when RANVEKO_UPDATE_GOLDEN is set.
 */
#include "core/data/Cp1251.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/dxf/DxfExport.h"
#include "core/dxf/uDXF.h"
#include "core/dxf/uSpecificationDefs.h"
#include "core/common/Error.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One entity read back: its type from the group 0 value and every later code/value pair up to the
// next group 0. operator[] gives an empty string for a code the entity lacks, so checks can
// compare absent fields without testing for them first.
struct Entity
{
    QString type;
    QMultiMap<QString, QString> values; // group code (trimmed) -> value
    QString operator[](const QString &code) const { return values.value(code); }
};

// Reads written lines back as group-code/value pairs and collects the
// entities of the ENTITIES section.
QList<Entity> entities(const QStringList &lines)
{
    QList<Entity> out;
    bool inEntities = false;
    // Lines come in code/value pairs, and stepping by two with i + 1 < size drops a trailing
    // unpaired line. Codes are trimmed because the writer pads some of them, as " 5" and "  9"
    // show, while values are kept exactly as written.
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QString code = lines[i].trimmed(), value = lines[i + 1];
        // ENTITIES switches collection on and the next ENDSEC switches it off, so HEADER and other
        // sections never yield entities. Inside, a group 0 opens a new entity and any other code
        // attaches to the latest one; codes before the first entity are ignored.
        if (code == u"2" && value == u"ENTITIES")
            inEntities = true;
        else if (code == u"0" && value == u"ENDSEC")
            inEntities = false;
        else if (inEntities && code == u"0")
            out.append({value, {}});
        else if (inEntities && !out.isEmpty())
            out.last().values.insert(code, value);
    }
    return out;
}

int count(const QList<Entity> &es, const QString &type)
{
    return int(std::count_if(es.begin(), es.end(), [&](const Entity &e) { return e.type == type; }));
}

// The content of an MTEXT value without the font switch and the closing
// brace; empty for other entities.
QString textOf(const Entity &e)
{
    // A value such as "{\fArial|b0|i0|c204|p34;1}" yields "1": everything after the first
    // semicolon, which ends the font switch, minus the final brace. A value not ending in '}',
    // including the missing group 1 of a LINE, gives an empty string.
    const QString v = e[u"1"_s];
    if (!v.endsWith(u'}'))
        return {};
    return v.mid(v.indexOf(u';') + 1).chopped(1);
}

QStringList texts(const QList<Entity> &es)
{
    QStringList out;
    for (const Entity &e : es) {
        if (e.type == u"MTEXT")
            out << textOf(e);
    }
    return out;
}

// Lays out a specification of the given paper size with positions numbered from 1 and all given
// the same name, then parses it. The entity totals in sheets() therefore depend only on the format
// and the position count.
QList<Entity> layout(TPaperSize format, int positions, const QString &name = u"x"_s)
{
    TSpecification s;
    s.PaperSize = format;
    s.FontName = u"Arial"_s;
    s.FontVedazSize = 2.5;
    for (int i = 0; i < positions; ++i) {
        TPosition p;
        p.Number = QString::number(i + 1);
        p.Name = name;
        s.AddPosition(p);
    }
    return entities(s.layout().lines());
}

} // namespace

class TstDxf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDrawingIsTheGoldenFile();
    void textRecord_data();
    void textRecord();
    void lineRecordAndHandles();
    void numbersIgnoreTheLocale();
    void failedWriteKeepsEverything();
    void controlCharactersInTexts_data();
    void controlCharactersInTexts();
    void sheets_data();
    void sheets();
    void firstPositionPlacement();
    void portraitHidesThreeColumns();
    void nameSplitting_data();
    void nameSplitting();
    void diameterSign_data();
    void diameterSign();
    void exportWalksTheShownLines();
    void multiLineCellsGiveRows_data();
    void multiLineCellsGiveRows();
    void drawableTextHeights_data();
    void drawableTextHeights();
    void goldenDrawings_data();
    void goldenDrawings();
};

// The empty TdxfFile must match empty.dxf byte for byte. The later checks find header variables by
// name, with each value two lines below its name, after its group code line; $ACADVER's value is
// followed by a padded group 9 and then $DWGCODEPAGE.
void TstDxf::emptyDrawingIsTheGoldenFile()
{
    TdxfFile f;
    QFile golden(QStringLiteral(RANVEKO_TEST_DATA "/dxf/empty.dxf"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QCOMPARE(f.bytes(), golden.readAll());
    const QStringList lines = f.lines();
    QCOMPARE(lines.at(lines.indexOf(u"$HANDSEED"_s) + 2), u"27"_s);
    QCOMPARE(lines.at(lines.indexOf(u"$ACADVER"_s) + 3), u"  9"_s);
    QCOMPARE(lines.at(lines.indexOf(u"$ACADVER"_s) + 4), u"$DWGCODEPAGE"_s);
    QCOMPARE(lines.at(lines.indexOf(u"$DWGCODEPAGE"_s) + 2), u"ANSI_1251"_s);
    QCOMPARE(lines.last(), u"EOF"_s);
}

void TstDxf::textRecord_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("code71");
    // x is the insertion x expected for text added at x 20 in a box 12 wide (group 41). Centred
    // alignment moves it to the middle of the box, 20 + 12 / 2 = 26, while middle-left keeps 20.
    // code71 is the attachment written: 5 for middle centre, 4 for middle left.
    QTest::newRow("centred") << int(taMiddleCenter) << false << "26" << "5";
    QTest::newRow("left") << int(taMiddleLeft) << false << "20" << "4";
    QTest::newRow("vertical, centred") << int(taMiddleCenter) << true << "26" << "5";
}

void TstDxf::textRecord()
{
    QFETCH(int, align);
    QFETCH(bool, vertical);
    TdxfFile f;
    f.setAlign(TdxfTextALign(align));
    f.setFontName(u"Arial"_s);
    f.setSpacing(tsExact);
    f.AddText({20, 100, 0}, u"1"_s, 8, 12, vertical, 2.5);
    const QStringList lines = f.lines();
    const qsizetype at = lines.indexOf(u"MTEXT"_s);
    // The record as written, where the blanks at indices 10 and 20 are the values after group 10
    // and group 71 and are filled from the row's data. Handle 25 is the first one given to an
    // entity in an otherwise empty file.
    QStringList expected = {u"MTEXT"_s, u" 5"_s, u"25"_s, u"100"_s, u"AcDbEntity"_s, u"8"_s, u"SPEC"_s, u"100"_s,
                            u"AcDbMText"_s, u"10"_s, QString(), u"20"_s, u"100"_s, u"30"_s, u"0"_s, u"40"_s, u"2.5"_s,
                            u"41"_s, u"12"_s, u"71"_s, QString(), u"72"_s, u"1"_s, u"1"_s,
                            u"{\\fArial|b0|i0|c204|p34;1}"_s};
    QFETCH(QString, x);
    QFETCH(QString, code71);
    expected[10] = x;
    expected[20] = code71;
    // A vertical text adds rotation group 50 of 90 before the spacing groups. tsExact writes
    // spacing style 2 with factor 1.0, and because the text is the only entity, ENDSEC follows at
    // once.
    if (vertical)
        expected << u"50"_s << u"90"_s;
    expected << u"73"_s << u"2"_s << u"44"_s << u"1.0"_s << u"0"_s << u"ENDSEC"_s;
    QCOMPARE(lines.mid(at, expected.size()), expected);
    // $HANDSEED grows from 27 in the empty file to 28 once one entity is added.
    QCOMPARE(lines.at(lines.indexOf(u"$HANDSEED"_s) + 2), u"28"_s);
}

void TstDxf::lineRecordAndHandles()
{
    // Adds a line, then a text before any bold or alignment is set, then 24 more lines, then a
    // bold middle-left text: 27 entities in all.
    TdxfFile f;
    f.AddLine({20, -205, 0}, {292, -205, 0});
    f.setFontName(u"Arial"_s);
    f.AddText({0, 0, 0}, u"Ду\\P%%C15 {x}"_s, 5, 10, false, 1.8);
    f.setBold(true);
    f.setAlign(taMiddleLeft);
    for (int i = 0; i < 24; ++i)
        f.AddLine({}, {1, 1, 0});
    f.AddText({0, 0, 0}, u"b"_s, 5, 10, false, 3);
    const QList<Entity> es = entities(f.lines());
    QCOMPARE(es.size(), 27);
    const Entity &l = es[0];
    QCOMPARE(l.type, u"LINE"_s);
    QCOMPARE(QStringList({l[u"10"_s], l[u"20"_s], l[u"30"_s], l[u"11"_s], l[u"21"_s], l[u"31"_s]}),
             QStringList({u"20"_s, u"-205"_s, u"0"_s, u"292"_s, u"-205"_s, u"0"_s}));
    // The font set before adding goes into the switch. The backslash, %%C and braces of the text
    // pass through unchanged.
    QCOMPARE(es[1][u"1"_s], u"{\\f|b0|i0|c204|p34;Ду\\P%%C15 {x}}"_s.replace(u"\\f|"_s, u"\\fArial|"_s));
    QCOMPARE(es[1][u"71"_s], u"1"_s); // the attributes when it was added
    // Handles are hexadecimal and consecutive from 25 in the order entities are added, so the
    // entity at index 25 gets 0x25 + 25 = 0x3E.
    QCOMPARE(es[25][u"5"_s], u"3E"_s);
    // setBold and setAlign reach only texts added after them: this text gets b1 and attachment 4,
    // while es[1] kept b0 and 1.
    QCOMPARE(es[26][u"1"_s], u"{\\fArial|b1|i0|c204|p34;b}"_s);
    QCOMPARE(es[26][u"71"_s], u"4"_s);
    QCOMPARE(es[26][u"40"_s], u"3"_s);
    // Heights are written in short form: height 3 appears as "3" above and 1.8 as "1.8", and
    // general numbers keep their sign and one fractional digit.
    QCOMPARE(TdxfFile::formatHeight(1.8), u"1.8"_s);
    QCOMPARE(TdxfFile::formatGeneral(182.5), u"182.5"_s);
    QCOMPARE(TdxfFile::formatGeneral(-27.5), u"-27.5"_s);
}

void TstDxf::numbersIgnoreTheLocale()
{
    // Switches both Qt's default locale and the C library's numeric locale to Russian, which uses
    // a decimal comma, before writing. Both are restored before the checks, so a failing QVERIFY
    // cannot leave them changed for later tests. If setlocale returns null, the C locale was never
    // changed and is left alone.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const char *c = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    TdxfFile f;
    f.setViewWidth(297);
    f.setViewHeight(210);
    const QStringList lines = f.lines();
    QLocale::setDefault(before);
    if (c)
        std::setlocale(LC_NUMERIC, "C");
    // Fractional view values must still be written with a point.
    QVERIFY(lines.contains(u"148.5"_s));
    QVERIFY(lines.contains(u"1.70707070707071"_s));
}

void TstDxf::failedWriteKeepsEverything()
{
    QTemporaryDir dir;
    TdxfFile f;
    f.AddLine({}, {1, 1, 0});
    const QString path = dir.filePath(u"a.dxf"_s);
    // This first successful write produces the file that the failed write must leave untouched.
    f.Write(path);
    const QByteArray before = f.bytes();
    f.AddLine({}, {2, 2, 0});
    // Writing into a folder that does not exist must throw RanvekoError with a "Cannot create
    // file" message. Afterwards the object still holds both lines, and the earlier file still has
    // the bytes of the first write.
    try {
        f.Write(dir.filePath(u"missing/a.dxf"_s));
        QFAIL("wrote into a missing folder");
    } catch (const RanvekoError &e) {
        QVERIFY(e.message().startsWith(u"Cannot create file"_s));
    }
    QCOMPARE(f.content().size(), 2);
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
}

void TstDxf::controlCharactersInTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    // CR LF counts as one break, while LF followed by CR gives two. A tab, any other code below
    // 0x20 and NUL each become one blank.
    QTest::newRow("LF") << u"Кран\nшаровой"_s << u"Кран\\Pшаровой"_s;
    QTest::newRow("CR LF") << u"Кран\r\nшаровой"_s << u"Кран\\Pшаровой"_s;
    QTest::newRow("CR") << u"Кран\rшаровой"_s << u"Кран\\Pшаровой"_s;
    QTest::newRow("LF CR: two breaks") << u"а\n\rб"_s << u"а\\P\\Pб"_s;
    QTest::newRow("break at both ends") << u"\nа\r\n"_s << u"\\Pа\\P"_s;
    QTest::newRow("tab and others") << u"а\tб\x01в\x1f"_s << u"а б в "_s;
    // The view with an explicit length of 3 keeps the NUL inside the string.
    QTest::newRow("NUL") << QStringView(u"а\0б", 3).toString() << u"а б"_s;
}

// A raw control character ends the value in any reader: the file would not
// open. Line breaks become paragraphs, the rest blanks, in every text value.
void TstDxf::controlCharactersInTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    TdxfFile f;
    // The font name also gets a line break, to show that every text value is cleaned and not only
    // the text itself.
    f.setFontName(u"Ar\nial"_s);
    f.AddText({0, 0, 0}, text, 5, 10, false, 2.5);
    f.AddLine({}, {1, 1, 0});
    const QByteArray bytes = f.bytes();
    // Every byte of the file must be printable except the CR LF pairs that end lines; a lone CR or
    // LF anywhere fails the test.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        else
            QVERIFY2(c >= 0x20, qPrintable(u"control character %1 at byte %2"_s.arg(c).arg(i)));
    }
    const QList<Entity> es = entities(f.lines());
    QCOMPARE(es.size(), 2);
    QCOMPARE(es[0][u"1"_s], u"{\\fAr\\Pial|b0|i0|c204|p34;"_s + written + u"}"_s);
    // Without setSpacing, the spacing style is written as 1.
    QCOMPARE(es[0][u"73"_s], u"1"_s);
    QCOMPARE(es[1].type, u"LINE"_s);
    // TdxfMText::GetTextStr on its own does the same cleaning, with an empty font name in the
    // switch.
    TdxfMText t;
    t.Text = text;
    QCOMPARE(t.GetTextStr(), u"{\\f|b0|i0|c204|p34;"_s + written + u"}"_s);
}

void TstDxf::sheets_data()
{
    // format is the TPaperSize value (0 A4 landscape, 1 A4 portrait, 2 A3), as the row names show.
    // lines and texts are the LINE and MTEXT totals. The F rows hold the most positions one sheet
    // takes (14 on A4 landscape, 24 on A3), and F + 1 adds one more, which starts a second sheet.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("texts");
    QTest::addColumn<QString>("sheetCount");
    // following sheet: 58 lines and 21 texts plus 9 per position (A4 landscape)
    QTest::newRow("A4 landscape, empty") << 0 << 0 << 65 << 56 << "1";
    QTest::newRow("A4 portrait, empty") << 1 << 0 << 73 << 50 << "1";
    QTest::newRow("A3, empty") << 2 << 0 << 75 << 56 << "1";
    QTest::newRow("A4 landscape, F") << 0 << 14 << 65 << 56 + 14 * 9 << "1";
    QTest::newRow("A4 landscape, F + 1") << 0 << 15 << 65 + 58 << 56 + 21 + 15 * 9 << "2";
    // Portrait rows carry 6 texts per position instead of 9.
    QTest::newRow("A4 portrait, F + 1") << 1 << 26 << 73 + 4 + 7 + 4 + 1 + 31 + 6 + 13 << 50 + 3 + 6 + 9 + 26 * 6 << "2";
    QTest::newRow("A3, F") << 2 << 24 << 75 << 56 + 24 * 9 << "1";
    // Three sheets: 65 + 2 * 58 = 181 lines and 56 + 2 * 21 + 35 * 9 = 413 texts.
    QTest::newRow("A4 landscape, 35: three sheets") << 0 << 35 << 65 + 2 * 58 << 56 + 2 * 21 + 35 * 9 << "3";
}

void TstDxf::sheets()
{
    QFETCH(int, format);
    QFETCH(int, positions);
    const QList<Entity> es = layout(TPaperSize(format), positions);
    QTEST(count(es, u"LINE"_s), "lines");
    QTEST(count(es, u"MTEXT"_s), "texts");
    // the sheet count stands right after "1" in the title block
    const QStringList t = texts(es);
    QTEST(t.at(t.indexOf(u"Листов"_s) + 3), "sheetCount");
    if (positions == 35) {
        // the third sheet's origin is (0, -420): its number cell and its one position
        const auto number = std::find_if(es.begin(), es.end(), [](const Entity &e) {
            // Sheets are stacked downward, and the third sheet's number text sits 9 above its
            // origin, at -420 + 9 = -411. Matching y as well as text keeps this apart from other
            // texts reading "3".
            return e.type == u"MTEXT" && textOf(e) == u"3" && e[u"20"_s] == u"-411"; // 210 - 420 + 9 - ... (W-15, 9)
        });
        QVERIFY(number != es.end());
        QCOMPARE((*number)[u"10"_s], u"287"_s);
    }
}

void TstDxf::firstPositionPlacement()
{
    const QList<Entity> es = layout(psA4Landscape, 1, u"Кран"_s);
    // The only text equal to the name is the first position's name cell. The entity written just
    // before it is its number cell, on the same row y of 176 but in the number column at x 26.
    const auto at = std::find_if(es.begin(), es.end(), [](const Entity &e) { return textOf(e) == u"Кран"; });
    QVERIFY(at != es.end());
    QCOMPARE((*at)[u"10"_s], u"75.5"_s);
    QCOMPARE((*at)[u"20"_s], u"176"_s);
    const Entity &number = *(at - 1);
    QCOMPARE(textOf(number), u"1"_s);
    QCOMPARE(number[u"10"_s], u"26"_s);
    QCOMPARE(number[u"20"_s], u"176"_s);
}

void TstDxf::portraitHidesThreeColumns()
{
    TSpecification s;
    s.PaperSize = psA4Portrait;
    TPosition p;
    p.Number = u"1"_s;
    p.Code = u"КОД"_s;
    p.Manufacturer = u"ЗАВОД"_s;
    p.TheUnit = u"шт"_s;
    s.AddPosition(p);
    const QStringList t = texts(entities(s.layout().lines()));
    // After the first three texts come the six column headings and their numbers 1 to 6. On
    // portrait, code, manufacturer and unit get neither a heading nor their values.
    QCOMPARE(t.mid(3, 12), (QStringList{u"Поз."_s, u"Наименование"_s, u"Обозначение"_s, u"Кол."_s,
                                        u"Масса\\Pед.,\\Pкг"_s, u"Примечания"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s,
                                        u"6"_s}));
    QVERIFY(!t.contains(u"КОД"_s) && !t.contains(u"ЗАВОД"_s) && !t.contains(u"шт"_s));
}

void TstDxf::nameSplitting_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QList<int>>("pieces");
    // chars is the per-line character limit, given as text. A name over the limit is cut into
    // pieces of 65, but 200 characters give three rows with 70 left for the last. "0" yields two
    // empty rows before the whole name, and a non-number falls back to 100.
    QTest::newRow("65") << 65 << "65" << QList<int>{65};
    QTest::newRow("66") << 66 << "65" << QList<int>{65, 1};
    QTest::newRow("70") << 70 << "65" << QList<int>{65, 5};
    QTest::newRow("200: three rows") << 200 << "65" << QList<int>{65, 65, 70};
    QTest::newRow("\"0\": two empty rows first") << 5 << "0" << QList<int>{0, 0, 5};
    QTest::newRow("not a number: 100") << 150 << "abc" << QList<int>{100, 50};
}

void TstDxf::nameSplitting()
{
    QFETCH(int, length);
    QFETCH(QString, chars);
    QFETCH(QList<int>, pieces);
    // One vedaz row with a name of the given length and kind КШ, exported as A3 (format 2) without
    // a profile.
    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.createDataSet();
    t.append();
    t.setValue(u"Name", QString(length, u'я'));
    t.setValue(u"Tip", u"КШ"_s);
    t.post();
    TSpecification s;
    DxfExport::fill(s, t, nullptr, chars, 2);
    QCOMPARE(s.positions().size(), pieces.size());
    for (int i = 0; i < pieces.size(); ++i) {
        QCOMPARE(s.positions()[i].Name.size(), pieces[i]);
        QCOMPARE(s.positions()[i].Number, u"0"_s); // an empty number is 0
        // Each piece becomes its own position numbered "0", and only the last piece carries the
        // kind.
        QCOMPARE(s.positions()[i].Kind, i + 1 == pieces.size() ? u"КШ"_s : QString());
    }
}

void TstDxf::diameterSign_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Ду, ду., д. and Latin Dy become %%C only when a digit follows, either at once or after one
    // blank, which is kept. Ду with no digit after it, and words such as продукт and дом, stay
    // unchanged.
    QTest::newRow("Ду15") << "Кран Ду15" << "Кран %%C15";
    QTest::newRow("ду.15") << "Кран ду.15" << "Кран %%C15";
    QTest::newRow("two of them") << "Краны Ду15 и Ду20" << "Краны %%C15 и %%C20";
    QTest::newRow("inside a word") << "Воздуховод Ду100" << "Воздуховод %%C100";
    QTest::newRow("д.") << "Труба д.57х3,5" << "Труба %%C57х3,5";
    QTest::newRow("alone") << "Ду" << "Ду";
    QTest::newRow("one blank before the digit") << "Кран Ду 15" << "Кран %%C 15";
    QTest::newRow("Latin Dy") << "Valve Dy50" << "Valve %%C50";
    QTest::newRow("ordinary words") << "продукт дом д.5" << "продукт дом %%C5";
    QTest::newRow("at the start") << "ду20 кран" << "%%C20 кран";
}

void TstDxf::diameterSign()
{
    QFETCH(QString, text);
    QTEST(DxfExport::substituteDiameter(text), "result");
}

void TstDxf::exportWalksTheShownLines()
{
    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.createDataSet();
    for (const QString &n : {u"Клапан"_s, u"Кран Ду15"_s, u"Кран Ду20"_s, u"Задвижка"_s}) {
        t.append();
        t.setValue(u"Name", n);
        t.post();
    }
    // Sorting by name and filtering on the first two letters leaves the two Кран rows shown, and
    // t.first() puts the table on the first of them. fill must export only those rows, in sort
    // order.
    t.setSortField(u"Name"_s);
    t.setFilterText(u"SUBSTRING(Name, 1, 2) = 'Кр'"_s);
    t.setFiltered(true);
    t.first();
    Table profile(u"CDSShtamp"_s);
    profile.setFields(Schemas::shtamp());
    profile.createDataSet();
    profile.append();
    profile.setValue(u"Tip", u"ОВ.С"_s);
    profile.setValue(u"FontSizeShtamp", 3.5);
    profile.post();
    TSpecification s;
    // The profile supplies the stamp code and the stamp font size. Values the profile row leaves
    // unset come out as 2.5 and Р.
    DxfExport::fill(s, t, &profile, u"65"_s, 0);
    QCOMPARE(s.positions().size(), 2);
    QCOMPARE(s.positions()[0].Name, u"Кран %%C15"_s);
    QCOMPARE(s.Code, u"ОВ.С"_s);
    QCOMPARE(s.FontShtamSize, 3.5);
    QCOMPARE(s.FontVedazSize, 2.5); // not in the profile
    QCOMPARE(s.Stage, u"Р"_s);
    QCOMPARE(t.recNo(), 2); // left on the last shown line
    // fileName appends vedaz, the sheet index and .dxf to the given prefix with no separator.
    QCOMPARE(DxfExport::fileName(u"/tmp/Specs"_s, 2), u"/tmp/Specsvedaz2.dxf"_s);
}

namespace {

// One exported position, reduced to the four fields the multi-line tests compare. The defaulted ==
// lets QCOMPARE compare lists of them.
struct Row
{
    QString number, name, kind, comment;
    bool operator==(const Row &) const = default;
};

// found by QCOMPARE's list comparison for the differing row
char *toString(const Row &r)
{
    return QTest::toString(u"[%1|%2|%3|%4]"_s.arg(r.number, r.name, r.kind, r.comment));
}

} // namespace

// Registers QList<Row> so it can be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Row>)

void TstDxf::multiLineCellsGiveRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QList<Row>>("rows");
    QTest::newRow("one line") << u"Кран"_s << u"КШ"_s << QString() << u"65"_s
                              << QList<Row>{{u"7"_s, u"Кран"_s, u"КШ"_s, {}}};
    QTest::newRow("name of two lines")
        << u"Кран шаровой\nДу15"_s << u"КШ"_s << QString() << u"65"_s
        << QList<Row>{{u"7"_s, u"Кран шаровой"_s, u"КШ"_s, {}}, {u"7"_s, u"%%C15"_s, {}, {}}};
    QTest::newRow("CR LF and CR")
        << u"а\r\nб\rв"_s << QString() << QString() << u"65"_s
        << QList<Row>{{u"7"_s, u"а"_s, {}, {}}, {u"7"_s, u"б"_s, {}, {}}, {u"7"_s, u"в"_s, {}, {}}};
    QTest::newRow("the tallest cell counts")
        << u"Клапан"_s << QString() << u"по месту\nсм. узел 1\nлист 3"_s << u"65"_s
        << QList<Row>{{u"7"_s, u"Клапан"_s, {}, u"по месту"_s}, {u"7"_s, {}, {}, u"см. узел 1"_s},
                      {u"7"_s, {}, {}, u"лист 3"_s}};
    // Trailing breaks are dropped, but an empty line between two others keeps its row.
    QTest::newRow("trailing breaks of a pasted cell")
        << u"Кран\n"_s << u"КШ\r\n\r\n"_s << QString() << u"65"_s
        << QList<Row>{{u"7"_s, u"Кран"_s, u"КШ"_s, {}}};
    QTest::newRow("an empty line inside stays")
        << u"а\n\nб"_s << QString() << QString() << u"65"_s
        << QList<Row>{{u"7"_s, u"а"_s, {}, {}}, {u"7"_s, {}, {}, {}}, {u"7"_s, u"б"_s, {}, {}}};
    // With a limit of 5, абвгдеж is cut into абвгд and еж. The first kind line Т1 goes with еж,
    // the last piece of its line, and Т2 goes with з.
    QTest::newRow("a long line is split before its row")
        << u"абвгдеж\nз"_s << u"Т1\nТ2"_s << QString() << u"5"_s
        << QList<Row>{{u"7"_s, u"абвгд"_s, {}, {}}, {u"7"_s, u"еж"_s, u"Т1"_s, {}}, {u"7"_s, u"з"_s, u"Т2"_s, {}}};
}

// A row of the sheet holds one line per cell: a second line inside one row's
// text would be drawn over the next row, and the sheets would count fewer
// rows than they draw.
void TstDxf::multiLineCellsGiveRows()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, comment);
    QFETCH(QString, chars);
    QFETCH(QList<Row>, rows);
    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.createDataSet();
    t.append();
    t.setValue(u"NRec", 7);
    t.setValue(u"Name", name);
    t.setValue(u"Tip", kind);
    t.setValue(u"Prim", comment);
    t.post();
    TSpecification s;
    DxfExport::fill(s, t, nullptr, chars, 2);
    QList<Row> got;
    for (const TPosition &p : s.positions())
        got.append({p.Number, p.Name, p.Kind, p.Comment});
    QCOMPARE(got, rows);
    // 297 - 5 - 25 - 10 = 257. Texts below this y lie in the rows, where no value may carry a \P
    // paragraph.
    const double rowsTop = 297 - 5 - 25 - 10;
    for (const Entity &e : entities(s.layout().lines())) {
        if (e[u"20"_s].toDouble() < rowsTop)
            QVERIFY2(!e[u"1"_s].contains(u"\\P"_s), qPrintable(u"a paragraph inside a row: "_s + e[u"1"_s]));
    }
}

void TstDxf::drawableTextHeights_data()
{
    QTest::addColumn<QVariant>("height");
    QTest::addColumn<QString>("written");
    // An empty, zero or negative height falls back to 2.5; positive heights are written as given.
    QTest::newRow("empty") << QVariant() << u"2.5"_s;
    QTest::newRow("0") << QVariant(0.0) << u"2.5"_s;
    QTest::newRow("negative") << QVariant(-3.5) << u"2.5"_s;
    QTest::newRow("3") << QVariant(3.0) << u"3"_s;
    QTest::newRow("1.8") << QVariant(1.8) << u"1.8"_s;
}

// A text of height 0 is drawn huge by one CAD program and exhausts another;
// every new profile starts with empty heights.
void TstDxf::drawableTextHeights()
{
    QFETCH(QVariant, height);
    QFETCH(QString, written);
    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.createDataSet();
    t.append();
    t.setValue(u"Name", u"Кран"_s);
    t.post();
    Table profile(u"CDSShtamp"_s);
    profile.setFields(Schemas::shtamp());
    profile.createDataSet();
    profile.append();
    profile.setValue(u"FontSizeShtamp", height);
    profile.setValue(u"FontSizeVedaz", height);
    profile.post();
    // Runs once with the profile and once without one; without a profile, every body text uses
    // 2.5.
    for (const Table *p : std::initializer_list<const Table *>{&profile, nullptr}) {
        TSpecification s;
        DxfExport::fill(s, t, p, u"65"_s, 0);
        QSet<QString> heights;
        for (const Entity &e : entities(s.layout().lines())) {
            if (e.type == u"MTEXT")
                heights.insert(e[u"40"_s]);
        }
        // the side block's texts are always 1.8
        QCOMPARE(heights, (QSet<QString>{p ? written : u"2.5"_s, u"1.8"_s}));
    }
}

namespace {

// A specification of the given names through the export command's own path,
// with the shipped sample profile's data typed in.
QByteArray exported(int format, const QStringList &names, const QString &chars)
{
    // Each name becomes a row numbered from 1, with kind "Тип n" and quantity 1.
    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.createDataSet();
    int n = 0;
    for (const QString &name : names) {
        t.append();
        t.setValue(u"NRec", ++n);
        t.setValue(u"Name", name);
        t.setValue(u"Tip", u"Тип %1"_s.arg(n));
        t.setValue(u"Kolvo", u"1"_s);
        t.post();
    }
    Table p(u"CDSShtamp"_s);
    p.setFields(Schemas::shtamp());
    p.createDataSet();
    p.append();
    p.setValue(u"Tip", u"01-2026-ОВ.С"_s);
    p.setValue(u"Shifr", u"Жилой дом"_s);
    p.setValue(u"NameObj", u"Спецификация оборудования"_s);
    p.setValue(u"sh11", u"Разраб."_s);
    p.setValue(u"sh21", u"Иванов"_s);
    p.setValue(u"FontSizeVedaz", 2.5);
    p.setValue(u"FontSizeShtamp", 3.5);
    p.post();
    TSpecification s;
    DxfExport::fill(s, t, &p, chars, format);
    return s.layout().bytes();
}

} // namespace

void TstDxf::goldenDrawings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    TdxfFile attachments;
    attachments.setFontName(u"Arial"_s);
    // One text for each attachment from taTopLeft to taBottomRight, each placed 10 units higher
    // than the one before; only the middle-centre text is vertical.
    for (int a = taTopLeft; a <= taBottomRight; ++a) {
        attachments.setAlign(TdxfTextALign(a));
        attachments.AddText({20, 10.0 * a, 0}, u"Текст %1"_s.arg(a), 5, 12, a == taMiddleCenter, 2.5);
    }
    QTest::newRow("one text in each attachment") << "attachments.dxf" << attachments.bytes();
    const QStringList none;
    auto names = [](int count) {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << u"Кран шаровой Ду%1"_s.arg(10 + i);
        return out;
    };
    // The exported rows reuse the sheet limits of sheets_data: F fills one sheet and F + 1 opens
    // another.
    QTest::newRow("A4 landscape, no positions") << "a4l_empty.dxf" << exported(0, none, u"65"_s);
    QTest::newRow("A4 portrait, no positions") << "a4p_empty.dxf" << exported(1, none, u"65"_s);
    QTest::newRow("A3, no positions") << "a3_empty.dxf" << exported(2, none, u"65"_s);
    QTest::newRow("A4 landscape, F") << "a4l_14.dxf" << exported(0, names(14), u"65"_s);
    QTest::newRow("A4 landscape, F + 1") << "a4l_15.dxf" << exported(0, names(15), u"65"_s);
    QTest::newRow("A4 portrait, F + 1") << "a4p_26.dxf" << exported(1, names(26), u"65"_s);
    QTest::newRow("A3, F + 1") << "a3_25.dxf" << exported(2, names(25), u"65"_s);
    QTest::newRow("A4 landscape, 35 positions") << "a4l_35.dxf" << exported(0, names(35), u"65"_s);
    QTest::newRow("names of 65, 66, 70 and 200 characters")
        << "a3_names.dxf"
        << exported(2, {QString(65, u'а'), QString(66, u'б'), QString(70, u'в'), QString(200, u'г')}, u"65"_s);
    QTest::newRow("diameter notations")
        << "a3_diameters.dxf"
        << exported(2, {u"Кран Ду15"_s, u"Кран ду.15"_s, u"Краны Ду15 и Ду20"_s, u"Воздуховод Ду100"_s,
                        u"Труба д.57х3,5"_s, u"Ду"_s},
                    u"65"_s);
    QTest::newRow("\"0\" characters per line") << "a3_chars0.dxf" << exported(2, {u"Кран"_s, QString()}, u"0"_s);
    QTest::newRow("multi-line cells")
        << "a3_multiline.dxf"
        << exported(2, {u"Кран шаровой\nДу15"_s, u"Клапан\r\nобратный\r\n"_s, u"Задвижка"_s}, u"65"_s);
}

// Whole drawings against files checked by eye and by a DXF reader;
// RANVEKO_UPDATE_GOLDEN=1 writes them anew after an intended change.
void TstDxf::goldenDrawings()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFile golden(QStringLiteral(RANVEKO_TEST_DATA "/dxf/") + file);
    // With RANVEKO_UPDATE_GOLDEN set, the bytes are written over the golden file and nothing is
    // compared.
    if (qEnvironmentVariableIsSet("RANVEKO_UPDATE_GOLDEN")) {
        QVERIFY(golden.open(QIODevice::WriteOnly));
        golden.write(bytes);
        return;
    }
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(file));
    const QList<QByteArray> want = golden.readAll().split('\n');
    const QList<QByteArray> got = bytes.split('\n');
    // Comparing line by line reports the first differing line, with both versions decoded from
    // CP1251. The line count is checked only afterwards, so a length mismatch does not hide where
    // the content first differs.
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        QVERIFY2(want[i] == got[i], qPrintable(u"line %1: \"%2\" instead of \"%3\""_s.arg(i + 1).arg(
                                        Cp1251::decode(got[i]).trimmed(), Cp1251::decode(want[i]).trimmed())));
    QCOMPARE(got.size(), want.size());
}

QTEST_GUILESS_MAIN(TstDxf)
#include "tst_dxf.moc"
