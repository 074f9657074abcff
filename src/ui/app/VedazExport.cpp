#include "unVedaz.h"

#include "data/unDm.h"
#include "dxf/DxfExport.h"
#include "widgets/Desktop.h"
#include "widgets/Prompter.h"

#include <QAction>

using namespace Qt::StringLiterals;

// The drawing exports: the shown lines and the current profile as sheets
// in a DXF file, handed to the program the desktop opens DXF files with.

void TVedazFr::connectExport()
{
    const struct { const char16_t *name; int tag; } actions[] = {{u"a4KnAct", 1}, {u"a4AlAct", 0}, {u"a3Act", 2}};
    const QString hints[3] = {u"Передать в AutoCAD (лист А4 книжка)"_s, u"Передать в AutoCAD (лист А4 альбом)"_s,
                              u"Передать в AutoCAD (лист А3)"_s};
    for (int i = 0; i < 3; ++i) {
        QAction *a = action(QStringView(actions[i].name).toString());
        a->setData(actions[i].tag);
        a->setStatusTip(hints[i]);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, a] { SaveToDxf(a->data().toInt()); });
    }
}

void TVedazFr::SaveToDxf(int PaperFormat)
{
    m_prompter.run(this, [this, PaperFormat] {
        TSpecification spec;
        DxfExport::fill(spec, *m_dm.CDSVedaz, m_dm.CDSShtamp, m_doc.settings.ColStrACAD, PaperFormat);
        const QString file = DxfExport::fileName(m_doc.path_vedaz, PaperFormat);
        spec.SaveToDXF(file);
        m_desktop.open(file);
    });
}
