#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

// A small drawing model written out as one ASCII DXF file (AutoCAD 2000):
// lines and multi-line texts in model space.

struct TdxfPoint
{
    double X = 0;
    double Y = 0;
    double Z = 0;
};

enum TdxfTextALign {
    taTopLeft,
    taTopCenter,
    taTopRight,
    taMiddleLeft,
    taMiddleCenter,
    taMiddleRight,
    taBottomLeft,
    taBottomCenter,
    taBottomRight
};
enum TdxfTextSpacing { tsAtLeast, tsExact };
enum TdxfTextDrawignDirection { ddLeft2Right, ddTop2Bottom, ddByStyle };

struct TdxfLine
{
    TdxfPoint A;
    TdxfPoint B;
};

struct TdxfMText
{
    TdxfTextALign Align = taTopLeft;
    TdxfPoint Base;
    bool Bold = false;
    TdxfTextDrawignDirection Direction = ddLeft2Right;
    QString FontName;
    int Height = 0; // the cell's height; kept, never written
    int Width = 0;  // the reference width the CAD program wraps within
    bool Italic = false;
    TdxfTextSpacing Spacing = tsAtLeast;
    QString Text;
    double FontSize = 0;
    bool Vertical = false;

    QString GetTextStr() const;
};

class TdxfFile
{
public:
    using Entity = std::variant<TdxfMText, TdxfLine>;

    TdxfFile() = default;

    TdxfTextALign Align() const { return FAlign; }
    void setAlign(TdxfTextALign v) { FAlign = v; }
    bool Bold() const { return FBold; }
    void setBold(bool v) { FBold = v; }
    TdxfTextDrawignDirection Direction() const { return FDirection; }
    void setDirection(TdxfTextDrawignDirection v) { FDirection = v; }
    QString FontName() const { return FFontName; }
    void setFontName(const QString &v) { FFontName = v; }
    bool Italic() const { return FItalic; }
    void setItalic(bool v) { FItalic = v; }
    TdxfTextSpacing Spacing() const { return FSpacing; }
    void setSpacing(TdxfTextSpacing v) { FSpacing = v; }
    int ViewHeight() const { return FViewHeight; }
    void setViewHeight(int v) { FViewHeight = v; }
    int ViewWidth() const { return FViewWidth; }
    void setViewWidth(int v) { FViewWidth = v; }

    void AddText(const TdxfPoint &BasePoint, const QString &aText, int Height, int Width, bool Vertical,
                 double _FontSize);
    void AddLine(const TdxfPoint &Pt1, const TdxfPoint &Pt2);
    void Clear() { FContent.clear(); }
    void reserve(qsizetype entities) { FContent.reserve(entities); }
    const QList<Entity> &content() const { return FContent; }

    // The whole file as its lines (without line ends).
    QStringList lines() const;
    // The file's bytes: lines ended by CR LF, in code page 1251.
    QByteArray bytes() const;
    // Writes through a temporary file; a failure throws "Cannot create file"
    // and leaves the writer and any older file as they were.
    void Write(const QString &FileName) const;

    // Number formats of the file, independent of the locale.
    static QString formatGeneral(double v);
    static QString formatHeight(double v);

private:
    TdxfTextALign FAlign = taTopLeft;
    TdxfTextDrawignDirection FDirection = ddLeft2Right;
    QString FFontName;
    bool FItalic = false;
    bool FBold = false;
    TdxfTextSpacing FSpacing = tsAtLeast;
    int FViewHeight = 0;
    int FViewWidth = 0;
    QList<Entity> FContent;
};
