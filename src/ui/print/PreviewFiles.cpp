/*
 * Carries out the print preview's output commands: printing, opening and saving prepared-sheets
 * files, exports in the Print formats, a repeat of the last export, and a mail attachment. Every
 * file export goes through write(), which runs Print::exportSheets under a progress box.
 * Cancelling that box turns the result into an empty list, and announce() then stays silent.
 * m_folder carries the folder of the last file opened, saved or exported into the next dialog.
 * exportAs sets m_lastFormat and m_lastFile, which drive quickExport. Failures are thrown as
 * RanvekoError.
 */
#include "TPrintPreview.h"

#include "SheetView.h"
#include "core/common/Error.h"
#include "core/common/SaveFile.h"
#include "core/print/SheetRenderer.h"
#include "ui/widgets/Desktop.h"
#include "ui/widgets/Notification.h"
#include "ui/widgets/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

// What the preview writes: the printer, the prepared-sheets file, the
// exports and the mail attachment.

namespace {

const QString SheetsFilter = u"Подготовленные листы (*.rvsheets)"_s;

// Shows paths to the user with the platform's own separators.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The box of a long write: it shows only when the work takes a while, and
// it feeds the writers' progress callback.
class ProgressBox
{
public:
    // The box appears only when the work lasts longer than 400 ms. With auto-reset off, reaching
    // the maximum does not reset it, so cancelled() still holds the answer after the last step.
    ProgressBox(QWidget *parent, const QString &text, int maximum)
        : m_box(text, u"Отмена"_s, 0, maximum, parent)
    {
        m_box.setWindowTitle(TPrintPreview::Title);
        m_box.setWindowModality(Qt::WindowModal);
        m_box.setMinimumDuration(400);
        m_box.setAutoReset(false);
    }
    void setValue(int done) { m_box.setValue(done); }
    bool cancelled() const { return m_box.wasCanceled(); }
    Print::Progress callback()
    {
        // Each report from a writer updates the total and the position. Returning false once
        // Cancel was pressed tells the writer to stop.
        return [this](int done, int total) {
            m_box.setMaximum(total);
            m_box.setValue(done);
            return !m_box.wasCanceled();
        };
    }

private:
    QProgressDialog m_box;
};

} // namespace

// For "plan.v2.rvsheets" and suffix "pdf", this gives "plan.v2.pdf". With no document name it
// gives "Спецификация.pdf".
QString TPrintPreview::offeredName(const QString &suffix) const
{
    const QString base = QFileInfo(m_documentName).completeBaseName();
    return (base.isEmpty() ? u"Спецификация"_s : base) + u'.' + suffix;
}

void TPrintPreview::print()
{
    // With no sheets, or with the print dialog cancelled, nothing is printed.
    const int count = m_sheets.count();
    if (count == 0 || !m_prompter.printDialog(this, m_printer, count))
        return;
    int from = 1;
    int to = count;
    // For 10 sheets and a range of 3 to 20, this prints 3 to 10. A range starting at 12 is stopped
    // by the check below.
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
        from = std::max(1, m_printer.fromPage());
        to = std::min(count, std::max(from, m_printer.toPage()));
    } else if (m_printer.printRange() == QPrinter::CurrentPage) {
        // The view counts sheets from 0, while the range here counts from 1.
        from = to = m_view->currentSheet() + 1;
    }
    if (from > count)
        return;
    // A printer that makes copies itself gets each sheet once. Otherwise the loop below repeats
    // the range copyCount times.
    const int copies = m_printer.supportsMultipleCopies() ? 1 : std::max(1, m_printer.copyCount());

    // Printing into a file is an export of those sheets: the printer would
    // truncate the old file itself and never tell a failed write.
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty()) {
        QList<int> indexes;
        // The indexes count from 0. For example, 2 copies of sheets 2 to 3 give 1, 2, 1, 2.
        for (int copy = 0; copy < std::max(1, m_printer.copyCount()); ++copy)
            for (int number = from; number <= to; ++number)
                indexes << number - 1;
        const QString file = m_printer.outputFileName();
        ProgressBox progress(this, u"Печать листов…"_s, int(indexes.size()));
        // the paper set up under "Страница", as on a printer
        const QSizeF paper = m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        const QByteArray pdf = Print::toPdf(m_sheets, progress.callback(), indexes, paper);
        // A cancelled conversion leaves the file untouched.
        if (progress.cancelled())
            return;
        SaveFile::save(file, pdf);
        announce({file});
        return;
    }

    QPainter painter;
    // The error names the chosen printer, or says that none was chosen.
    if (!painter.begin(&m_printer)) {
        const QString where = m_printer.printerName().isEmpty() ? u"принтер не выбран"_s
                                                                : u"\"%1\""_s.arg(m_printer.printerName());
        throw RanvekoError(u"Не удалось начать печать: %1."_s.arg(where));
    }
    // the paper as it is set up: A3 takes the sheets at their size, a
    // smaller one gets them scaled to fit
    const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
    // The smaller ratio is used so the whole sheet fits on the paper. For example, with 10 dots
    // per mm across and 8 down, 8 is used, and the origin centres the sheet so the spare width
    // becomes equal margins.
    const double dotsPerMm = std::min(paper.width() / Print::PaperWidth, paper.height() / Print::PaperHeight);
    const QPointF origin((paper.width() - Print::PaperWidth * dotsPerMm) / 2.0,
                         (paper.height() - Print::PaperHeight * dotsPerMm) / 2.0);

    ProgressBox progress(this, u"Печать листов…"_s, (to - from + 1) * copies);
    int done = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (int number = from; number <= to; ++number) {
            // Cancelling aborts the print job instead of finishing it.
            if (progress.cancelled()) {
                m_printer.abort();
                return;
            }
            // A new page is started before every sheet except the first.
            if (done > 0)
                m_printer.newPage();
            Print::SheetRenderer::paint(painter, m_sheets.sheet(number - 1), dotsPerMm, origin);
            progress.setValue(++done);
        }
    }
    // end() returning false means the job did not finish, which is reported as an error.
    if (!painter.end())
        throw RanvekoError(u"Печать на \"%1\" не завершена."_s.arg(m_printer.printerName()));
}

void TPrintPreview::pageSetup()
{
    m_prompter.pageSetup(this, m_printer);
}

void TPrintPreview::openSheets()
{
    FileDialogRequest r;
    r.title = u"Открыть подготовленные листы"_s;
    r.directory = m_folder;
    r.filters = {SheetsFilter, u"Все файлы (*)"_s};
    const QString path = m_prompter.openFileName(this, r);
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that cannot be opened is reported with its path and the system's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw RanvekoError(u"Cannot open file \"%1\". %2"_s.arg(shown(path), file.errorString()));
    Print::PreparedSheets sheets;
    try {
        // A parse error is thrown again with the file name added.
        sheets = Print::PreparedSheets::fromFileBytes(file.readAll());
    } catch (const RanvekoError &e) {
        throw RanvekoError(u"Файл \"%1\" не открыт.\n%2"_s.arg(shown(path), e.message()));
    }
    // The current sheets are replaced only after a successful parse, so a bad file leaves the
    // preview as it was.
    m_sheets = std::move(sheets);
    m_documentName = QFileInfo(path).fileName();
    m_folder = QFileInfo(path).absolutePath();
    m_corrected = false;
    showSheets();
}

bool TPrintPreview::saveSheets()
{
    FileDialogRequest r;
    r.title = u"Сохранить подготовленные листы"_s;
    r.directory = m_folder;
    r.fileName = offeredName(u"rvsheets"_s);
    r.filters = {SheetsFilter};
    r.defaultSuffix = u"rvsheets"_s;
    const QString path = m_prompter.saveFileName(this, r);
    // Returns false when the dialog is cancelled, and nothing is written.
    if (path.isEmpty())
        return false;
    SaveFile::save(path, m_sheets.toFileBytes());
    m_folder = QFileInfo(path).absolutePath();
    m_corrected = false;
    // While the preview is closing, the notice goes to its parent window, if it has one.
    QWidget *host = m_closing && parentWidget() ? parentWidget() : this;
    Notification::show(host, Notification::textHtml(u"Листы сохранены: "_s + shown(path)), 5000);
    return true;
}

void TPrintPreview::exportAs(Print::Format format)
{
    const Print::FormatInfo &f = Print::info(format);
    const QString suffix = QString::fromUtf16(f.suffix);
    FileDialogRequest r;
    r.title = u"Экспорт: "_s + QString::fromUtf16(f.caption);
    r.directory = m_folder;
    r.fileName = offeredName(suffix);
    r.filters = {u"%1 (*.%2)"_s.arg(QString::fromUtf16(f.caption), suffix)};
    r.defaultSuffix = suffix;
    const QString path = m_prompter.saveFileName(this, r);
    if (path.isEmpty())
        return;
    // Only the page-image formats ask for a resolution. For example, " 150 " is accepted as 150,
    // while "700" or "abc" raises an error and nothing is written.
    if (f.pages) {
        const std::optional<QString> dpi = m_prompter.inputText(this, r.title, u"Разрешение рисунков, точек на дюйм:"_s,
                                                                QString::number(m_imageDpi));
        // Cancelling the resolution question abandons the export.
        if (!dpi)
            return;
        bool ok = false;
        const int value = dpi->trimmed().toInt(&ok);
        if (!ok || value < 24 || value > 600)
            throw RanvekoError(u"Разрешение рисунков — целое число точек на дюйм от 24 до 600."_s);
        m_imageDpi = value;
    }
    // The folder is remembered before the write, so a cancelled write still moves the next dialog
    // there.
    m_folder = QFileInfo(path).absolutePath();
    const QStringList files = write(format, path);
    // After a cancelled write, the previous quick-export target is kept.
    if (files.isEmpty())
        return;
    m_lastFormat = format;
    m_lastFile = path;
    announce(files, f.pages);
}

// Before any export it is the export to PDF.
void TPrintPreview::quickExport()
{
    // Later calls write the same format to the same file again, with no dialog.
    if (!m_lastFormat) {
        exportAs(Print::Format::Pdf);
        return;
    }
    announce(write(*m_lastFormat, m_lastFile), Print::info(*m_lastFormat).pages);
}

void TPrintPreview::mail()
{
    // The mail program reads the attachment after this command has ended, so
    // it stays; one folder holds the latest of each name instead of a new
    // folder a mail.
    const QString folder = QDir::temp().filePath(u"ranveko-mail"_s);
    // Reuses one folder under the system temporary folder, so a new attachment replaces the
    // earlier file of the same name.
    if (!QDir().mkpath(folder))
        throw RanvekoError(u"Cannot create folder \"%1\"."_s.arg(shown(folder)));
    const QString path = QDir(folder).filePath(offeredName(u"pdf"_s));
    // A cancelled write means no mail is started.
    if (write(Print::Format::Pdf, path).isEmpty())
        return;
    // If the mail program cannot be started, the user is told where the PDF was written.
    if (!m_desktop.mail(QFileInfo(path).completeBaseName(), path))
        m_prompter.notice(this, u"Не удалось запустить программу электронной почты. Листы записаны в файл "
                                u"\"%1\": его можно приложить к письму."_s.arg(shown(path)));
}

QStringList TPrintPreview::write(Print::Format format, const QString &file)
{
    // With a maximum of 0 the box shows a busy indicator until the writer's first report sets the
    // real total.
    ProgressBox progress(this, u"Запись файла %1…"_s.arg(QFileInfo(file).fileName()), 0);
    const QStringList files = Print::exportSheets(m_sheets, format, file, m_imageDpi, progress.callback());
    // After a cancel, any files the writer returned are dropped, so the caller sees an empty list.
    if (progress.cancelled())
        return {};
    return files;
}

void TPrintPreview::announce(const QStringList &files, bool images)
{
    if (files.isEmpty())
        return;
    QString text;
    if (images) {
        // For 3 images, this shows the first and last names, such as "a-1.png … a-3.png". A single
        // image shows only its own name.
        const QString names = files.size() == 1 ? QFileInfo(files.first()).fileName()
                                                : QFileInfo(files.first()).fileName() + u" … "_s
                                                      + QFileInfo(files.last()).fileName();
        text = u"Записано изображений: %1 в папку %2 (%3)"_s.arg(files.size())
                   .arg(shown(QFileInfo(files.first()).absolutePath()), names);
    } else {
        // A single file shows its full path. Several files show their count, the first full path
        // and the last file's name.
        text = files.size() == 1 ? u"Файл записан: "_s + shown(files.first())
                                 : u"Записано файлов: %1 (%2 … %3)"_s.arg(files.size()).arg(
                                       shown(files.first()), QFileInfo(files.last()).fileName());
    }
    Notification::show(this, Notification::textHtml(text), 5000);
}
