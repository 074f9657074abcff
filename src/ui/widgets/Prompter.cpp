/*
 * Implements the Prompter's shared logic and the DialogPrompter that shows real Qt dialogs. run
 * and askBeforeLosing wrap a command so that an exception becomes the error box. openFileName and
 * saveFileName go through withMemory, which picks the start folder from a SettingsStore, calls the
 * virtual askOpenFileName or askSaveFileName, and records the folder of the chosen file. Each
 * DialogPrompter method sets an arrow override cursor while its dialog is open, so a wait cursor
 * set by a running command does not show over the dialog.
 */
#include "Prompter.h"

#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include "core/common/Error.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// RanvekoError is caught first so that its message() is shown; any other std::exception shows its
// what() text decoded from the local 8-bit encoding. Exceptions of other types are not caught here
// and pass to the caller.
bool Prompter::run(QWidget *parent, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const RanvekoError &e) {
        error(parent, e.message());
    } catch (const std::exception &e) {
        error(parent, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// The question and both callbacks run inside run, so an exception from onYes or onNo shows the
// error box and the result stays false.
bool Prompter::askBeforeLosing(QWidget *parent, const QString &caption, const QString &text,
                               const std::function<bool()> &onYes, const std::function<void()> &onNo)
{
    bool goOn = false;
    run(parent, [&] {
        switch (question(parent, caption, text)) {
        case Answer::Yes:
            goOn = onYes();
            break;
        case Answer::No:
            onNo();
            goOn = true;
            break;
        default:
            break;
        }
    });
    return goOn;
}

OverrideCursor::OverrideCursor(Qt::CursorShape shape)
{
    // Override cursors stack: each destructor removes the most recent one, so nested
    // OverrideCursors restore in reverse order.
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

OverrideCursor::~OverrideCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

Prompter::Answer DialogPrompter::question(QWidget *parent, const QString &caption, const QString &text)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    const auto b = QMessageBox::question(parent, caption, text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Any button other than Yes or No, including closing the box with Escape, counts as Cancel.
    return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

Prompter::Answer DialogPrompter::warning(QWidget *parent, const QString &text)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    const auto b = QMessageBox::warning(parent, m_title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Anything other than OK, including closing the box, counts as Cancel.
    return b == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

void DialogPrompter::error(QWidget *parent, const QString &text)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    QMessageBox::critical(parent, m_title, text);
}

void DialogPrompter::notice(QWidget *parent, const QString &text)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    QMessageBox::information(parent, m_title, text);
}

namespace {

QFileDialog *makeDialog(QWidget *parent, const FileDialogRequest &r, QFileDialog::AcceptMode mode)
{
    // The caller owns the returned dialog. An out-of-range selectedFilter is ignored, and an open
    // dialog only accepts a file that exists.
    auto *d = new QFileDialog(parent, r.title, r.directory);
    d->setAcceptMode(mode);
    // The dialog does not ask before replacing an existing file.
    d->setOption(QFileDialog::DontConfirmOverwrite);
    d->setNameFilters(r.filters);
    if (r.selectedFilter >= 0 && r.selectedFilter < r.filters.size())
        d->selectNameFilter(r.filters[r.selectedFilter]);
    if (!r.fileName.isEmpty())
        d->selectFile(r.fileName);
    d->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return d;
}

// The extension of a filter with a single pattern such as "(*.sxml)".
QString filterSuffix(const QString &filter)
{
    // Matches only a filter ending in a single "(*.ext)" of letters and digits: "Файлы
    // спецификации (*.sxml)" gives "sxml", while "(*.sxml *.xml)" or "(*)" give an empty suffix.
    static const QRegularExpression re(u"\\(\\*\\.([A-Za-z0-9]+)\\)$"_s);
    const auto m = re.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString Prompter::openFileName(QWidget *parent, const FileDialogRequest &request)
{
    return withMemory(request, [this, parent](const FileDialogRequest &r) { return askOpenFileName(parent, r); });
}

QString Prompter::saveFileName(QWidget *parent, const FileDialogRequest &request)
{
    return withMemory(request, [this, parent](const FileDialogRequest &r) { return askSaveFileName(parent, r); });
}

QString Prompter::withMemory(const FileDialogRequest &request,
                             const std::function<QString(const FileDialogRequest &)> &ask)
{
    static const QString key = Registry::ProgramKey + u"\\Folders"_s;
    QString kind = request.kind;
    if (kind.isEmpty() && !request.filters.isEmpty()) {
        // "Файлы спецификации (*.sxml)" is the kind "*.sxml"
        const QString &f = request.filters.first();
        const qsizetype open = f.lastIndexOf(u'(');
        // Example: "Файлы спецификации (*.sxml)" keeps "*.sxml)" after the last '(', and chopping
        // the ')' leaves "*.sxml". A filter without '(' is its own kind.
        kind = open >= 0 ? f.mid(open + 1).chopped(f.endsWith(u')') ? 1 : 0).trimmed() : f;
    }
    // Without a store or a kind, the dialog runs on the request unchanged and nothing is recorded.
    if (!m_folders || kind.isEmpty())
        return ask(request);
    FileDialogRequest r = request;
    try {
        // A remembered folder is used only if it still exists as a directory.
        if (const auto last = m_folders->readString(key, kind); last && QFileInfo(*last).isDir())
            r.directory = *last;
    } catch (const std::exception &) {
        // an unreadable settings file leaves the request's folder
    }
    const QString chosen = ask(r);
    // A cancelled dialog returns empty text, so the stored folder stays as it was.
    if (!chosen.isEmpty()) {
        try {
            m_folders->writeString(key, kind, QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()));
        } catch (const std::exception &) {
            // the folder is not remembered; the file is still the user's choice
        }
    }
    return chosen;
}

QString DialogPrompter::askOpenFileName(QWidget *parent, const FileDialogRequest &request)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    // The unique_ptr deletes the dialog on every return path, even though the dialog also has a
    // parent.
    std::unique_ptr<QFileDialog> d(makeDialog(parent, request, QFileDialog::AcceptOpen));
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(d->selectedFiles().first());
}

QString DialogPrompter::askSaveFileName(QWidget *parent, const FileDialogRequest &request)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    std::unique_ptr<QFileDialog> d(makeDialog(parent, request, QFileDialog::AcceptSave));
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return {};
    QString name = d->selectedFiles().first();
    // A suffix is added only when the name has none. Example: "report" with the filter "(*.sxml)"
    // becomes "report.sxml"; with a filter of several patterns, defaultSuffix is used; if both are
    // empty, the name stays as typed.
    if (QFileInfo(name).suffix().isEmpty()) {
        // A typed name without extension gets the one of the chosen filter.
        QString suffix = filterSuffix(d->selectedNameFilter());
        if (suffix.isEmpty())
            suffix = request.defaultSuffix;
        if (!suffix.isEmpty())
            name += u'.' + suffix;
    }
    return QDir::toNativeSeparators(name);
}

std::optional<QColor> DialogPrompter::color(QWidget *parent, const QColor &initial)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    const QColor c = QColorDialog::getColor(initial, parent);
    // QColorDialog returns an invalid colour when cancelled.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QString> DialogPrompter::inputText(QWidget *parent, const QString &caption, const QString &prompt,
                                                 const QString &initial)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    QInputDialog d(parent);
    d.setWindowTitle(caption);
    d.setLabelText(prompt);
    d.setInputMode(QInputDialog::TextInput);
    // The multi-line editor is chosen only when the initial text already contains a line break.
    if (initial.contains(u'\n'))
        d.setOption(QInputDialog::UsePlainTextEditForTextInput);
    d.setTextValue(initial);
    // wide enough for a long cell text to be read whole
    d.resize(std::max(d.sizeHint().width(), 520), d.sizeHint().height());
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.textValue();
}

bool DialogPrompter::printDialog(QWidget *parent, QPrinter &printer, int pageCount)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    QPrintDialog d(&printer, parent);
    d.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                 | QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The page range runs from 1 to pageCount, and stays 1 to 1 when pageCount is zero or
    // negative, so the range is never empty.
    d.setMinMax(1, std::max(pageCount, 1));
    return d.exec() == QDialog::Accepted;
}

bool DialogPrompter::pageSetup(QWidget *parent, QPrinter &printer)
{
    const OverrideCursor plain(Qt::ArrowCursor);
    QPageSetupDialog d(&printer, parent);
    return d.exec() == QDialog::Accepted;
}
