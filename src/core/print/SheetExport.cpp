/*
 * Writes one export by format. Image formats render and encode each sheet and stage it in a
 * SaveFileSet that is committed only after the last one. Every other format is built in memory by
 * its writer and saved once through SaveFile. Progress drives the image loop and is handed to the
 * PDF writer; other formats get one (1, 1) call after saving.
 */
#include "SheetExport.h"

#include "PageExport.h"
#include "core/common/Error.h"
#include "core/common/SaveFile.h"
#include "core/common/SaveFileSet.h"

#include <QFileInfo>
#include <QImage>

using namespace Qt::StringLiterals;

namespace Print {

QStringList exportSheets(const PreparedSheets &sheets, Format format, const QString &out, int dpi,
                         const Progress &progress)
{
    if (info(format).pages) {
        // the images of one export replace the old ones together or not at all
        SaveFileSet set(QFileInfo(out).absolutePath());
        QStringList written;
        try {
            for (int i = 0; i < sheets.count(); ++i) {
                const QString file = imageFileName(out, i + 1);
                set.save(file, encodeImage(sheetImage(sheets.sheet(i), dpi), format));
                written << file;
                // Cancelling returns before commit, so none of the staged images is committed and
                // the names collected so far are dropped.
                if (progress && !progress(i + 1, sheets.count()))
                    return {};
            }
            set.commit();
        } catch (const RanvekoError &e) {
            // The writer's own message is kept, after a line saying that no images were written
            // and the old files are unchanged.
            throw RanvekoError(u"Рисунки листов не записаны, прежние файлы остались как были.\n"_s + e.message());
        }
        return written;
    }
    QByteArray bytes;
    // Image formats never reach this switch because they returned above; the default asserts that.
    switch (format) {
    case Format::Pdf: bytes = toPdf(sheets, progress); break;
    case Format::Html: bytes = toHtml(sheets); break;
    case Format::Xlsx: bytes = toXlsx(sheets); break;
    case Format::SpreadsheetXml: bytes = toSpreadsheetXml(sheets); break;
    case Format::Rtf: bytes = toRtf(sheets); break;
    case Format::Odt: bytes = toOdt(sheets); break;
    case Format::Ods: bytes = toOds(sheets); break;
    case Format::Dbf: bytes = toDbf(sheets); break;
    case Format::Text: bytes = toText(sheets); break;
    case Format::Csv: bytes = toCsv(sheets); break;
    default: Q_UNREACHABLE();
    }
    // a cancelled PDF is no file at all
    if (format == Format::Pdf && bytes.isEmpty())
        return {};
    SaveFile::save(out, bytes);
    // PDF reports its own progress inside toPdf; the other formats get one final call, whose
    // result is ignored because the file is already saved.
    if (progress && format != Format::Pdf)
        progress(1, 1);
    return {out};
}

} // namespace Print
