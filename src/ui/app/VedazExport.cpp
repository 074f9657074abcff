/*
 * Turns the shown document lines and the current profile into drawings. One path writes a DXF file
 * for one paper format and opens it with the desktop's program for DXF files. The other shows
 * printable sheets in a preview that the window keeps and reuses.
 */
#include "unVedaz.h"

#include "core/session/unDm.h"
#include "core/dxf/DxfExport.h"
#include "core/print/PrintSheets.h"
#include "ui/widgets/WindowPlace.h"
#include "ui/print/TPrintPreview.h"
#include "core/shell/Folders.h"
#include "ui/widgets/Desktop.h"
#include "ui/widgets/Notification.h"
#include "ui/widgets/Prompter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// The drawing exports: the shown lines and the current profile as sheets
// in a DXF file, handed to the program the desktop opens DXF files with;
// and the printed form, prepared from the same lines and shown in its preview.

void TVedazFr::SaveToDxf(int PaperFormat)
{
    // Pending edits are committed first so the drawing holds them; if that fails, nothing is
    // exported.
    if (!commitPending())
        return;
    m_prompter.run(this, [this, PaperFormat] {
        TSpecification spec;
        DxfExport::fill(spec, *m_dm.CDSVedaz, m_dm.CDSShtamp, m_doc.settings.ColStrACAD, PaperFormat);
        const QString file = DxfExport::fileName(m_doc.path_vedaz, PaperFormat);
        spec.SaveToDXF(file);
        const QString shown = QDir::toNativeSeparators(file);
        Notification::show(this, Notification::textHtml(u"Чертёж записан: "_s + shown), 5000);
        // A file the desktop cannot open stays written; only the notice reports it.
        if (!m_desktop.open(file))
            m_prompter.notice(this, u"Чертёж записан в файл \"%1\", но открыть его не удалось: "
                                    u"нет программы, которая открывает файлы DXF."_s.arg(shown));
    });
}

void TVedazFr::print()
{
    // If a preview holds sheets the user will not give up, it keeps them and nothing new is
    // prepared.
    if (m_preview && !m_preview->confirmDiscard())
        return;
    const Table &t = *m_dm.CDSVedaz;
    Print::PreparedSheets sheets = Print::PreparedSheets::prepare(
        Print::linesFrom(t), Print::variablesFrom(m_dm.CDSShtamp, QDate::currentDate()));
    const QFileInfo file(t.fileName());
    // An unsaved document takes the window's own file name and the objects folder; a saved one at
    // C:/work/a.xml gives the name a.xml and the folder C:/work.
    const QString name = t.fileName().isEmpty() ? m_doc.FilName : file.fileName();
    const QString folder = t.fileName().isEmpty() ? m_folders.objectsFolder() : file.absolutePath();
    // The window creates one preview and reuses it afterwards; the preview follows this window's
    // placement.
    if (!m_preview) {
        m_preview = new TPrintPreview(m_prompter, m_desktop, this);
        WindowPlace::follow(m_preview, m_store, this);
    }
    m_preview->setSheets(std::move(sheets), name, folder);
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

TPrintPreview *TVedazFr::preview() const
{
    return m_preview;
}
