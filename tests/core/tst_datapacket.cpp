/*
 * Tests reading and writing data packets in the XML form, in code page 1251 or UTF-8, and in the
 * binary form, both alone and through Table and TableFile. Helpers build binary packets byte by
 * byte, describe and csv turn a packet or a table into comparable text, and throughTable passes a
 * packet through Table::loadPacket and Table::packet. The cases cover round trips with a change
 * log, exact output bytes and double formatting. They also cover refused files and their messages,
 * writers refusing what readers refuse, stored fuzz inputs, a failed save that leaves the old file
 * in place, and the limits and errors of ReadFile.
 */
#include "core/data/Cp1251.h"
#include "core/data/DataPacketBinary.h"
#include "core/data/DataPacketXml.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/data/Schemas.h"
#include "core/common/Error.h"
#include "core/common/ReadFile.h"
#include "core/common/SaveFile.h"
#include "ExpectError.h"
#include "FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Bytes of a binary packet built field by field, as another program wrote it.
class Bytes
{
public:
    // Each writer appends in little-endian order and returns *this, so a whole packet can be built
    // in one chain.
    Bytes &u8(int v) { m_b.append(char(v)); return *this; }
    Bytes &u16(int v) { char c[2]; qToLittleEndian(quint16(v), c); m_b.append(c, 2); return *this; }
    Bytes &u32(quint32 v) { char c[4]; qToLittleEndian(v, c); m_b.append(c, 4); return *this; }
    // A string is a one-byte length followed by its bytes, the shape that names and string values
    // take in the packet.
    Bytes &str(const QByteArray &s) { u8(int(s.size())); m_b.append(s); return *this; }
    Bytes &raw(const QByteArray &s) { m_b.append(s); return *this; }
    qsizetype size() const { return m_b.size(); }
    // Gives write access so that a header value can be patched once it is known.
    QByteArray &data() { return m_b; }

private:
    QByteArray m_b;
};

// Two string fields and an integer; three rows: an original, its modified
// image that stores only the changed field, and an inserted row; an LCID
// property and an unknown attribute bit that a reader must pass over.
QByteArray foreignBinary()
{
    // Each row further down is a state byte, then a byte of two bits per field, then only the
    // values present. In 0x22 the high bits of the pairs for Name and Pop mark them unchanged; in
    // 0x04 the low bit of Capital's pair marks it NULL.
    Bytes b;
    // In the header, the u16 at offset 12 is the field count (3) and the u32 at offset 14 is the
    // row count (3), as binaryHeaderMatchesTheLibrary shows for 2 fields and 18 rows. The last
    // u16, at offset 22, is a placeholder patched below.
    b.u32(0xBDE01996).u16(1).u16(0).u32(24).u16(3).u32(3).u32(3).u16(0);
    // Each field is a name, a type word, an attribute word and a count of properties, here one
    // WIDTH; the attribute word on Name is what readsForeignBinary reads back.
    b.str("Name").u32(0x00490001).u16(0x0010).u16(1).str("WIDTH").u32(0x00020002).u16(24);
    b.str("Capital").u32(0x00490001).u16(0).u16(1).str("WIDTH").u32(0x00020002).u16(24);
    b.str("Pop").u32(0x00010004).u16(0).u16(0);
    // Two packet properties follow: the change log and LCID.
    b.u16(2);
    // The change log is a count of 6 values read as triples of current row, original row and kind.
    // Here 2 1 8 makes row 2 the modified image of row 1, and 3 0 4 gives row 3 no original,
    // matching the 1-based rows with 0 for none in the XML form's CHANGE_LOG.
    b.str("CHANGE_LOG").u32(0x00820004).u32(6).u32(2).u32(1).u32(8).u32(3).u32(0).u32(4);
    b.str("LCID").u32(0x00010004).u32(1049);
    // Stores the header's length at offset 22; the reader takes that value as the place where the
    // rows begin.
    qToLittleEndian(quint16(b.size()), b.data().data() + 22);
    // row 1: original image, all values
    b.u8(1).u8(0x00).str("Argentina").str("Buenos Aires").u32(100);
    // row 2: modified image: Name and Pop unchanged (bit 2 of each pair)
    b.u8(8).u8(0x22).str("Buenos");
    // row 3: inserted, Capital NULL
    b.u8(4).u8(0x04).str(Cp1251::encode(u"Россия")).u32(146);
    return b.data();
}

QByteArray fixture(const QString &name)
{
    // RANVEKO_TEST_DATA is the test data folder set at build time; qFatal ends the whole run
    // rather than failing one case.
    QFile f(QStringLiteral(RANVEKO_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// A binary packet of one field and `rows` NULL rows: two bytes a row.
QByteArray nullRows(quint32 rows)
{
    Bytes b;
    // The row count at offset 14 matches the bytes appended, so for a huge count only the table's
    // row limit can refuse the packet, not the size check.
    b.u32(0xBDE01996).u16(1).u16(0).u32(24).u16(1).u32(rows).u32(3).u16(0);
    b.str("Name").u32(0x00490001).u16(0).u16(1).str("WIDTH").u32(0x00020002).u16(20).u16(0);
    qToLittleEndian(quint16(b.size()), b.data().data() + 22);
    // Each row is state byte 1 and a bitmap of 0x01 marking the only field NULL, so no value bytes
    // follow.
    b.raw(QByteArray(qsizetype(rows) * 2, '\x01'));
    return b.data();
}

// A binary packet of one string field as another program might declare it.
QByteArray withField(const QByteArray &name, quint32 type, int width)
{
    Bytes b;
    b.u32(0xBDE01996).u16(1).u16(0).u32(24).u16(1).u32(1).u32(3).u16(0);
    // The type and width are written as given, so a test can declare a name or width that the
    // readers must refuse.
    b.str(name).u32(type).u16(0).u16(1).str("WIDTH").u32(0x00020002).u16(width).u16(0);
    qToLittleEndian(quint16(b.size()), b.data().data() + 22);
    // One row: state 0, bitmap 0, then the one-byte string A.
    b.u8(0).u8(0).u8(1).raw("A");
    return b.data();
}

// The table's packet as text: fields, rows with their states, the change log;
// doubles to `digits` significant digits.
QString describe(const DataPacket &pk, int digits)
{
    // Each field becomes name:type:width, each row its state and cells with NULL spelled out, and
    // each change log entry its current row, original row and kind, so that two packets compare as
    // equal text.
    QStringList out;
    for (const FieldDef &f : pk.fields)
        out << u"%1:%2:%3"_s.arg(f.name).arg(int(f.type)).arg(f.width);
    for (const PacketRow &r : pk.rows) {
        QStringList cells{QString::number(r.state)};
        for (qsizetype k = 0; k < pk.fields.size(); ++k) {
            const QVariant &v = r.values.at(k);
            cells << (v.isNull() ? u"NULL"_s
                      : pk.fields.at(k).type == FieldType::Double ? QString::number(v.toDouble(), 'g', digits)
                                                                  : v.toString());
        }
        out << cells.join(u'|');
    }
    for (const ChangeEntry &c : pk.changeLog)
        out << u"%1 %2 %3"_s.arg(c.current).arg(c.original).arg(c.kind);
    return out.join(u'\n');
}

// Whatever loadPacket accepts comes back out through packet, so both sides of a comparison have
// passed the same table checks.
DataPacket throughTable(const DataPacket &pk)
{
    Table t(u"t"_s);
    t.loadPacket(pk);
    return t.packet(true);
}

QString csv(const Table &t)
{
    QStringList rows;
    for (int r = 0; r < t.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < t.fieldCount(); ++f)
            cells << t.valueAt(r, f).toString();
        rows << cells.join(u'|');
    }
    return rows.join(u'\n');
}

void fillSpec(Table &t)
{
    // Quotes, angle brackets, an ampersand, CR LF, a backslash and an apostrophe, each of which
    // the XML form must escape.
    const QStringList names = {u"Клапан \"КПУ\" <1>"_s, u"Труба & фасонные части\r\nпо ГОСТ 10704"_s, u"путь C:\\spec's"_s};
    int n = 1;
    for (const QString &name : names) {
        t.append();
        t.setValue(u"NRec", n++);
        t.setValue(u"Name", name);
        t.setValue(u"Kolvo", u"2,5"_s);
        t.post();
    }
    // Merging makes the three rows the base, so the edit, delete and insert below are the only
    // logged changes: changeCount is 3, and cancelUpdates returns to the three rows.
    t.mergeChangeLog();
    t.first();
    t.edit();
    t.setValue(u"Prim", u"изм."_s);
    t.post();
    t.last();
    t.remove();
    t.append();
    t.setValue(u"Name", u"Ёлочный кран"_s);
    t.post();
}

} // namespace

class TstDataPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripWithLog_data();
    void roundTripWithLog();
    void xmlTextIsExactlyTheLibrarysForm();
    void utf8FormIsDetected();
    void readsForeignBinary();
    void binaryHeaderMatchesTheLibrary();
    void doublesKeepSixteenDigits();
    void profileFieldsSurvive();
    void badFiles_data();
    void badFiles();
    void rowsOfAnotherWidthAreRefused();
    void writersRefuseWhatReadersRefuse_data();
    void writersRefuseWhatReadersRefuse();
    void extremeDoublesReadBack_data();
    void extremeDoublesReadBack();
    void clashingNamesReadBack();
    void fuzzFindingsReadBack_data();
    void fuzzFindingsReadBack();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void saveIntoMissingFolderSaysWhy();
    void readFile_data();
    void readFile();
};

void TstDataPacket::roundTripWithLog_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("XML, 1251") << int(FileForm::Xml);
    QTest::newRow("XML, UTF-8") << int(FileForm::XmlUtf8);
    QTest::newRow("binary") << int(FileForm::Binary);
}

void TstDataPacket::roundTripWithLog()
{
    QFETCH(int, form);
    Table a(u"a"_s);
    a.setFields(Schemas::vedaz());
    a.createDataSet();
    fillSpec(a);
    QCOMPARE(a.changeCount(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.sxml"_s);
    // The same .sxml name is used for all three forms, so open must tell the form from the
    // content.
    TableFile::write(path, a.packet(true), FileForm(form));
    Table b(u"b"_s);
    b.setFields(Schemas::vedaz());
    b.setFileName(path);
    b.open();
    // Both tables are compared before and after cancelUpdates, so the saved log must restore the
    // same original rows.
    QCOMPARE(csv(b), csv(a));
    QCOMPARE(b.changeCount(), 3);
    b.cancelUpdates();
    a.cancelUpdates();
    QCOMPARE(csv(b), csv(a));
    QCOMPARE(b.recordCount(), 3);
    b.setFileName({});
}

// The plain form byte by byte, as the client-dataset library writes it.
void TstDataPacket::xmlTextIsExactlyTheLibrarysForm()
{
    DataPacket pk;
    // Species No has a space, which an XML attribute name cannot hold, so it is written with an
    // underscore as attrname and with its real name as fieldname.
    pk.fields = {FieldDef::integer(u"NRec"_s), FieldDef::string(u"Name"_s, 20), FieldDef::string(u"Species No"_s, 5)};
    pk.rows.push_back({4, {QVariant(1), QVariant(u"Кран \"Ду\"\t<>&'\\"_s), QVariant()}});
    pk.rows.push_back({4, {QVariant(), QVariant(u"ж"_s), QVariant(u"7"_s)}});
    // The two inserted rows with no original are written 1-based with 0 for none: 1 0 4 2 0 4.
    pk.changeLog = {{0, -1, 4}, {1, -1, 4}};
    // NULL values are left out of their ROW; the tab and the backslash go out as numeric
    // references, and the Cyrillic text as single bytes of code page 1251.
    const QByteArray expected = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                "<FIELD attrname=\"NRec\" fieldtype=\"i4\"/>"
                                "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/>"
                                "<FIELD fieldname=\"Species No\" attrname=\"Species_No\" fieldtype=\"string\" WIDTH=\"5\"/>"
                                "</FIELDS><PARAMS CHANGE_LOG=\"1 0 4 2 0 4\"/></METADATA><ROWDATA>"
                                "<ROW RowState=\"4\" NRec=\"1\" Name=\"\xCA\xF0\xE0\xED &quot;\xC4\xF3&quot;&#009;&lt;&gt;&amp;&apos;&#092;\"/>"
                                "<ROW RowState=\"4\" Name=\"\xE6\" Species_No=\"7\"/>"
                                "</ROWDATA></DATAPACKET>";
    const QByteArray written = DataPacketXml::write(pk);
    QCOMPARE(written, expected);
    const DataPacket back = DataPacketXml::read(written);
    QCOMPARE(back.fields.at(2).name, u"Species No"_s);
    QCOMPARE(back.rows.at(0).values.at(1).toString(), u"Кран \"Ду\"\t<>&'\\"_s);
}

void TstDataPacket::utf8FormIsDetected()
{
    // The second row uses a decimal and a hexadecimal character reference, and both must decode in
    // the UTF-8 form.
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"
                            "<METADATA><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS>"
                            "<PARAMS/></METADATA><ROWDATA><ROW Name=\"" + u"Щит"_s.toUtf8() + "\"/>"
                            "<ROW Name=\"&#1055;&#x44F;\"/></ROWDATA></DATAPACKET>";
    DataPacket pk = DataPacketXml::read(utf8);
    QCOMPARE(pk.rows.at(0).values.at(0).toString(), u"Щит"_s);
    QCOMPARE(pk.rows.at(1).values.at(0).toString(), u"Пя"_s);
    // declared UTF-8 but holding 1251 bytes: read as 1251
    QByteArray mislabelled = utf8;
    mislabelled.replace(u"Щит"_s.toUtf8(), Cp1251::encode(u"Щит"));
    pk = DataPacketXml::read(mislabelled);
    QCOMPARE(pk.rows.at(0).values.at(0).toString(), u"Щит"_s);
}

void TstDataPacket::readsForeignBinary()
{
    QBuffer device;
    device.setData(foreignBinary());
    QVERIFY(device.open(QIODevice::ReadOnly));
    const DataPacket pk = DataPacketBinary::read(device);
    QCOMPARE(pk.fields.size(), 3);
    QCOMPARE(pk.fields.at(0).attributes, quint16(0x0010));
    Table t(u"t"_s);
    t.loadPacket(pk);
    t.open();
    // The modified image supplies Capital, Name and Pop are kept from the original row, and the
    // inserted row's NULL Capital shows empty.
    QCOMPARE(csv(t), u"Argentina|Buenos|100\nРоссия||146"_s);
    // Two changes: the modification and the insert.
    QCOMPARE(t.changeCount(), 2);
    t.cancelUpdates();
    // Undoing restores Buenos Aires and drops the inserted row.
    QCOMPARE(csv(t), u"Argentina|Buenos Aires|100"_s);
}

void TstDataPacket::binaryHeaderMatchesTheLibrary()
{
    DataPacket pk;
    pk.fields = {FieldDef::string(u"Name"_s, 24), FieldDef::string(u"Capital"_s, 24)};
    for (int i = 0; i < 18; ++i)
        pk.rows.push_back({0, {QVariant(u"Argentina"_s), QVariant(u"Buenos Aires"_s)}});
    const QByteArray b = DataPacketBinary::write(pk);
    // Offset 12 holds the field count, 2, and offset 14 the row count, 18 (12 in hex); every byte
    // shown must match.
    QCOMPARE(b.left(20).toHex(' '), QByteArray("96 19 e0 bd 01 00 00 00 18 00 00 00 02 00 12 00 00 00 03 00"));
    QCOMPARE(b.mid(24, 25).toHex(' '),
             QByteArray("04 4e 61 6d 65 01 00 49 00 00 00 01 00 05 57 49 44 54 48 02 00 02 00 18 00"));
    const int offset = qFromLittleEndian<quint16>(b.constData() + 22);
    // The rows start at the offset stored at 22. The first row is state 0, bitmap 0 and two
    // length-prefixed strings, 9 and 12 bytes long.
    QCOMPARE(b.mid(offset, 25), QByteArray("\x00\x00\x09" "Argentina" "\x0c" "Buenos Aires", 25));
}

void TstDataPacket::doublesKeepSixteenDigits()
{
    DataPacket pk;
    pk.fields = {FieldDef::real(u"H"_s)};
    pk.rows.push_back({0, {QVariant(8.8)}});
    pk.rows.push_back({0, {QVariant(859.57)}});
    pk.rows.push_back({0, {QVariant(2.5)}});
    pk.rows.push_back({0, {QVariant(-0.001)}});
    pk.rows.push_back({0, {QVariant(1e20)}});
    pk.rows.push_back({0, {QVariant(120.0)}});
    const QByteArray xml = DataPacketXml::write(pk);
    // 8.8 has no exact double, and 16 significant digits show its error as a final 1. Exponents
    // are written with a capital E, and whole numbers without a decimal point.
    QVERIFY(xml.contains("H=\"8.800000000000001\""));
    QVERIFY(xml.contains("H=\"859.57\""));
    QVERIFY(xml.contains("H=\"2.5\""));
    QVERIFY(xml.contains("H=\"-0.001\""));
    QVERIFY(xml.contains("H=\"1E20\""));
    QVERIFY(xml.contains("H=\"120\""));
    QCOMPARE(DataPacketXml::read(xml).rows.at(4).values.at(0).toDouble(), 1e20);
    QCOMPARE(DataPacketXml::read(xml).rows.at(1).values.at(0).toDouble(), 859.57);
}

void TstDataPacket::profileFieldsSurvive()
{
    Table t(u"CDSShtamp"_s);
    t.setFields(Schemas::shtamp());
    t.createDataSet();
    t.append();
    t.setValue(u"NameProf", u"Основной"_s);
    // The value is given as text with a decimal comma and must read back as the number 2.5 after
    // the binary round trip.
    t.setValue(u"FontSizeVedaz", u"2,5"_s);
    t.setValue(u"FontSizeShtamp", 3.5);
    t.post();
    Table u(u"u"_s);
    u.setFields(Schemas::shtamp());
    u.loadPacket(DataPacketBinary::read(DataPacketBinary::write(t.packet(false))));
    u.open();
    QCOMPARE(u.value(u"FontSizeVedaz").toDouble(), 2.5);
    QCOMPARE(u.value(u"FontSizeShtamp").toDouble(), 3.5);
    QCOMPARE(u.value(u"NameProf").toString(), u"Основной"_s);
}

void TstDataPacket::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray good = DataPacketXml::write([] {
        DataPacket pk;
        pk.fields = Schemas::vedaz();
        // One row of nine values, all NULL but Name, so the written ROW holds a single attribute.
        pk.rows.push_back({0, QList<QVariant>(9)});
        pk.rows[0].values[1] = u"Кран"_s;
        return pk;
    }());
    QByteArray bin = foreignBinary();
    QTest::newRow("empty file") << QByteArray() << "not a data packet (no DATAPACKET element)";
    QTest::newRow("not XML") << QByteArray("NRec;Name\n1;Кран\n") << "not a data packet (no DATAPACKET element)";
    QTest::newRow("truncated XML") << good.left(good.indexOf("</DATAPACKET>")) << "the file is truncated (no closing DATAPACKET tag)";
    // The cut keeps the six bytes of Name=" plus two bytes of the four-byte 1251 value.
    QTest::newRow("cut inside a value") << good.left(good.indexOf("Name=\"") + 8) << "the file ends inside the value of attribute Name";
    QTest::newRow("unsupported type") << QByteArray(good).replace("fieldtype=\"i4\"", "fieldtype=\"dateTime\"")
                                      << "field 'NRec' has the type 'dateTime', which this program cannot hold";
    QTest::newRow("bad integer") << QByteArray(good).replace("<ROW ", "<ROW NRec=\"1x\" ")
                                 << "'1x' is not a valid integer value for field 'NRec'";
    QTest::newRow("change log past the rows") << QByteArray(good).replace("<PARAMS/>", "<PARAMS CHANGE_LOG=\"5 0 4\"/>")
                                              << "the change log refers to a row that is not there";
    // Bytes 4 to 7 are where the writer puts version 1; here they hold 7.
    QTest::newRow("wrong magic") << QByteArray("\x96\x19\xE0\xBD\x07\x00\x00\x00", 8) + QByteArray(40, '\0')
                                 << "unsupported binary packet version 7";
    // Dropping the last three bytes cuts into the final row's integer.
    QTest::newRow("truncated binary") << bin.left(bin.size() - 3) << "the file is truncated";
    QByteArray absurd = bin;
    // Offset 14 is the row count.
    qToLittleEndian(quint32(999999), absurd.data() + 14);
    QTest::newRow("more rows than the file holds") << absurd << "the packet claims 999999 rows, more than the file holds";
    // nullRows supplies the bytes for every row, so only the one-million row limit can refuse this
    // packet.
    QTest::newRow("more rows than a table holds") << nullRows(1000001) << "1000001 rows are more than a table holds (1000000 at most)";
    QTest::newRow("binary WIDTH above the XML limit") << withField("Name", 0x00490002, 40000) << "field 'Name' has no valid WIDTH";
    QTest::newRow("binary field without a name") << withField("", 0x00490001, 20) << "field 1 has no name";
    QByteArray longString = bin;
    // The first row's first string length sits two bytes in, after the state and bitmap bytes;
    // 0xF0 claims 240 bytes, more than the file has left.
    longString[qFromLittleEndian<quint16>(bin.constData() + 22) + 2] = char(0xF0);
    QTest::newRow("string longer than the file") << longString << "the file is truncated";
    QTest::newRow("a FIELD after the rows") << fixture(u"packets/field_after_rows.xml"_s)
                                            << "a FIELD comes after the rows";
    // These two pass the reader but fail Table's own check against the vedaz schema, so their
    // messages are not wrapped in the file error.
    QTest::newRow("fields that do not fit") << QByteArray(good).replace("attrname=\"Kolvo\"", "attrname=\"Qty\"")
                                            << "Field 'Kolvo' not found";
    QTest::newRow("field of another type") << QByteArray(good).replace("attrname=\"NRec\" fieldtype=\"i4\"",
                                                                       "attrname=\"NRec\" fieldtype=\"r8\"")
                                           << "Type mismatch for field 'NRec', expecting: Integer actual: Float";
}

void TstDataPacket::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.sxml"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.setFileName(path);
    // Table-level messages come as they are; reader messages are wrapped with the native path.
    const bool tableLevel = reason.startsWith(u"Field") || reason.startsWith(u"Type");
    EXPECT_ERROR([&] { t.open(); },
                 tableLevel ? reason
                            : u"File \"%1\" is not a readable data packet: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                                       reason));
    // A failed open leaves the table inactive and empty, and leaves the file's bytes as they were.
    QVERIFY(!t.isActive());
    QCOMPARE(t.recordCount(), 0);
    t.setFileName({});
    // the file was not touched by the failed open
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

// A packet made in code, not read from a file, gets the same check.
void TstDataPacket::rowsOfAnotherWidthAreRefused()
{
    DataPacket pk;
    pk.fields = {FieldDef::string(u"Name"_s, 20), FieldDef::string(u"Tip"_s, 20)};
    pk.rows.push_back({0, {QVariant(u"A"_s), QVariant()}});
    pk.rows.push_back({0, {QVariant(u"B"_s)}});
    Table t(u"t"_s);
    // Rows are counted from 1 in the message, and the table keeps no fields after refusing.
    EXPECT_ERROR([&] { t.loadPacket(pk); }, u"row 2 has 1 values for 2 fields"_s);
    QCOMPARE(t.fieldCount(), 0);
}

void TstDataPacket::failedWriteLeavesOldFile_data()
{
    QTest::addColumn<int>("rows");
    // Qt keeps up to 16 KB in its own buffer: a write smaller than that
    // fails only when the file is committed.
    QTest::newRow("smaller than the write buffer") << 40;
    QTest::newRow("larger than the write buffer") << 400;
}

void TstDataPacket::writersRefuseWhatReadersRefuse_data()
{
    QTest::addColumn<FieldList>("fields");
    QTest::addColumn<QString>("reason");
    QTest::newRow("width above 32767") << FieldList{FieldDef::string(u"Name"_s, 40000)} << "field 'Name' has no valid WIDTH";
    QTest::newRow("no width") << FieldList{FieldDef::string(u"Name"_s, 0)} << "field 'Name' has no valid WIDTH";
    QTest::newRow("no name") << FieldList{FieldDef::integer(u""_s)} << "field 1 has no name";
    // Names are compared without case, and the message names the second one.
    QTest::newRow("same name in another case") << FieldList{FieldDef::integer(u"NRec"_s), FieldDef::integer(u"nrec"_s)}
                                               << "two fields are named 'nrec'";
    QTest::newRow("name outside code page 1251") << FieldList{FieldDef::integer(u"α"_s)}
                                                 << "the name of field 'α' has characters that code page 1251 cannot hold";
    // 256 is one more than a one-byte length, as Bytes::str writes it, can count.
    QTest::newRow("name too long") << FieldList{FieldDef::integer(QString(256, u'N'))}
                                   << "the name of field 1 is longer than 255 characters";
}

// A file that was written must open again: what the readers refuse, the
// writers refuse before they touch the file.
void TstDataPacket::writersRefuseWhatReadersRefuse()
{
    QFETCH(FieldList, fields);
    QFETCH(QString, reason);
    DataPacket pk;
    pk.fields = fields;
    pk.rows.push_back({0, QList<QVariant>(fields.size())});
    EXPECT_ERROR([&] { DataPacketXml::write(pk); }, reason);
    EXPECT_ERROR([&] { DataPacketBinary::write(pk); }, reason);
    Table t(u"t"_s);
    EXPECT_ERROR([&] { t.loadPacket(pk); }, reason);
}

void TstDataPacket::extremeDoublesReadBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    // The largest double needs 17 digits to read back, one more than the usual 16. The value just
    // below it, like the smallest subnormal, reads back at 16 and gets no more.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << QByteArray("1.7976931348623157E308");
    QTest::newRow("largest, negative") << -std::numeric_limits<double>::max() << QByteArray("-1.7976931348623157E308");
    QTest::newRow("just below the largest") << 1.797693134862315e308 << QByteArray("1.797693134862315E308");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("INF");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QByteArray("-INF");
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << QByteArray("4.940656458412465E-324");
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QByteArray("NAN");
}

// Ordinary values keep the library's 16 digits; only where those would not
// read back does the writer give more.
void TstDataPacket::extremeDoublesReadBack()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    DataPacket pk;
    pk.fields = {FieldDef::real(u"H"_s)};
    pk.rows.push_back({0, {QVariant(value)}});
    const QByteArray xml = DataPacketXml::write(pk);
    QVERIFY2(xml.contains("H=\"" + text + "\""), xml.constData());
    for (const DataPacket &back : {DataPacketXml::read(xml), DataPacketBinary::read(DataPacketBinary::write(pk))}) {
        const double read = back.rows.at(0).values.at(0).toDouble();
        // NaN never equals itself, so it is matched with isnan on both sides.
        QVERIFY2(read == value || (std::isnan(read) && std::isnan(value)), qPrintable(QString::number(read)));
    }
}

// Names that share an XML attribute name, or take the one the rows use for
// their state, keep their values apart.
void TstDataPacket::clashingNamesReadBack()
{
    DataPacket pk;
    // A B is written as attribute A_B, the same name as the second field's, and RowState is the
    // attribute each ROW uses for its state.
    pk.fields = {FieldDef::string(u"A B"_s, 5), FieldDef::string(u"A_B"_s, 5), FieldDef::integer(u"RowState"_s)};
    pk.rows.push_back({4, {QVariant(), QVariant(u"y"_s), QVariant(7)}});
    pk.rows.push_back({4, {QVariant(u"x"_s), QVariant(), QVariant()}});
    pk.changeLog = {{0, -1, 4}, {1, -1, 4}};
    const DataPacket back = DataPacketXml::read(DataPacketXml::write(pk));
    QCOMPARE(back.fields.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(back.fields.at(i).name, pk.fields.at(i).name);
    for (size_t r = 0; r < 2; ++r) {
        QCOMPARE(back.rows.at(r).state, quint8(4));
        QCOMPARE(back.rows.at(r).values, pk.rows.at(r).values);
    }
}

void TstDataPacket::fuzzFindingsReadBack_data()
{
    QTest::addColumn<QString>("file");
    // Every crash-* file in both fuzz folders becomes one row, named by its folder and file.
    for (const QString &form : {u"xml_packet"_s, u"binary_packet"_s}) {
        const QDir dir(QStringLiteral(RANVEKO_TEST_DATA "/fuzz/") + form);
        for (const QString &name : dir.entryList({u"crash-*"_s}, QDir::Files))
            QTest::newRow(qPrintable(form + u'/' + name)) << dir.filePath(name);
    }
}

// Inputs the fuzz targets once failed on: what is accepted comes back the
// same from every form, or is refused with a message.
void TstDataPacket::fuzzFindingsReadBack()
{
    QFETCH(QString, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    DataPacket first;
    try {
        // The reader is chosen from the bytes themselves; an input that is refused with a
        // RanvekoError ends the case as a pass.
        first = throughTable(DataPacketBinary::looksBinary(bytes) ? DataPacketBinary::read(bytes)
                                                                  : DataPacketXml::read(bytes));
    } catch (const RanvekoError &) {
        return;
    }
    // Binary keeps doubles exactly, so it is compared at 17 digits, enough to tell any two doubles
    // apart; the XML forms usually write 16 digits, so they are compared at 15.
    QCOMPARE(describe(throughTable(DataPacketBinary::read(DataPacketBinary::write(first))), 17), describe(first, 17));
    for (const auto encoding : {DataPacketXml::Encoding::Plain1251, DataPacketXml::Encoding::Utf8})
        QCOMPARE(describe(throughTable(DataPacketXml::read(DataPacketXml::write(first, encoding))), 15),
                 describe(first, 15));
}

// A disk that fills up mid-write (a file-size limit stands in for it, which
// even root cannot pass) must leave the previous file as it was and say why.
void TstDataPacket::failedWriteLeavesOldFile()
{
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"keep.xml"_s);
    DataPacket pk;
    pk.fields = {FieldDef::string(u"Name"_s, 200)};
    pk.rows.push_back({0, {QVariant(u"old"_s)}});
    TableFile::write(path, pk, FileForm::Xml);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    for (int i = 0; i < rows; ++i)
        pk.rows.push_back({0, {QVariant(QString(150, u'ж'))}});
    // The packet must be larger than the limit, so the write fails with either row count.
    QVERIFY(DataPacketXml::write(pk).size() > 4096);
    {
        // The limit lasts only for this block, so the file can be read back afterwards.
        const FileSizeLimit limit(4096);
        EXPECT_ERROR([&] { TableFile::write(path, pk, FileForm::Xml); },
                     u"Cannot create file \"%1\". File too large"_s.arg(QDir::toNativeSeparators(path)));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // No temporary file is left next to the kept one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"keep.xml"_s});
}

void TstDataPacket::saveIntoMissingFolderSaysWhy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"no/such/folder/x.xml"_s);
    EXPECT_ERROR([&] { SaveFile::save(path, "x"); },
                 u"Cannot create file \"%1\". No such file or directory"_s.arg(QDir::toNativeSeparators(path)));
}

void TstDataPacket::readFile_data()
{
    QTest::addColumn<QString>("kind"); // "file", "missing" or "folder"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("error"); // %1 for the path; empty when the read succeeds

    const qint64 mb = 1024 * 1024;
    QTest::newRow("ordinary file") << u"file"_s << QByteArray("ab\0\xE6\r\n") << qint64(100) << QString();
    QTest::newRow("empty file") << u"file"_s << QByteArray() << qint64(0) << QString();
    // The limit is inclusive: a file exactly at the limit is read.
    QTest::newRow("exactly the limit") << u"file"_s << QByteArray(10, 'x') << qint64(10) << QString();
    QTest::newRow("over the limit") << u"file"_s << QByteArray(11, 'x') << qint64(10)
                                    << u"Cannot read file \"%1\". The file is larger than 10 bytes."_s;
    // A limit of 1048576 bytes is reported as 1 MB.
    QTest::newRow("over a limit in megabytes") << u"file"_s << QByteArray(mb + 1, 'x') << mb
                                               << u"Cannot read file \"%1\". The file is larger than 1 MB."_s;
    QTest::newRow("missing file") << u"missing"_s << QByteArray() << qint64(100)
                                  << u"Cannot open file \"%1\". No such file or directory"_s;
    QTest::newRow("folder") << u"folder"_s << QByteArray() << qint64(100)
                            << u"Cannot open file \"%1\". file to open is a directory"_s;
}

void TstDataPacket::readFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(qint64, limit);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // A folder name with Cyrillic letters and a space checks that the path is opened and reported
    // intact.
    const QString path = dir.filePath(u"в папке/x.sxml"_s);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (kind == u"file")
        SaveFile::save(path, content);
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));

    // An empty expected error means the read succeeds and returns the bytes as saved.
    if (error.isEmpty()) {
        QCOMPARE(ReadFile::read(path, limit), content);
        return;
    }
    const QString message = error.arg(QDir::toNativeSeparators(path));
    EXPECT_ERROR([&] { ReadFile::read(path, limit); }, message);
    // Callers that name the file themselves take the reason alone.
    try {
        ReadFile::read(path, limit);
    } catch (const ReadFile::Error &e) {
        // reason() is the part of the message after the quoted path and its full stop.
        QVERIFY(message.endsWith(u"\". "_s + e.reason()));
    }
}

QTEST_GUILESS_MAIN(TstDataPacket)
#include "tst_datapacket.moc"
