#pragma once

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class Table;

// The printed form: the specification laid out on A3 landscape sheets of
// framed cells, in millimetres from the paper's top left corner. Everything
// printed, previewed or exported is read from these cells, so a correction
// made on a prepared sheet reaches every output.
namespace Print {

inline constexpr double PaperWidth = 420.0;
inline constexpr double PaperHeight = 297.0;
inline constexpr int Columns = 9;

// Line widths are given in px of 1/96 inch.
inline constexpr double pxToMm(double px) { return px * 25.4 / 96.0; }

enum class Area {
    Side,        // approval cells left of the frame, text turned 90° reading upwards
    Header,      // column header, first sheet only
    Row,         // one line of the specification
    FullBlock,   // title block of the first sheet
    ShortBlock,  // title block of every further sheet
};

enum class HAlign { Left, Center, Right };

struct Cell
{
    QRectF rect;           // mm
    QString text;          // without a final line break
    double fontPt = 9.0;   // Arial
    HAlign align = HAlign::Center;
    double linePx = 0.5;   // frame width; 0: no frame
    Area area = Area::Row;
    int row = -1;          // Row: index of the row on its sheet
    int column = -1;       // Header and Row: 0..8; blocks and side: -1
    bool turned = false;   // text reads upwards
    // What fills the text when sheets are prepared: a profile variable
    // 'a'…'p', DateVar, SheetsVar (the number of sheets), or 0: fixed text.
    char16_t variable = 0;
    static constexpr char16_t DateVar = u'D';
    static constexpr char16_t SheetsVar = u'N';

    // Header and row cells are corrected on a double click, the blocks and
    // the side cells on a single click.
    bool editsOnDoubleClick() const { return area == Area::Header || area == Area::Row; }
    bool operator==(const Cell &) const = default;
};

// A frame line with no text: the sheet frame and the heavy outlines of the
// title blocks, drawn over the cells' own frames.
struct Outline
{
    QRectF rect;
    double linePx = 1.5;
    bool operator==(const Outline &) const = default;
};

struct Sheet
{
    int number = 1;        // 1-based
    int rows = 0;          // rows of specification lines on this sheet
    QList<Cell> cells;
    QList<Outline> outlines;
    bool modified = false; // a cell was corrected in the preview

    bool hasHeader() const { return number == 1; }
    // The cell under a point in mm (the smallest that holds it), or -1.
    int cellAt(QPointF mm) const;
    // Every frame to draw, cells' and outlines', thinnest first so that the
    // heavy outlines go over the thin lines they share.
    QList<Outline> frames() const;
    bool operator==(const Sheet &) const = default;
};

// What the title blocks show: the sixteen profile variables a…p by their
// letter, and the date already in the locale's short format.
struct Variables
{
    QString letters[16]; // a = sh11 … f = sh16, g = sh21 … l = sh26, m = Tip, n = Shifr, o = Nazn, p = NameObj
    QString date;

    QString value(QChar letter) const; // exact, case-sensitive; empty for any other name
};

// The sixteen variables from the current row of the profile table (none,
// closed or empty: empty texts), and the date in the locale's short format.
Variables variablesFrom(const Table *CDSShtamp, QDate date);

// The nine column texts of every line the table shows, in its shown order;
// a closed table has none.
QList<QStringList> linesFrom(const Table &CDSVedaz);

struct Layout
{
    static constexpr int FirstSheetRows = 18;
    static constexpr int FurtherSheetRows = 22;
    static int sheetCount(int lines);
    // The rows of sheet `number` (1-based) when `lines` lines are printed.
    static int rowsOn(int number, int lines);
};

// A sheet's cells with empty texts everywhere (captions and fixed texts
// filled): the shape every sheet of that number and row count has.
Sheet blankSheet(int number, int rows);

class PreparedSheets
{
public:
    PreparedSheets() = default;

    // Lays the lines out: 18 rows on the first sheet, 22 on every other,
    // the number of sheets filled in after the last line.
    static PreparedSheets prepare(const QList<QStringList> &lines, const Variables &vars);

    const QList<Sheet> &sheets() const { return m_sheets; }
    int count() const { return int(m_sheets.size()); }
    const Sheet &sheet(int index) const { return m_sheets.at(index); }
    bool isEmpty() const { return m_sheets.isEmpty(); }

    // A correction on one prepared sheet: sets the text and marks the sheet.
    void setCellText(int sheet, int cell, const QString &text);

    // The header texts (line breaks inside kept, empty lines around dropped)
    // and every row's nine texts in sheet order: what table-like formats carry.
    QStringList headerTexts() const;
    QList<QStringList> rowTexts() const;

    // The prepared-sheets file: a small versioned JSON document holding the
    // sheets' texts; the geometry follows from the sheet numbers and rows.
    QByteArray toFileBytes() const;
    // Throws RanvekoError with a clear message on a damaged or foreign file.
    static PreparedSheets fromFileBytes(const QByteArray &bytes);

    bool operator==(const PreparedSheets &other) const;

private:
    QList<Sheet> m_sheets;
};

// Header captions as printed (with their leading empty lines).
QStringList headerCaptions();

} // namespace Print
