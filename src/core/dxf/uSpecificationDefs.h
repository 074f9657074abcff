#pragma once

#include "uDXF.h"

#include <QList>
#include <QString>
#include <QStringList>

enum TPaperSize { psA4Landscape, psA4Portrait, psA3Landscape };

struct TColumnVedaz
{
    int FWidth = 0;
    QString FCaption;
    bool FVisible = false;
};

struct TPosition
{
    QString Number, Name, Kind, Code, Manufacturer, TheUnit, Amount, Mass, Comment;

    QString field(int column) const;
};

// Lays out specification lines and the title-block data as drawing sheets
// (border, frame, side block, table, title block) of the Russian form and
// writes them to one DXF file.
class TSpecification
{
public:
    TSpecification();

    QString FontName, Code, Organization, ObjectName, ProjectName, SpecName, Stage;
    QString sh11, sh12, sh13, sh14, sh15, sh16;
    QString sh21, sh22, sh23, sh24, sh25, sh26;
    QString Date1, Date2, Date3, Date4, Date5, Date6;
    double FontShtamSize = 0;
    double FontVedazSize = 0;
    TPaperSize PaperSize = psA4Landscape;

    void AddPosition(const TPosition &aPosition) { FPositions.append(aPosition); }
    void AddSubscription(const QString &aName, const QString &aPost) { FSubcriptions.append(aName + u'=' + aPost); }
    void Clear();
    const QList<TPosition> &positions() const { return FPositions; }
    const QList<TColumnVedaz> &columns() const { return FColumns; }

    // Lays out every sheet into the writer without writing a file.
    const TdxfFile &layout();
    void SaveToDXF(const QString &aFileName);

    int firstSheetRows() const { return FFirstRows; }
    int followingSheetRows() const { return FNextRows; }
    int sheetCount() const;

private:
    void applyFormat();
    void line(double x1, double y1, double x2, double y2);
    void text(double x, double y, const QString &s, int height, int width, bool centred, double fontSize,
              bool vertical = false);
    void drawBorderSideAndFrame();
    void drawColumnNumbers(double y);
    void drawColumnLines(int rows, int bandsHeight);
    void drawPositions(qsizetype from, int count, double topOfRows);
    void drawFirstTitleBlock(int sheets);
    void drawNextTitleBlock(int sheet);

    TdxfFile FDXFFile;
    QList<TPosition> FPositions;
    QStringList FSubcriptions;
    QList<TColumnVedaz> FColumns;
    double FBaseY = 0; // origin of the sheet being drawn (x is always 0)
    int FPageWidth = 0, FPageHeight = 0;
    int FHeader1Height = 0, FHeader2Height = 0, FRowHeight = 8;
    int FStampHeight1 = 0, FStampHeight2 = 0;
    int FFirstRows = 0, FNextRows = 0;
};
