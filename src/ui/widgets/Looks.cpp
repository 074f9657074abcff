#include "Looks.h"

#include "Ribbon.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace Looks {

void apply(const Styles::Look &look, Ribbon *ribbon)
{
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Window, look.window);
    p.setColor(QPalette::Button, look.face);
    p.setColor(QPalette::Highlight, look.accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    if (look.dark) {
        p.setColor(QPalette::WindowText, look.text);
        p.setColor(QPalette::ButtonText, look.text);
        p.setColor(QPalette::Text, Qt::black);
        p.setColor(QPalette::ToolTipBase, look.face);
        p.setColor(QPalette::ToolTipText, look.text);
    }
    QApplication::setPalette(p);
    const QString menuBg = look.window.lighter(look.dark ? 120 : 103).name();
    qApp->setStyleSheet(uR"(
QMenu { background: %1; color: %2; border: 1px solid %3; }
QMenu::item:selected { background: %4; color: white; }
QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %6); color: %2;
             border-top: 1px solid %3; }
QStatusBar QLabel { color: %2; }
QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %6); color: %2;
                       border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 2px; }
QToolBar { background: %5; border-bottom: 1px solid %3; }
QToolBar QToolButton { color: %2; }
)"_s.arg(menuBg, look.text.name(), look.border.name(), look.accent.name(), look.face.lighter(104).name(),
                              look.face.darker(106).name()));
    if (ribbon)
        ribbon->setStyleSheet(Ribbon::styleSheetFor(look.face, look.border, look.accent, look.text));
}

} // namespace Looks
