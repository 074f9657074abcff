/*
 * Builds small spreadsheet packages in memory for reader tests and returns each as the bytes from
 * ZipWriter::finish. xlsx assembles the package relationships, workbook, workbook relationships,
 * shared strings, styles and one worksheet of an OOXML book. ods assembles a one-table
 * OpenDocument package, and odsRow produces row markup to hand to it as `rows`. Every caller
 * fragment is put in by QString::arg without checks, so it must already be well-formed XML in the
 * namespaces the enclosing part declares.
 */
#pragma once

#include "core/common/ZipWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small spreadsheets made part by part, each showing one thing a reader has
// to get right; whole books from a real spreadsheet program live under
// tests/data/sheets/.
namespace SheetFixture {

// An XLSX book of one sheet, "Лист1": `rows` is the sheet's <sheetData>
// content, `shared` the shared strings' <si> items, `styles` the style
// part's <numFmts> and <cellXfs>.
inline QByteArray xlsx(const QString &rows, const QString &shared = {}, const QString &styles = {},
                       bool date1904 = false, const QString &afterData = {})
{
    // Both namespaces are used by several parts below: `main` is the element namespace of
    // workbook, strings, styles and sheet, and `rel` serves both the r: prefix and the
    // relationship Type prefix.
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    ZipWriter zip;
    // The package's root relationship is how a reader finds xl/workbook.xml; without it no other
    // part can be reached.
    zip.add(QStringLiteral("_rels/.rels"),
            QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>"
                           "</Relationships>")
                .arg(rel)
                .toUtf8());
    // date1904 becomes "1" or "0", so a test can choose the date epoch. The sheet's r:id "rId1"
    // must match the worksheet relationship written next.
    zip.add(QStringLiteral("xl/workbook.xml"),
            QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><workbookPr date1904=\"%3\"/><sheets>"
                           "<sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
                .arg(main, rel, date1904 ? QStringLiteral("1") : QStringLiteral("0"))
                .toUtf8());
    // The shared-strings target is absolute ("/xl/sharedStrings.xml") while the others are
    // relative to xl/, so a reader of these books has to resolve both forms of target.
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                           "<Relationship Id=\"rId2\" Type=\"%1/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
                           "<Relationship Id=\"rId3\" Type=\"%1/styles\" Target=\"styles.xml\"/>"
                           "</Relationships>")
                .arg(rel)
                .toUtf8());
    // The shared-strings and style parts are always present, even when their fragment is empty,
    // giving an empty <sst> or <styleSheet>.
    zip.add(QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("<sst xmlns=\"%1\">%2</sst>").arg(main, shared).toUtf8());
    zip.add(QStringLiteral("xl/styles.xml"),
            QStringLiteral("<styleSheet xmlns=\"%1\">%2</styleSheet>").arg(main, styles).toUtf8());
    // A multi-argument arg substitutes in one pass, so a "%1" inside rows or afterData stays
    // literal text. afterData lands after </sheetData> inside <worksheet>.
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><sheetData>%3</sheetData>%4</worksheet>")
                .arg(main, rel, rows, afterData)
                .toUtf8());
    return zip.finish();
}

// An ODS document of one sheet, `name`: `rows` is the table's content.
inline QByteArray ods(const QString &rows, const QString &name = QStringLiteral("Лист1"),
                      const QByteArray &manifest = {})
{
    ZipWriter zip;
    // mimetype is the first entry and stored uncompressed, as the OpenDocument packaging rules
    // require for readers that sniff it.
    zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", ZipWriter::Method::Stored);
    // With no manifest given, the package has no META-INF/manifest.xml at all.
    if (!manifest.isEmpty())
        zip.add(QStringLiteral("META-INF/manifest.xml"), manifest);
    // content.xml declares only the office, text and table prefixes, so row fragments may use just
    // those three.
    zip.add(QStringLiteral("content.xml"),
            QStringLiteral("<office:document-content"
                           " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
                           "<office:body><office:spreadsheet><table:table table:name=\"%1\">%2</table:table>"
                           "</office:spreadsheet></office:body></office:document-content>")
                .arg(name, rows)
                .toUtf8());
    return zip.finish();
}

// An ODS row of string cells, an empty text an empty cell.
inline QString odsRow(const QStringList &texts)
{
    // Each text becomes one string cell, escaped with toHtmlEscaped, so "A&B" is written as
    // "A&amp;B". An empty text gives a self-closing cell with no value type.
    QString out = QStringLiteral("<table:table-row>");
    for (const QString &t : texts)
        out += t.isEmpty() ? QStringLiteral("<table:table-cell/>")
                           : QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                                            "</table:table-cell>")
                                 .arg(t.toHtmlEscaped());
    return out + QStringLiteral("</table:table-row>");
}

} // namespace SheetFixture
