/*
 * Tests ZipReader against one-entry archives from ZipWriter, some of them patched afterwards: a
 * header flag set, a false declared size, a changed stored byte, or bytes removed. Each refused
 * case must throw ZipReader::Error of the expected kind, with the expected reason where one is
 * given, and a message naming the archive. Parts within the limits must read back whole, and
 * opening an absent file must throw with the system's message.
 */
#include "core/common/ZipReader.h"
#include "core/common/ZipWriter.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

using Kind = ZipReader::Error::Kind;

namespace {

QByteArray archiveOf(const QByteArray &data, ZipWriter::Method method = ZipWriter::Method::Deflated)
{
    ZipWriter zip;
    zip.add(u"part.xml"_s, data, method);
    return zip.finish();
}

// The offsets of the one entry's local and central headers.
qsizetype centralHeader(const QByteArray &archive)
{
    return archive.lastIndexOf("PK\x01\x02");
}

// ORs the flag into the general-purpose bit flags of both headers: offset 6 of the local header,
// which sits at byte 0 because there is one entry, and offset 8 of the central header.
void setFlag(QByteArray &archive, quint16 flag)
{
    const qsizetype central = centralHeader(archive);
    for (const qsizetype at : {qsizetype(6), central + 8}) {
        const auto flags = qFromLittleEndian<quint16>(archive.constData() + at);
        qToLittleEndian(quint16(flags | flag), archive.data() + at);
    }
}

// Overwrites the uncompressed size, at offset 22 of the local header and offset 24 of the central
// header, so the headers no longer tell the truth about the data.
void declareSize(QByteArray &archive, quint32 size)
{
    qToLittleEndian(size, archive.data() + 22);
    qToLittleEndian(size, archive.data() + centralHeader(archive) + 24);
}

} // namespace

Q_DECLARE_METATYPE(ZipReader::Error::Kind)

class TstZip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refused_data();
    void refused();
    void withinLimits();
    void fromFile();
};

void TstZip::refused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reason");

    const QByteArray text = "Name;Tip;Cod\n";
    const QByteArray zeros(2 * 1024 * 1024, '\0'); // packs to a few kilobytes
    const QByteArray xml = u"<row><c>Воздуховод</c></row>"_s.toUtf8().repeated(50);

    QByteArray encrypted = archiveOf(xml, ZipWriter::Method::Stored);
    setFlag(encrypted, 0x0001);
    // The 2 MiB of zeros now declares 4096 bytes, so the ratio must be caught while inflating and
    // not only from the header.
    QByteArray lying = archiveOf(zeros);
    declareSize(lying, 4096);
    // Stored data starts after the 30-byte local header and the 8-byte name, at byte 38, so index
    // 43 is its sixth byte.
    QByteArray spoiled = archiveOf(xml, ZipWriter::Method::Stored);
    spoiled[30 + 8 + 5] = 'X'; // a byte of the stored part: its CRC no longer holds
    QByteArray cut = archiveOf(xml);
    // Removes 20 bytes from inside the deflated data, so the data and everything after it sit 20
    // bytes earlier than the headers say.
    cut.remove(40, 20);

    QTest::newRow("CSV text") << text << Kind::NotZip << u"это не архив ZIP"_s;
    QTest::newRow("empty") << QByteArray() << Kind::NotZip << u"файл пуст"_s;
    QTest::newRow("missing part") << archiveOf(xml) << Kind::Missing << u"в нём нет части «other.xml»"_s;
    QTest::newRow("encrypted part") << encrypted << Kind::Encrypted << u"часть «part.xml» зашифрована"_s;
    QTest::newRow("bomb by its declared size")
        << archiveOf(zeros) << Kind::TooLarge
        << u"часть «part.xml» распаковывается больше чем в 100 раз против своего сжатого размера"_s;
    QTest::newRow("bomb declaring a small size")
        << lying << Kind::TooLarge
        << u"часть «part.xml» распаковывается больше чем в 100 раз против своего сжатого размера"_s;
    // An empty reason makes refused() skip comparing reasons, checking only the kind and the
    // message prefix.
    QTest::newRow("CRC of a part") << spoiled << Kind::Damaged << QString();
    QTest::newRow("bytes cut out") << cut << Kind::Damaged << QString();
}

// Every refusal is an Error of its kind naming the archive; a part that
// cannot be trusted gives no bytes at all.
void TstZip::refused()
{
    QFETCH(QByteArray, archive);
    QFETCH(Kind, kind);
    QFETCH(QString, reason);
    try {
        const ZipReader zip(archive, u"list.xlsx"_s);
        // Only the Missing row asks for a part the archive lacks; every other row fails on the
        // content of its single part.
        zip.read(kind == Kind::Missing ? u"other.xml"_s : u"part.xml"_s);
        QFAIL("the archive was read");
    } catch (const ZipReader::Error &e) {
        QCOMPARE(e.kind(), kind);
        if (!reason.isEmpty())
            QCOMPARE(e.reason(), reason);
        QVERIFY2(e.message().startsWith(u"Архив \"list.xlsx\" не прочитан: "_s), qPrintable(e.message()));
    }
}

// A part that packs well but stays under the ratio, and one stored, read whole.
void TstZip::withinLimits()
{
    QByteArray varied;
    for (int i = 0; i < 20000; ++i)
        varied += "<c r=\"A" + QByteArray::number(i) + "\"><v>" + QByteArray::number(i * 7 % 1000) + "</v></c>";
    const ZipReader deflated(archiveOf(varied), u"a.zip"_s);
    QCOMPARE(deflated.read(u"part.xml"_s), varied);
    // Stored, the zeros have a ratio of 1, so data that would be a bomb when deflated passes here.
    const QByteArray zeros(64 * 1024, '\0');
    const ZipReader stored(archiveOf(zeros, ZipWriter::Method::Stored), u"b.zip"_s);
    QCOMPARE(stored.read(u"part.xml"_s), zeros);
    QVERIFY(stored.contains(u"part.xml"_s));
    QVERIFY(!stored.contains(u"other.xml"_s));
}

void TstZip::fromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing.xlsx"_s);
    try {
        // The path lies in a fresh temporary folder and was never created.
        ZipReader::fromFile(path);
        QFAIL("a missing file was read");
    } catch (const RanvekoError &e) {
        QCOMPARE(e.message(), u"Cannot open file \"%1\". No such file or directory"_s.arg(path));
    }
}

QTEST_GUILESS_MAIN(TstZip)
#include "tst_zip.moc"
