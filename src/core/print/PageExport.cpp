/*
 * Turns prepared sheets into page files. sheetImage rasterises one sheet onto white paper through
 * SheetRenderer, and encodeImage turns such an image into GIF bytes through the GIF library, or
 * into other formats through Qt's writers. toPdf first asks PdfWriter to write the chosen sheets
 * with the face embedded and the glyphs placed directly. Only when that declines does it draw
 * every page through the same renderer onto a QPdfWriter, whose engine finds fonts itself. The
 * image functions throw with a message when they fail.
 */
#include "PageExport.h"

#include "PdfWriter.h"
#include "SheetRenderer.h"
#include "core/common/Error.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gif_lib.h>

using namespace Qt::StringLiterals;

namespace Print {

namespace {

// A grey ramp: the sheets are black on white, and their antialiased edges
// keep their shades in 256 greys.
QByteArray toGif(const QImage &source)
{
    // Once converted to 8-bit grey, each pixel's value is directly its index into the ramp below,
    // where entry i is grey level i.
    const QImage gray = source.convertToFormat(QImage::Format_Grayscale8);
    QByteArray out;
    int error = 0;
    // Bytes go through a callback that appends them to `out` by way of UserData and reports every
    // byte as written.
    GifFileType *gif = EGifOpen(&out, [](GifFileType *g, const GifByteType *bytes, int length) {
        static_cast<QByteArray *>(g->UserData)->append(reinterpret_cast<const char *>(bytes), length);
        return length;
    }, &error);
    if (!gif)
        throw RanvekoError(u"Не удалось записать рисунок GIF: %1"_s.arg(QString::fromUtf8(GifErrorString(error))));
    ColorMapObject *map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i)
        map->Colors[i] = {GifByteType(i), GifByteType(i), GifByteType(i)};
    // The image has an 8-bit colour resolution with background index 255, white in this ramp. The
    // ramp is the global colour map; the image uses no local map and is not interlaced.
    bool ok = EGifPutScreenDesc(gif, gray.width(), gray.height(), 8, 255, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, gray.width(), gray.height(), false, nullptr) == GIF_OK;
    // Rows stop at the first failure; the const_cast is there only because the library's parameter
    // is non-const.
    for (int y = 0; ok && y < gray.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(gray.constScanLine(y)), gray.width()) == GIF_OK;
    // The error is read before closing, as EGifCloseFile releases `gif`.
    const int failure = ok ? 0 : gif->Error;
    GifFreeMapObject(map);
    // The file is closed even after a failed write; `&& ok` keeps the earlier failure.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok)
        throw RanvekoError(
            u"Не удалось записать рисунок GIF: %1"_s.arg(QString::fromUtf8(GifErrorString(failure ? failure : error))));
    return out;
}

} // namespace

QImage sheetImage(const Sheet &sheet, int dpi)
{
    // Dots per millimetre: about 11.81 at 300 dpi, and the paper's millimetres times this give the
    // image's pixels.
    const double dpm = dpi / 25.4;
    QImage image(qRound(PaperWidth * dpm), qRound(PaperHeight * dpm), QImage::Format_RGB32);
    // QImage gives a null image when its pixels cannot be allocated, as at a very high dpi.
    if (image.isNull())
        throw RanvekoError(u"Не хватает памяти для рисунка листа при %1 точек на дюйм."_s.arg(dpi));
    // Dots per metre are stored so that the file carries the resolution, e.g. 300 dpi gives 11811.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    SheetRenderer::paint(painter, sheet, dpm);
    return image;
}

QByteArray encodeImage(const QImage &image, Format format)
{
    if (format == Format::Gif)
        return toGif(image);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The Qt writer is picked by the format's file suffix.
    QImageWriter writer(&buffer, QByteArray(QStringView(info(format).suffix).toLatin1()));
    if (format == Format::Jpeg)
        writer.setQuality(90);
    if (format == Format::Tiff)
        writer.setCompression(1); // LZW: a sheet is mostly white
    if (!writer.write(image))
        throw RanvekoError(u"Не удалось записать рисунок %1: %2"_s.arg(QStringView(info(format).caption),
                                                                      writer.errorString()));
    return out;
}

QByteArray toPdf(const PreparedSheets &sheets, const Progress &progress, const QList<int> &only, QSizeF paperMm)
{
    // An empty size means the sheet's own paper; an empty `only` means every sheet in order.
    if (paperMm.isEmpty())
        paperMm = QSizeF(PaperWidth, PaperHeight);
    QList<int> indexes = only;
    if (indexes.isEmpty())
        for (int i = 0; i < sheets.count(); ++i)
            indexes << i;
    bool cancelled = false;
    // A cancelled direct run comes back as an empty array, which is returned as it is.
    if (std::optional<QByteArray> direct = PdfWriter::write(sheets, indexes, progress, &cancelled, paperMm))
        return *direct;
    if (cancelled)
        return {};
    // a text the face cannot show alone: Qt's engine finds fonts for it
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setCreator(u"RANVEKO - Подготовка спецификации"_s);
        pdf.setTitle(u"Спецификация"_s);
        pdf.setPageLayout(QPageLayout(QPageSize(paperMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        // Page coordinates run at 600 dots per inch over the whole paper, as the layout has no
        // margins.
        pdf.setResolution(600);
        const double dotsPerPaperMm = pdf.resolution() / 25.4;
        // The sheet is scaled by the smaller paper-to-sheet ratio so it fits whole, and is then
        // centred. For example, paper twice the sheet's width at its height scales by 1 and shifts
        // right by half the extra width.
        const double dpm = dotsPerPaperMm * std::min(paperMm.width() / PaperWidth, paperMm.height() / PaperHeight);
        const QPointF origin((paperMm.width() * dotsPerPaperMm - PaperWidth * dpm) / 2,
                             (paperMm.height() * dotsPerPaperMm - PaperHeight * dpm) / 2);
        QPainter painter(&pdf);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            if (i > 0)
                pdf.newPage();
            SheetRenderer::paint(painter, sheets.sheet(indexes[i]), dpm, origin);
            // Progress is told after each page; a false answer abandons the file and returns empty
            // bytes.
            if (progress && !progress(int(i + 1), int(indexes.size())))
                return {};
        }
    }
    return out;
}

} // namespace Print
