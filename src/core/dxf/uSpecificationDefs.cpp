/*
 * Lays out a specification as a DXF drawing of one or more sheets, with positions in nine columns
 * under a title block. layout() clears the drawing, sets the text style, picks page sizes and
 * column widths from PaperSize through applyFormat, and counts the sheets. It then draws the first
 * sheet at height 0 and each further sheet one page height lower. All drawing goes through line()
 * and text(), which add the shared offset FBaseY to every y. SaveToDXF lays out again and writes
 * the result.
 */
#include "uSpecificationDefs.h"

using namespace Qt::StringLiterals;

QString TPosition::field(int column) const
{
    // The column index runs 0 to 8 in column order, from Number to Comment; a caller must stay in
    // that range.
    const QString *fields[9] = {&Number, &Name, &Kind, &Code, &Manufacturer, &TheUnit, &Amount, &Mass, &Comment};
    return *fields[column];
}

TSpecification::TSpecification()
{
    // "\P" in a caption is the MTEXT paragraph break and passes through textValue unchanged. Each
    // column starts with width 0 and hidden until applyFormat sets it.
    const QString captions[9] = {u"Пози-\\Pция"_s,
                                 u"Наименование и техническая характеристика"_s,
                                 u"Тип, марка, обозначение\\Pдокумента, опросного листа"_s,
                                 u"Код оборудования,\\Pизделия,\\Pматериала"_s,
                                 u"Завод-изготовитель"_s,
                                 u"Единица измерения"_s,
                                 u"Кол-во"_s,
                                 u"Масса\\Pединицы,\\Pкг"_s,
                                 u"Примечания"_s};
    for (const QString &c : captions)
        FColumns.append({0, c, false});
}

void TSpecification::Clear()
{
    // Only positions and subscriptions are emptied; the title-block fields keep their values.
    FPositions.clear();
    FSubcriptions.clear();
}

namespace {

int countRows(int space, int rowHeight)
{
    // Counts rows while more than 10 of the space is left. Space 120 with row height 8 gives 14
    // rows (120, 112, …, 16). Space of 10 or less gives 0. The row height must be positive or the
    // loop never ends.
    int rows = 0;
    for (int b = space; b > 10; b -= rowHeight)
        ++rows;
    return rows;
}

} // namespace

void TSpecification::applyFormat()
{
    struct Format
    {
        int w, h, h1, h2, stamp1, stamp2;
        struct { int width; const char16_t *caption; } columns[9];
    };
    // Visible widths add up to the page width minus 25 (20 on the left, 5 on the right): 272 for
    // 297, 185 for 210 and 395 for 420. The 210-wide format hides code, manufacturer and unit by
    // giving them a null caption.
    static const Format formats[3] = {
        {297, 210, 15, 10, 55, 20,
         {{12, u"Позиция"}, {85, u"Наименование и техническая характеристика"},
          {45, u"Тип, марка, обозначение\\Pдокумента, опросного листа"}, {25, u"Код оборудования,\\Pизделия,\\Pматериала"},
          {30, u"Завод-изготовитель"}, {15, u"Единица измерения"}, {15, u"Кол-во"}, {15, u"Масса\\Pединицы,\\Pкг"},
          {30, u"Примечания"}}},
        {210, 297, 15, 10, 55, 20,
         {{15, u"Поз."}, {65, u"Наименование"}, {60, u"Обозначение"}, {0, nullptr}, {0, nullptr}, {0, nullptr},
          {10, u"Кол."}, {15, u"Масса\\Pед.,\\Pкг"}, {20, u"Примечания"}}},
        {420, 297, 25, 10, 55, 15,
         {{20, u"Позиция"}, {130, u"Наименование и техническая характеристика"},
          {60, u"Тип, марка, обозначение\\Pдокумента, опросного листа"}, {35, u"Код оборудования,\\Pизделия,\\Pматериала"},
          {45, u"Завод-изготовитель"}, {20, u"Единица измерения"}, {20, u"Кол-во"}, {25, u"Масса\\Pединицы,\\Pкг"},
          {40, u"Примечания"}}},
    };
    // PaperSize is clamped, so any value outside 0 to 2 uses the nearest format.
    const Format &f = formats[std::clamp(int(PaperSize), 0, 2)];
    FPageWidth = f.w;
    FPageHeight = f.h;
    FHeader1Height = f.h1;
    FHeader2Height = f.h2;
    FStampHeight1 = f.stamp1;
    FStampHeight2 = f.stamp2;
    for (int i = 0; i < 9; ++i) {
        FColumns[i].FWidth = f.columns[i].width;
        FColumns[i].FVisible = f.columns[i].caption != nullptr;
        // A hidden column keeps whatever caption it had before.
        if (f.columns[i].caption)
            FColumns[i].FCaption = QStringView(f.columns[i].caption).toString();
    }
    FDXFFile.setViewWidth(f.w);
    FDXFFile.setViewHeight(f.h);
    // The first sheet loses both header bands, the first stamp height and 10 more: on 297 by 210
    // that is 120, or 14 rows. Later sheets lose only the second band and stamp: 170, or 20 rows.
    FFirstRows = countRows(FPageHeight - FHeader1Height - FHeader2Height - FStampHeight1 - 10, FRowHeight);
    FNextRows = countRows(FPageHeight - FHeader2Height - FStampHeight2 - 10, FRowHeight);
}

int TSpecification::sheetCount() const
{
    const qsizetype p = FPositions.size();
    // Returning 1 when FNextRows is 0 or less avoids a division by zero.
    if (p <= FFirstRows || FNextRows <= 0)
        return 1;
    // Rounds up: with 14 first rows, 20 next rows and 50 positions, this gives 1 + (36 + 19) / 20
    // = 3 sheets.
    return 1 + int((p - FFirstRows + FNextRows - 1) / FNextRows);
}

void TSpecification::line(double x1, double y1, double x2, double y2)
{
    FDXFFile.AddLine({x1, FBaseY + y1, 0}, {x2, FBaseY + y2, 0});
}

void TSpecification::text(double x, double y, const QString &s, int height, int width, bool centred, double fontSize,
                          bool vertical)
{
    // The alignment is set on the file first because AddText copies the file's current alignment
    // into the text.
    FDXFFile.setAlign(centred ? taMiddleCenter : taMiddleLeft);
    FDXFFile.AddText({x, FBaseY + y, 0}, s, height, width, vertical, fontSize);
}

// Draws the page border, then the strip at x 10 to 20 and y 5 to 90 with its three vertical
// captions, then the inner frame at 20 from the left and 5 from the other edges.
void TSpecification::drawBorderSideAndFrame()
{
    const double W = FPageWidth, H = FPageHeight;
    line(0, H, W, H);
    line(W, H, W, 0);
    line(W, 0, 0, 0);
    line(0, 0, 0, H);
    line(10, 5, 10, 90);
    line(10, 90, 20, 90);
    line(20, 90, 20, 5);
    line(20, 5, 10, 5);
    line(15, 5, 15, 90);
    line(10, 65, 20, 65);
    line(20, 30, 10, 30);
    text(0, 17.5, u"Инв.№ подл."_s, 15, 25, true, 1.8, true);
    text(-5, 47.5, u"Подп. и дата"_s, 15, 35, true, 1.8, true);
    text(0, 77.5, u"Взаим.Инв.№"_s, 15, 25, true, 1.8, true);
    line(20, 5, 20, H - 5);
    line(20, H - 5, W - 5, H - 5);
    line(W - 5, H - 5, W - 5, 5);
    line(W - 5, 5, 20, 5);
}

// Only visible columns get a number and advance x, so the numbers run 1, 2, … with no gaps.
void TSpecification::drawColumnNumbers(double y)
{
    double x = 20;
    int n = 0;
    for (const TColumnVedaz &c : std::as_const(FColumns)) {
        if (!c.FVisible)
            continue;
        text(x, y, QString::number(++n), FHeader2Height, c.FWidth, true, FontVedazSize);
        x += c.FWidth;
    }
}

// Draws a line at the right edge of each visible column, from the top of the frame down through
// the header bands and all rows.
void TSpecification::drawColumnLines(int rows, int bandsHeight)
{
    const double H = FPageHeight;
    double x = 20;
    for (const TColumnVedaz &c : std::as_const(FColumns)) {
        if (!c.FVisible)
            continue;
        x += c.FWidth;
        line(x, H - 5, x, H - 5 - (rows * FRowHeight + bandsHeight));
    }
}

void TSpecification::drawPositions(qsizetype from, int count, double topOfRows)
{
    for (int i = 1; i <= count && from + i - 1 < FPositions.size(); ++i) {
        const TPosition &p = FPositions[from + i - 1];
        // The centre of row i sits half a row below its top line; FRowHeight / 2 is integer
        // division, giving 4 for 8. With rows starting at 180, the first centre is at 176.
        const double y = topOfRows - i * FRowHeight + FRowHeight / 2;
        double x = 20;
        for (int c = 0; c < 9; ++c) {
            if (!FColumns[c].FVisible)
                continue;
            // The name column is shifted 1 unit right.
            text(c == 1 ? x + 1 : x, y, p.field(c), FRowHeight, FColumns[c].FWidth, true, FontVedazSize);
            x += FColumns[c].FWidth;
        }
    }
}

void TSpecification::drawFirstTitleBlock(int sheets)
{
    const double W = FPageWidth;
    line(W - 190, 5, W - 190, 60);
    line(W - 190, 60, W - 5, 60);
    line(W - 125, 60, W - 125, 5);
    line(W - 135, 5, W - 135, 60);
    line(W - 150, 60, W - 150, 5);
    line(W - 160, 35, W - 160, 60);
    line(W - 170, 60, W - 170, 5);
    line(W - 180, 35, W - 180, 60);
    bool rightward = true;
    // Ten horizontal lines from y 55 down to 10, drawn in alternating directions.
    for (int y = 55; y >= 10; y -= 5) {
        if (rightward)
            line(W - 190, y, W - 125, y);
        else
            line(W - 125, y, W - 190, y);
        rightward = !rightward;
    }
    line(W - 125, 20, W - 5, 20);
    line(W - 5, 30, W - 55, 30);
    line(W - 5, 35, W - 125, 35);
    line(W - 125, 50, W - 5, 50);
    line(W - 25, 35, W - 25, 20);
    line(W - 40, 20, W - 40, 35);
    line(W - 55, 35, W - 55, 5);

    // At most six subscriptions are drawn, five units apart going down from y 25. "A=B=C" puts "A"
    // at W - 185 and "B=C" at W - 205.
    for (int i = 0; i < std::min<int>(6, int(FSubcriptions.size())); ++i) {
        const QString s = FSubcriptions[i];
        text(W - 185, 25 - 5 * i, s.section(u'=', 0, 0), 5, 20, false, FontShtamSize);
        text(W - 205, 25 - 5 * i, s.section(u'=', 1), 5, 20, false, FontShtamSize);
    }

    const double f = FontShtamSize;
    const double rows[6] = {32.5, 27.5, 22.5, 17.5, 12.5, 7.5};
    text(W - 190, 37.5, u"Изм."_s, 5, 10, true, f);
    text(W - 180, 37.5, u"Кол.уч."_s, 5, 10, true, f);
    const QString roles[6] = {sh11, sh12, sh13, sh14, sh15, sh16};
    for (int i = 0; i < 6; ++i)
        text(W - 188, rows[i], roles[i], 5, 18, false, f);
    const QString names[6] = {sh21, sh22, sh23, sh24, sh25, sh26};
    for (int i = 0; i < 6; ++i)
        text(W - 168, rows[i], names[i], 5, 18, false, f);
    text(W - 170, 37.5, u"Лист"_s, 5, 10, true, f);
    text(W - 160, 37.5, u"№док."_s, 5, 10, true, f);
    text(W - 150, 37.5, u"Подпись"_s, 5, 15, true, f);
    text(W - 135, 37.5, u"Дата"_s, 5, 10, true, f);
    const QString dates[6] = {Date1, Date2, Date3, Date4, Date5, Date6};
    for (int i = 0; i < 6; ++i)
        text(W - 135, rows[i], dates[i], 5, 18, false, f);
    text(W - 55, 32.5, u"Стадия"_s, 5, 15, true, f);
    text(W - 40, 32.5, u"Лист"_s, 5, 15, true, f);
    text(W - 25, 32.5, u"Листов"_s, 5, 20, true, f);
    text(W - 55, 25, Stage, 5, 15, true, f);
    // The first sheet is always sheet 1; the total count is passed in by layout.
    text(W - 40, 25, u"1"_s, 5, 15, true, f);
    text(W - 25, 25, QString::number(sheets), 5, 20, true, f);
    text(W - 125, 55, Code, 15, 120, true, f);
    text(W - 125, 42.5, ProjectName, 10, 120, true, f);
    text(W - 125, 27.5, ObjectName, 15, 70, true, f);
    text(W - 125, 12.5, SpecName, 15, 70, true, f);
    text(W - 55, 12.5, Organization, 15, 50, true, f);
}

void TSpecification::drawNextTitleBlock(int sheet)
{
    const double W = FPageWidth;
    line(W - 190, 5, W - 190, 20);
    line(W - 190, 20, W - 5, 20);
    line(W - 15, 20, W - 15, 5);
    line(W - 125, 20, W - 125, 5);
    line(W - 135, 5, W - 135, 20);
    line(W - 150, 20, W - 150, 5);
    line(W - 160, 5, W - 160, 20);
    line(W - 170, 20, W - 170, 5);
    line(W - 180, 5, W - 180, 20);
    line(W - 190, 15, W - 125, 15);
    line(W - 125, 10, W - 190, 10);
    line(W - 190, 5, W - 125, 5);
    line(W - 15, 13, W - 5, 13);
    text(W - 190, 7, u"Изм."_s, 5, 10, true, 1.8);
    text(W - 180, 7, u"Кол.уч."_s, 5, 10, true, 1.8);
    text(W - 170, 7, u"Лист"_s, 5, 10, true, 1.8);
    text(W - 160, 7, u"№док."_s, 5, 10, true, 1.8);
    text(W - 150, 7, u"Подпись"_s, 5, 15, true, 1.8);
    text(W - 135, 7, u"Дата"_s, 5, 10, true, 1.8);
    text(W - 15, 16.5, u"Лист"_s, 7, 10, true, 1.8);
    // The sheet number k is passed in by layout for sheets 2 and on.
    text(W - 15, 9, QString::number(sheet), 8, 10, true, 1.8);
    text(W - 125, 12.5, Code, 15, 110, true, 1.8);
}

const TdxfFile &TSpecification::layout()
{
    FDXFFile.Clear();
    FDXFFile.reserve(200 + FPositions.size() * 12);
    FDXFFile.setBold(false);
    FDXFFile.setDirection(ddLeft2Right);
    FDXFFile.setFontName(FontName);
    FDXFFile.setItalic(false);
    FDXFFile.setSpacing(tsExact);
    // The row height is set before applyFormat because countRows depends on it.
    FRowHeight = 8;
    applyFormat();
    const int sheets = sheetCount();
    const double W = FPageWidth, H = FPageHeight;
    const int H1 = FHeader1Height, H2 = FHeader2Height;

    // the first sheet
    FBaseY = 0;
    drawBorderSideAndFrame();
    line(20, H - 5 - H1, W - 5, H - 5 - H1);
    double x = 20;
    for (const TColumnVedaz &c : std::as_const(FColumns)) {
        if (!c.FVisible)
            continue;
        text(x, H - 5 - (H1 / 2), c.FCaption, H1, c.FWidth, true, FontVedazSize);
        x += c.FWidth;
    }
    line(20, H - 5 - H1 - H2, W - 5, H - 5 - H1 - H2);
    drawColumnNumbers(H - 10 - H1);
    for (int i = 1; i <= FFirstRows; ++i)
        line(20, H - 5 - H1 - H2 - i * FRowHeight, W - 5, H - 5 - H1 - H2 - i * FRowHeight);
    drawColumnLines(FFirstRows, H1 + H2);
    drawFirstTitleBlock(sheets);
    drawPositions(0, FFirstRows, H - 5 - H1 - H2);

    // the following sheets
    for (int k = 2; k <= sheets; ++k) {
        // Sheets are stacked downward: on a 210-high page, sheet 2 starts at y -210 and sheet 3 at
        // -420.
        FBaseY = -(k - 1) * H;
        drawBorderSideAndFrame();
        line(20, H - 5 - H2, W - 5, H - 5 - H2);
        drawColumnNumbers(H - 10);
        for (int i = 1; i <= FNextRows; ++i)
            line(20, H - 5 - H2 - i * FRowHeight, W - 5, H - 5 - H2 - i * FRowHeight);
        drawColumnLines(FNextRows, H2);
        drawNextTitleBlock(k);
        // Sheet k continues where the previous one stopped. With 14 first rows and 20 next rows,
        // sheet 3 starts at position 34.
        drawPositions(FFirstRows + qsizetype(k - 2) * FNextRows, FNextRows, H - 5 - H2);
    }
    // The offset is reset so that later line and text calls draw on the first sheet again.
    FBaseY = 0;
    return FDXFFile;
}

void TSpecification::SaveToDXF(const QString &aFileName)
{
    // Runs the whole layout again before writing, so changes made since the last call are
    // included.
    layout().Write(aFileName);
}
