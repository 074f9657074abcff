/*
 * Describes the export formats in one static table and maps formats to file suffixes and to
 * per-sheet image names. info and formatForFile search that table in order; every Format value has
 * an entry, which info relies on.
 */
#include "SheetExport.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Print {

const QList<FormatInfo> &formats()
{
    // pages is true only for the five image formats, which exportSheets writes one file per sheet.
    static const QList<FormatInfo> all = {
        {Format::Pdf, u"pdf", u"PDF", false},
        {Format::Html, u"html", u"HTML", false},
        {Format::Xlsx, u"xlsx", u"Книга Excel", false},
        {Format::SpreadsheetXml, u"xml", u"Excel XML", false},
        {Format::Rtf, u"rtf", u"RTF", false},
        {Format::Bmp, u"bmp", u"Рисунок BMP", true},
        {Format::Jpeg, u"jpg", u"Рисунок JPEG", true},
        {Format::Tiff, u"tif", u"Рисунок TIFF", true},
        {Format::Gif, u"gif", u"Рисунок GIF", true},
        {Format::Png, u"png", u"Рисунок PNG", true},
        {Format::Text, u"txt", u"Текст", false},
        {Format::Csv, u"csv", u"CSV", false},
        {Format::Ods, u"ods", u"Таблица OpenDocument", false},
        {Format::Odt, u"odt", u"Текст OpenDocument", false},
        {Format::Dbf, u"dbf", u"DBF", false},
    };
    return all;
}

const FormatInfo &info(Format format)
{
    for (const FormatInfo &f : formats())
        if (f.format == format)
            return f;
    Q_UNREACHABLE();
}

std::optional<Format> formatForFile(const QString &fileName)
{
    // Alternative spellings are folded onto the table's suffixes: "Plan.JPEG" gives "jpg" and so
    // Jpeg, and "xml" gives SpreadsheetXml.
    QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"jpeg")
        suffix = u"jpg"_s;
    else if (suffix == u"tiff")
        suffix = u"tif"_s;
    else if (suffix == u"htm")
        suffix = u"html"_s;
    for (const FormatInfo &f : formats())
        if (suffix == f.suffix)
            return f.format;
    return std::nullopt;
}

QString imageFileName(const QString &out, int number)
{
    const QFileInfo fi(out);
    const QString dot = fi.suffix().isEmpty() ? QString() : u"."_s + fi.suffix();
    // The number goes before the last suffix: "out.png" with 2 gives "out-2.png", "a.b.png" gives
    // "a.b-2.png", and "out" with no suffix gives "out-2".
    return out.chopped(dot.size()) + u"-%1"_s.arg(number) + dot;
}

} // namespace Print
