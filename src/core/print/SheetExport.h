#pragma once

#include "PrintSheets.h"

#include <functional>
#include <optional>

// Writing prepared sheets to files. Every writer goes through the one
// checked save path, overwrites without asking and throws RanvekoError
// naming the file when it cannot write; the old file then stays whole.
namespace Print {

// Called after each sheet or row block; false cancels (nothing more is written).
using Progress = std::function<bool(int done, int total)>;

enum class Format {
    Pdf, Png, Bmp, Jpeg, Tiff, Gif,                 // page formats: whole sheets
    Html, Xlsx, SpreadsheetXml, Rtf, Odt, Ods, Dbf,  // table-like: header and lines
    Text, Csv,
};

struct FormatInfo
{
    Format format;
    const char16_t *suffix;  // without the dot
    const char16_t *caption; // as the export menu shows it
    bool pages;              // one file per sheet (images)
};
const QList<FormatInfo> &formats();
// By the suffix of a file name (case-insensitive), or nothing.
std::optional<Format> formatForFile(const QString &fileName);
const FormatInfo &info(Format format);

// The file of sheet `number` for an image format: "OUT-1.png", "OUT-2.png"…
QString imageFileName(const QString &out, int number);

// Writes `sheets` as `format` to `out` (images: one file per sheet, named by
// imageFileName, all replacing their old files at the end or none of them).
// `dpi` applies to images. Returns the files written, none when cancelled.
QStringList exportSheets(const PreparedSheets &sheets, Format format, const QString &out, int dpi = 150,
                         const Progress &progress = {});

// Each writer on its own, for the tests and the benchmark.
// `only`: the indexes of the sheets to write, in order (a sheet may repeat,
// for copies); all sheets when empty. `paperMm`: the pages' paper, each sheet
// scaled onto it and centred as a printer does; the sheets' own A3 when empty.
QByteArray toPdf(const PreparedSheets &sheets, const Progress &progress = {}, const QList<int> &only = {},
                 QSizeF paperMm = {});
QByteArray toCsv(const PreparedSheets &sheets);
QByteArray toText(const PreparedSheets &sheets);
QByteArray toHtml(const PreparedSheets &sheets);
QByteArray toSpreadsheetXml(const PreparedSheets &sheets);
QByteArray toRtf(const PreparedSheets &sheets);
QByteArray toOdt(const PreparedSheets &sheets);
QByteArray toOds(const PreparedSheets &sheets);
QByteArray toDbf(const PreparedSheets &sheets);
QByteArray toXlsx(const PreparedSheets &sheets); // throws when the workbook cannot be made

} // namespace Print
