#include "unVedaz.h"

#include "data/unDm.h"
#include "dxf/DxfExport.h"
#include "widgets/Desktop.h"
#include "widgets/Notification.h"
#include "widgets/Prompter.h"

#include <QDir>

using namespace Qt::StringLiterals;

// The drawing exports: the shown lines and the current profile as sheets
// in a DXF file, handed to the program the desktop opens DXF files with.

void TVedazFr::SaveToDxf(int PaperFormat)
{
    if (!commitPending())
        return;
    m_prompter.run(this, [this, PaperFormat] {
        TSpecification spec;
        DxfExport::fill(spec, *m_dm.CDSVedaz, m_dm.CDSShtamp, m_doc.settings.ColStrACAD, PaperFormat);
        const QString file = DxfExport::fileName(m_doc.path_vedaz, PaperFormat);
        spec.SaveToDXF(file);
        const QString shown = QDir::toNativeSeparators(file);
        Notification::show(this, Notification::textHtml(u"Чертёж записан: "_s + shown), 5000);
        if (!m_desktop.open(file))
            m_prompter.notice(this, u"Чертёж записан в файл \"%1\", но открыть его не удалось: "
                                    u"нет программы, которая открывает файлы DXF."_s.arg(shown));
    });
}
