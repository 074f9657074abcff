/*
 * Builds the printed form of a specification and keeps it as editable text. blankSheet assembles
 * one sheet from fixed geometry through Builder, which offsets every rectangle by a block's
 * origin: the frame, the side approval cells, a header on sheet 1, the rows, and a full or short
 * title block. prepare then fills those cells with profile variables, the date, the sheet count
 * and the specification lines. The order of cells that blankSheet produces is a shared contract.
 * The file stores only texts by cell index and rebuilds the geometry from each sheet's number and
 * rows, so fromFileBytes refuses a sheet whose text count differs. headerTexts and rowTexts read
 * the corrected texts back for table-like exports.
 */
#include "PrintSheets.h"

#include "core/common/Error.h"
#include "core/data/Table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <array>

using namespace Qt::StringLiterals;

namespace Print {

namespace {

// The file's "format" tag; fromFileBytes refuses any document whose tag differs, before looking at
// the version.
const QString FileFormat = u"ranveko-prepared-sheets"_s;
// Must match exactly on reading: a file of any other version, or with no version (read as -1), is
// refused.
constexpr int FileVersion = 1;
// More than a table of the largest size can print.
constexpr int MaxSheets = 100000;

// Rows are placed in hundredths of a millimetre so that the 18th row is
// found to fit exactly as on paper.
constexpr int RowPitch = 1021;
// Row tops, in the same hundredths of a millimetre: 40 mm from the paper's top on the first sheet,
// where the header cells end, and 5 mm on further sheets; the rows must end by 233 mm.
constexpr int FirstRowTop = 4000;
constexpr int FurtherRowTop = 500;
constexpr int TableBottom = 23300;

// Left and right edges in mm of the nine columns, shared by header and row cells; the first starts
// on the frame's left line at 25 mm and the last ends at 414.5, just inside its right line at 415.
constexpr double ColumnX[Columns][2] = {{25, 44.5},    {44.5, 174.4},  {174.4, 234.4}, {234.4, 269.4}, {269.4, 314.4},
                                        {314.4, 334.4}, {334.5, 354.5}, {354.4, 379.4}, {379.5, 414.5}};
// The seven edges, in mm from a title block's left side, of the six columns of its change table
// and of the signature rows under it.
constexpr double ChangeColumns[7] = {0, 10, 20, 30, 40, 55, 65};

// Table fields read for the nine columns, in column order.
constexpr QStringView FieldNames[Columns] = {u"NRec", u"Name", u"Tip", u"Cod", u"Zavod",
                                             u"EdIzm", u"Kolvo", u"MassaEd", u"Prim"};
// Profile fields in letter order: index i fills variable 'a' + i.
constexpr QStringView ProfileFields[16] = {u"sh11", u"sh12", u"sh13", u"sh14", u"sh15", u"sh16", u"sh21", u"sh22",
                                           u"sh23", u"sh24", u"sh25", u"sh26", u"Tip", u"Shifr", u"Nazn", u"NameObj"};

static_assert((TableBottom - FirstRowTop) / RowPitch == Layout::FirstSheetRows);
static_assert((TableBottom - FurtherRowTop) / RowPitch == Layout::FurtherSheetRows);

// Appends cells and outlines to one sheet, with every coordinate taken relative to origin, so a
// title block is laid out from its own top left corner.
struct Builder
{
    Sheet &sheet;
    QPointF origin;

    // Returns the appended cell so the caller can set its row, column, variable or turned flag;
    // callers use the reference at once, before the next add, because appending may move the
    // list's storage.
    Cell &add(Area area, double x1, double y1, double x2, double y2, const QString &text, double pt, HAlign align,
              double px)
    {
        Cell c;
        c.rect = QRectF(QPointF(origin.x() + x1, origin.y() + y1), QPointF(origin.x() + x2, origin.y() + y2));
        c.text = text;
        c.fontPt = pt;
        c.align = align;
        c.linePx = px;
        c.area = area;
        sheet.cells.append(c);
        return sheet.cells.last();
    }
    void outline(double x1, double y1, double x2, double y2, double px)
    {
        sheet.outlines.append(
            {QRectF(QPointF(origin.x() + x1, origin.y() + y1), QPointF(origin.x() + x2, origin.y() + y2)), px});
    }
};

// Three approval cells left of the frame, each a caption strip at 15–20 mm beside a value strip at
// 20–25 mm, both turned; only the signature-and-date value is filled, with the date.
void addSide(Sheet &s)
{
    Builder b{s, {}};
    const struct
    {
        double y1, y2;
        const char16_t *caption;
        bool dated;
    } cells[] = {{206.9, 231.9, u"Взам. инв. №", false},
                 {231.9, 266.9, u"Подп. и дата", true},
                 {267.0, 292.0, u"Инв. № подп.", false}};
    for (const auto &c : cells) {
        b.add(Area::Side, 15, c.y1, 20, c.y2, QString::fromUtf16(c.caption), 9, HAlign::Center, 1.5).turned = true;
        // the date goes at the upper end of its cell, which is where upward text ends
        Cell &value = b.add(Area::Side, 20, c.y1, 25, c.y2, {}, 9, HAlign::Right, 1.5);
        value.turned = true;
        if (c.dated)
            value.variable = Cell::DateVar;
    }
}

void addHeader(Sheet &s)
{
    Builder b{s, {}};
    const QStringList captions = headerCaptions();
    // The column index lets headerTexts put a corrected caption back in its place.
    for (int col = 0; col < Columns; ++col)
        b.add(Area::Header, ColumnX[col][0], 5, ColumnX[col][1], 40, captions[col], 9.75, HAlign::Center, 1).column =
            col;
}

void addRows(Sheet &s, int rows)
{
    Builder b{s, {}};
    // Rows start under the header on the first sheet and near the frame's top on others.
    const int top = s.hasHeader() ? FirstRowTop : FurtherRowTop;
    for (int r = 0; r < rows; ++r) {
        // Hundredths are summed as integers before dividing, so no rounding builds up: row 17 of
        // the first sheet starts at (4000 + 17 × 1021) / 100 = 213.57 mm, and each cell spans 0.21
        // to 10.21 mm below its row's top.
        const double y = (top + r * RowPitch) / 100.0;
        for (int col = 0; col < Columns; ++col) {
            Cell &c = b.add(Area::Row, ColumnX[col][0], y + 0.21, ColumnX[col][1], y + 10.21, {}, 8.25,
                            HAlign::Center, 1);
            // The row on this sheet and the column let prepare fill the cell from the right line
            // and let rowTexts read it back.
            c.row = r;
            c.column = col;
        }
    }
}

// The change table of a title block: empty rows of 5 mm from its top, then
// the captions' row.
struct ChangeTable
{
    // Empty rows above the captions, each 5 mm tall; pt is their font size, and the captions' row
    // has its own alignment and frame width.
    int rows;
    double pt;
    std::array<const char16_t *, 6> captions;
    HAlign captionAlign;
    double captionPx;
};

// Lays the six columns across the seven edges of ChangeColumns; four empty rows put the captions
// at 20–25 mm, two at 10–15 mm.
void addChangeTable(Builder &b, Area a, const ChangeTable &t)
{
    for (int r = 0; r < t.rows; ++r)
        for (int col = 0; col < 6; ++col)
            b.add(a, ChangeColumns[col], r * 5, ChangeColumns[col + 1], r * 5 + 5, {}, t.pt, HAlign::Left, 0.5);
    const double y = t.rows * 5;
    for (int col = 0; col < 6; ++col)
        b.add(a, ChangeColumns[col], y, ChangeColumns[col + 1], y + 5, QString::fromUtf16(t.captions[col]), 8.25,
              t.captionAlign, t.captionPx);
}

void addFullBlock(Sheet &s)
{
    // Origin (230, 237) with a block 185 × 55 mm puts its bottom right corner at (415, 292), the
    // frame's corner.
    Builder b{s, {230, 237}};
    const Area a = Area::FullBlock;
    addChangeTable(b, a, {4, 9, {u"Изм.", u"Кол.уч.", u"Лист", u"№ док.", u"Подп.", u"Дата"}, HAlign::Center, 0.5});
    // Six signature rows under the change table at 25–55 mm: variables a–f in the first column,
    // g–l in the second, an unfilled third column and the date in the fourth.
    for (int r = 0; r < 6; ++r) {
        const double y = 25 + r * 5;
        b.add(a, 0, y, 20, y + 5, {}, 9, HAlign::Left, 0.5).variable = char16_t(u'a' + r);
        b.add(a, 20, y, 40, y + 5, {}, 8.25, HAlign::Left, 0.5).variable = char16_t(u'g' + r);
        b.add(a, 40, y, 55, y + 5, {}, 8.25, HAlign::Left, 0.5);
        b.add(a, 55, y, 65, y + 5, {}, 6, HAlign::Center, 0.5).variable = Cell::DateVar;
    }
    b.add(a, 65, 0, 185, 10, {}, 14.25, HAlign::Center, 1.5).variable = u'm';
    b.add(a, 65, 10, 185, 25, {}, 9, HAlign::Center, 1.5).variable = u'n';
    b.add(a, 65, 25, 135, 40, {}, 9, HAlign::Center, 1.5).variable = u'o';
    b.add(a, 135, 25, 150, 30, u"Стадия"_s, 9, HAlign::Center, 1.5);
    b.add(a, 150, 25, 165, 30, u"Лист"_s, 9, HAlign::Center, 1.5);
    b.add(a, 165, 25, 185, 30, u"Листов"_s, 9, HAlign::Center, 1.5);
    b.add(a, 135, 30, 150, 40, u"П"_s, 9.75, HAlign::Center, 1.5);
    // The sheet number is fixed text when the sheet is built; the count of sheets is left for
    // fill, because it is known only after all lines are laid out.
    b.add(a, 150, 30, 165, 40, QString::number(s.number), 9.75, HAlign::Center, 1.5);
    b.add(a, 165, 30, 185, 40, {}, 9.75, HAlign::Center, 1.5).variable = Cell::SheetsVar;
    b.add(a, 65, 40, 135, 55, {}, 15.75, HAlign::Center, 1.5).variable = u'p';
    b.add(a, 135, 40, 185, 55, {}, 9, HAlign::Left, 1.5);
    // Heavy outlines over the change table's columns, the three left signature columns and the
    // whole block; frames() puts them after the thinner cell frames.
    for (int col = 0; col < 6; ++col)
        b.outline(ChangeColumns[col], 0, ChangeColumns[col + 1], 25, 1.5);
    b.outline(0, 25, 20, 55, 1.5);
    b.outline(20, 25, 40, 55, 1.5);
    b.outline(40, 25, 55, 55, 1.5);
    b.outline(0, 0, 185, 55, 1.5);
}

void addShortBlock(Sheet &s)
{
    // Origin (230, 277) with a block 15 mm tall again ends at the frame's corner (415, 292).
    Builder b{s, {230, 277}};
    const Area a = Area::ShortBlock;
    addChangeTable(b, a, {2, 9.75, {u"Изм.", u"Кол.уч.", u"Лист", u"№док.", u"Подпись", u"Дата"}, HAlign::Left, 1.5});
    // This wide cell has no variable, so fill leaves it empty.
    b.add(a, 65, 0, 175, 15, {}, 14.25, HAlign::Left, 1.5);
    b.add(a, 175, 0, 185, 5, u"Лист"_s, 9.75, HAlign::Left, 1.5);
    b.add(a, 175, 5, 185, 15, QString::number(s.number), 9.75, HAlign::Center, 1.5);
    b.outline(0, 0, 65, 10, 1.5);
    b.outline(0, 0, 185, 15, 1.5);
}

// Profile variables, the date and the number of sheets into a blank sheet.
void fill(Sheet &s, const Variables &vars, int sheetCount)
{
    // DateVar 'D' and SheetsVar 'N' are capitals, outside 'a'…'p', so they never collide with a
    // profile letter; any other nonzero variable is looked up by letter, and a cell with 0 keeps
    // its text.
    for (Cell &c : s.cells) {
        if (c.variable == Cell::DateVar)
            c.text = vars.date;
        else if (c.variable == Cell::SheetsVar)
            c.text = QString::number(sheetCount);
        else if (c.variable)
            c.text = vars.value(QChar(c.variable));
    }
}

// Reports a file whose structure is bad; fromFileBytes calls it for every fault it finds after the
// format and version checks.
[[noreturn]] void damaged(const QString &why)
{
    throw RanvekoError(u"Файл подготовленных листов повреждён: %1."_s.arg(why));
}

} // namespace

// Borders count as inside, so a point on a line shared by two cells lies in both and the smaller
// one wins; with equal areas the strict comparison keeps the earlier cell, and a point in no cell,
// such as the margin, gives -1.
int Sheet::cellAt(QPointF mm) const
{
    int best = -1;
    double bestArea = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QRectF &r = cells[i].rect;
        if (mm.x() < r.left() || mm.x() > r.right() || mm.y() < r.top() || mm.y() > r.bottom())
            continue;
        const double area = r.width() * r.height();
        if (best < 0 || area < bestArea) {
            best = int(i);
            bestArea = area;
        }
    }
    return best;
}

// stable_sort keeps list order among equal widths, so at one width the cell frames still come
// before the outlines appended after them.
QList<Outline> Sheet::frames() const
{
    QList<Outline> all;
    all.reserve(cells.size() + outlines.size());
    for (const Cell &c : cells)
        if (c.linePx > 0)
            all.append({c.rect, c.linePx});
    all.append(outlines);
    std::stable_sort(all.begin(), all.end(), [](const Outline &a, const Outline &b) { return a.linePx < b.linePx; });
    return all;
}

QString Variables::value(QChar letter) const
{
    const char16_t c = letter.unicode();
    // Letters 'a'…'p' index letters[0…15]; any other character, including the D and N markers,
    // gives an empty string.
    return c >= u'a' && c <= u'p' ? letters[c - u'a'] : QString();
}

Variables variablesFrom(const Table *profile, QDate date)
{
    Variables v;
    // A missing, inactive or empty profile leaves all sixteen letters empty; the date is formatted
    // in every case, with the default locale.
    if (profile && profile->isActive() && !profile->isEmpty())
        for (int i = 0; i < 16; ++i)
            v.letters[i] = profile->text(ProfileFields[i]);
    v.date = QLocale().toString(date, QLocale::ShortFormat);
    return v;
}

QList<QStringList> linesFrom(const Table &t)
{
    QList<QStringList> lines;
    if (!t.isActive())
        return lines;
    // Field indexes are looked up once per column rather than once for every record.
    int fields[Columns];
    for (int col = 0; col < Columns; ++col)
        fields[col] = t.field(FieldNames[col]);
    lines.reserve(t.recordCount());
    for (int row = 0; row < t.recordCount(); ++row) {
        QStringList line;
        line.reserve(Columns);
        for (int col = 0; col < Columns; ++col) {
            // A null value becomes an empty string rather than whatever its conversion would give.
            const QVariant v = t.valueAt(row, fields[col]);
            line << (v.isNull() ? QString() : v.toString());
        }
        lines << line;
    }
    return lines;
}

int Layout::sheetCount(int lines)
{
    // Zero lines still give one sheet. The division rounds up: 19 lines give 1 + (1 + 21) / 22 = 2
    // sheets, 40 lines give 2, and 41 lines give 1 + (23 + 21) / 22 = 3.
    if (lines <= FirstSheetRows)
        return 1;
    return 1 + (lines - FirstSheetRows + FurtherSheetRows - 1) / FurtherSheetRows;
}

int Layout::rowsOn(int number, int lines)
{
    if (number == 1)
        return std::min(lines, FirstSheetRows);
    // The lines placed on the sheets before this one; the clamp gives 0 past the last sheet that
    // is used. With 41 lines, sheet 2 has 18 before it and 23 left, clamped to 22, and sheet 3 has
    // 40 before it and gets 1.
    const int before = FirstSheetRows + (number - 2) * FurtherSheetRows;
    return std::clamp(lines - before, 0, FurtherSheetRows);
}

QStringList headerCaptions()
{
    const char16_t *texts[Columns] = {u"Позиция",
                                      u"Наименование и техническая характеристика",
                                      u"Тип, марка\nобозначение документа\nопросного листа",
                                      u"Код оборудования,\nизделия\nматериала",
                                      u"Завод - изготовитель",
                                      u"Еденица\nизмерения",
                                      u"Количество",
                                      u"Масса еденицы,\nкг",
                                      u"Примечания"};
    QStringList out;
    // Every caption but the last, the notes column, gets two leading line breaks; headerTexts
    // trims them off again.
    for (int col = 0; col < Columns; ++col)
        out << (col + 1 < Columns ? u"\n\n"_s : QString()) + QString::fromUtf16(texts[col]);
    return out;
}

Sheet blankSheet(int number, int rows)
{
    Sheet s;
    s.number = number;
    s.rows = rows;
    // The sheet frame, 2 px wide, from 25 to 415 mm across and 5 to 292 mm down.
    s.outlines.append({QRectF(QPointF(25, 5), QPointF(415, 292)), 2});
    // The order side, header, rows, block fixes each cell's index; saved files hold texts by that
    // index, so changing these calls or the cells they add makes existing files put their texts in
    // the wrong cells.
    addSide(s);
    if (s.hasHeader())
        addHeader(s);
    addRows(s, rows);
    if (number == 1)
        addFullBlock(s);
    else
        addShortBlock(s);
    return s;
}

PreparedSheets PreparedSheets::prepare(const QList<QStringList> &lines, const Variables &vars)
{
    PreparedSheets p;
    // The rows that rowsOn gives each sheet add up to the number of lines, so next never passes
    // the end of lines.
    const int count = Layout::sheetCount(int(lines.size()));
    p.m_sheets.reserve(count);
    qsizetype next = 0;
    for (int number = 1; number <= count; ++number) {
        Sheet s = blankSheet(number, Layout::rowsOn(number, int(lines.size())));
        // fill gets the final count, so the SheetsVar cell of every sheet shows the total.
        fill(s, vars, count);
        for (Cell &c : s.cells)
            if (c.area == Area::Row)
                c.text = lines[next + c.row].value(c.column);
        next += s.rows;
        p.m_sheets.append(std::move(s));
    }
    return p;
}

void PreparedSheets::setCellText(int sheet, int cell, const QString &text)
{
    Sheet &s = m_sheets[sheet];
    Cell &c = s.cells[cell];
    // An unchanged text does not mark the sheet modified.
    if (c.text == text)
        return;
    c.text = text;
    s.modified = true;
}

QStringList PreparedSheets::headerTexts() const
{
    // Starting from the built-in captions gives a full header even with no sheets; the first
    // sheet's header cells, edited or not, overwrite them by column.
    QStringList out = headerCaptions();
    if (!m_sheets.isEmpty())
        for (const Cell &c : m_sheets.first().cells)
            if (c.area == Area::Header)
                out[c.column] = c.text;
    // Trimming drops the captions' leading line breaks and any spaces around an edited text, while
    // the breaks inside stay.
    for (QString &text : out)
        text = text.trimmed();
    return out;
}

QList<QStringList> PreparedSheets::rowTexts() const
{
    QList<QStringList> out;
    for (const Sheet &s : m_sheets) {
        // base counts the rows of earlier sheets, so this sheet's rows land after them; each row
        // starts as nine empty strings.
        const qsizetype base = out.size();
        for (int r = 0; r < s.rows; ++r)
            out.append(QStringList(Columns));
        for (const Cell &c : s.cells)
            if (c.area == Area::Row)
                out[base + c.row][c.column] = c.text;
    }
    return out;
}

QByteArray PreparedSheets::toFileBytes() const
{
    QJsonArray sheets;
    for (const Sheet &s : m_sheets) {
        QJsonArray texts;
        // Only the texts go out, in cell order; geometry, fonts and variables are rebuilt by
        // blankSheet on reading.
        for (const Cell &c : s.cells)
            texts.append(c.text);
        sheets.append(QJsonObject{{u"number"_s, s.number},
                                  {u"rows"_s, s.rows},
                                  {u"modified"_s, s.modified},
                                  {u"texts"_s, texts}});
    }
    const QJsonObject root{{u"format"_s, FileFormat}, {u"version"_s, FileVersion}, {u"sheets"_s, sheets}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

PreparedSheets PreparedSheets::fromFileBytes(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Unparsable bytes, a JSON value that is not an object and a wrong format tag all get the same
    // not-a-prepared-sheets-file message.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw RanvekoError(u"Это не файл подготовленных листов."_s);
    const QJsonObject root = doc.object();
    if (root.value(u"format"_s).toString() != FileFormat)
        throw RanvekoError(u"Это не файл подготовленных листов."_s);
    // A missing or non-numeric version reads as -1 and is reported with that number.
    const int version = root.value(u"version"_s).toInt(-1);
    if (version != FileVersion)
        throw RanvekoError(u"Файл подготовленных листов записан в версии %1, а эта программа читает версию %2."_s
                               .arg(version)
                               .arg(FileVersion));
    const QJsonArray sheets = root.value(u"sheets"_s).toArray();
    if (sheets.isEmpty())
        damaged(u"в нём нет ни одного листа"_s);
    // The count is bounded before any sheet is reserved or built.
    if (sheets.size() > MaxSheets)
        damaged(u"в нём слишком много листов"_s);
    PreparedSheets p;
    p.m_sheets.reserve(sheets.size());
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QJsonObject o = sheets[i].toObject();
        // Sheets must come in order: each stored number must equal the sheet's 1-based position.
        const int number = int(i + 1);
        const int maxRows = number == 1 ? Layout::FirstSheetRows : Layout::FurtherSheetRows;
        const QJsonValue rowsValue = o.value(u"rows"_s);
        // Missing or non-numeric rows read as -1 and fail the range check; rows must lie in 0–18
        // on the first sheet and 0–22 on later ones.
        const int rows = rowsValue.toInt(-1);
        if (o.value(u"number"_s).toInt(-1) != number || !rowsValue.isDouble() || rows < 0 || rows > maxRows)
            damaged(u"лист %1 описан неверно"_s.arg(number));
        // The blank sheet for this number and row count sets the cell count the texts must match.
        Sheet s = blankSheet(number, rows);
        const QJsonArray texts = o.value(u"texts"_s).toArray();
        if (texts.size() != s.cells.size())
            damaged(u"на листе %1 не то число ячеек"_s.arg(number));
        for (qsizetype c = 0; c < texts.size(); ++c) {
            if (!texts[c].isString())
                damaged(u"на листе %1 ячейка %2 не текст"_s.arg(number).arg(c + 1));
            s.cells[c].text = texts[c].toString();
        }
        // A missing modified flag reads as false.
        s.modified = o.value(u"modified"_s).toBool();
        p.m_sheets.append(std::move(s));
    }
    return p;
}

bool PreparedSheets::operator==(const PreparedSheets &other) const
{
    // Compares each sheet in full: number, rows, every cell's text, geometry and variable, the
    // outlines and the modified flag.
    return m_sheets == other.m_sheets;
}

} // namespace Print
