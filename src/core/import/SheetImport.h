#pragma once

#include "ImportLine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Spreadsheets (XLSX and ODS) for the import: one sheet's rows of shown
// texts, then lines as a CSV of the same cells gives them. A first row of
// column captions is a header that places the columns; without one they are
// positional, as in CSV.
namespace SheetImport {

enum class Kind { Xlsx, Ods };

// As much as the spreadsheet programs hold; a filled cell past them, or more
// cells in all than MaxCells (which a repeated ODS cell reaches from a few
// bytes), refuses the file.
constexpr qint64 MaxColumns = 16384;
constexpr qint64 MaxRows = 1048576;
constexpr qint64 MaxCells = 32 * 1024 * 1024;

// The rows that hold a text, in order, each up to its last filled cell: a
// number as the user's locale writes it ("12,5"; the decimals a cell's
// format shows are kept), a date as dd.MM.yyyy, a formula as its last
// value, a merged range's text in its first cell. `sheet` names the sheet,
// the first when empty. Throws RanvekoError naming the file on a damaged,
// encrypted or oversized file and on a sheet it lacks.
QList<QStringList> rows(Kind kind, const QByteArray &bytes, const QString &fileName, const QString &sheet,
                        QChar decimalPoint);
QList<ImportLine> lines(Kind kind, const QByteArray &bytes, const QString &fileName, const QString &sheet,
                        QChar decimalPoint);

// ---- for the readers

using RowSink = std::function<void(QStringList &&)>;

// What a reader reports a failure with.
struct Source
{
    QString fileName;
    QString sheet; // once it is known
};

// Thrown by a reader for a file that is no sheet of its kind; rows() words
// the message.
struct NotASheet
{
    QString reason;
};
// Thrown for a file that is a sheet but is refused as it is.
struct Refused
{
    QString reason;
};

// Collects a row's cells, keeps the limits and hands on the rows that hold
// a text.
class Rows
{
public:
    Rows(const Source &source, RowSink sink) : m_source(source), m_sink(std::move(sink)) {}

    void startRow(qint64 index);
    // An empty text only takes its place.
    void cell(qint64 column, const QString &text, qint64 repeat = 1);
    void endRow(qint64 repeat = 1);

private:
    const Source &m_source;
    RowSink m_sink;
    QStringList m_cells;
    qint64 m_row = 0;
    qint64 m_cellCount = 0;
};

// A number as the user would type it: rounded to the 15 digits a
// spreadsheet shows, then with at least `minDecimals` and at most
// `maxDecimals` decimals (the shortest text when maxDecimals < 0), no
// exponent, the given decimal separator.
QString numberText(double value, int minDecimals, int maxDecimals, QChar decimalPoint);

} // namespace SheetImport
