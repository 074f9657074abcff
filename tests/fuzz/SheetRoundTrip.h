#pragma once

#include "ImportRoundTrip.h"
#include "core/import/ImportText.h"
#include "core/import/SheetImport.h"
#include "core/print/PrintSheets.h"
#include "core/common/ZipWriter.h"
#include "core/print/TableExport.h"

// What the spreadsheet targets share: a refusal names the file; accepted
// lines round-trip through the tables, and what a specification keeps of
// them, written as the printed form's spreadsheet of the same kind, reads
// back as the same lines.
namespace SheetRoundTrip {

// An archive is read as it is; anything else is taken for the sheet's XML in
// an archive of sound parts, so that mutations reach the XML readers rather
// than stopping at deflate's checksums.
inline QByteArray archiveOf(SheetImport::Kind kind, const QByteArray &input)
{
    if (input.startsWith("PK"))
        return input;
    ZipWriter zip(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    const auto add = [&zip](const char *name, const QByteArray &data) {
        zip.add(QString::fromLatin1(name), data, ZipWriter::Method::Stored);
    };
    if (kind == SheetImport::Kind::Ods) {
        add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
        add("content.xml", input);
        return zip.finish();
    }
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    add("_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
                           + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    add("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel
                               + "\"><sheets><sheet name=\"s\" r:id=\"rId1\"/></sheets></workbook>");
    add("xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
            + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel
            + "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel
            + "/styles\" Target=\"styles.xml\"/></Relationships>");
    add("xl/sharedStrings.xml", "<sst><si><t>Наименование</t></si><si><t>Масса</t></si><si><r><t>Кран</t></r>"
                                "<r><t> Ду15</t></r></si><si><t>12,5</t></si></sst>");
    add("xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00\"/></numFmts><cellXfs>"
                         "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"10\"/>"
                         "</cellXfs></styleSheet>");
    add("xl/worksheets/sheet1.xml", input);
    return zip.finish();
}

inline void run(SheetImport::Kind kind, const uint8_t *data, size_t size)
{
    const QByteArray bytes = archiveOf(kind, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString name = QStringLiteral("fuzz %2.sheet");
    const QChar point = ImportText::localeDecimalPoint();
    QList<ImportLine> lines;
    try {
        lines = SheetImport::lines(kind, bytes, name, {}, point);
    } catch (const RanvekoError &e) {
        if (!e.message().contains(QLatin1Char('"') + name + QLatin1Char('"')))
            PacketRoundTrip::die("a refusal that does not name the file");
        return;
    }
    // A row repeated a million times is a sheet the reader takes, but the
    // tables and writers behind it are no part of this target: their round
    // trips stay within the fuzzer's time per input.
    if (lines.size() > 20000)
        return;
    ImportRoundTrip::run(lines);

    Table spec(QStringLiteral("CDSVedaz"));
    spec.setFields(Schemas::vedaz());
    spec.createDataSet();
    ImportCommands::appendToVedaz(spec, lines);
    const QList<QStringList> rows = Print::linesFrom(spec);
    QStringList header = Print::headerCaptions();
    for (QString &caption : header)
        caption = caption.trimmed();
    const QByteArray written = kind == SheetImport::Kind::Xlsx ? Print::TableExport::xlsx(header, rows)
                                                               : Print::TableExport::ods(header, rows);
    const QList<ImportLine> back = SheetImport::lines(kind, written, name, {}, point);
    if (back.size() != rows.size())
        PacketRoundTrip::die("the written sheet reads back another number of lines");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // a mass cut to its field ("0,30000000") reads back as the CSV's would
        QStringList expected = rows[i].mid(1);
        expected[6] = ImportText::csvMass(expected[6], point);
        for (int f = 0; f < ImportLine::Count; ++f) {
            if (back[i].values[size_t(f)] != expected[f]) {
                std::fprintf(stderr, "line %lld field %d: '%s' became '%s'\n", static_cast<long long>(i), f,
                             qPrintable(expected[f]), qPrintable(back[i].values[size_t(f)]));
                PacketRoundTrip::die("the written sheet reads back other texts");
            }
        }
    }
}

} // namespace SheetRoundTrip
