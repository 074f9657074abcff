#include "RibbonGroup.h"

#include "Ribbon.h"

#include "RibbonMenus.h"

#include "Looks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace {

// A long caption of a large button goes on two lines rather than being cut.
QString wrapCaption(const QString &text, const QFontMetrics &fm)
{
    // 64 pixels is the widest one line may be; a caption within that, or one with no space to
    // break at, is returned unchanged.
    const int wide = 64;
    if (fm.horizontalAdvance(text) <= wide || !text.trimmed().contains(u' '))
        return text;
    // break where the longer line is the shortest
    const QString t = text.trimmed();
    qsizetype best = -1;
    int bestWidth = 0;
    // Each space is tried as the break: for "Insert new row", breaking after "Insert" gives
    // "Insert" over "new row", and after "new" gives "Insert new" over "row". The break whose
    // wider line is narrower wins, and on a tie the earlier one wins because only a strictly
    // smaller width replaces it.
    for (qsizetype i = t.indexOf(u' '); i >= 0; i = t.indexOf(u' ', i + 1)) {
        const int w = std::max(fm.horizontalAdvance(t.left(i)), fm.horizontalAdvance(t.mid(i + 1)));
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    // best is always set here, since the trimmed text was checked to hold a space.
    return t.left(best) + u'\n' + t.mid(best + 1);
}

// A lone & in a button's text would be read as a mnemonic marker and dropped, so each one is
// doubled to show literally.
QString buttonText(const QAction *action)
{
    QString t = action->iconText();
    t.replace(u'&', u"&&"_s);
    return t;
}

} // namespace

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(u"RibbonGroup"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_body = new QWidget(this);
    m_body->setObjectName(u"RibbonGroupBody"_s);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(4, 3, 4, 1);
    body->setSpacing(1);
    // Large buttons, small-button columns and widgets go into this row in the order they are
    // added; stretch 1 gives it all the height the title leaves.
    m_content = new QHBoxLayout;
    m_content->setSpacing(2);
    body->addLayout(m_content, 1);
    m_title = new QLabel(title, m_body);
    m_title->setObjectName(u"RibbonGroupTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    body->addWidget(m_title);
    outer->addWidget(m_body);

    m_collapsedButton = new QToolButton(this);
    m_collapsedButton->setObjectName(u"RibbonCollapsedGroup"_s);
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_collapsedButton->setIconSize(QSize(32, 32));
    m_collapsedButton->setAutoRaise(true);
    m_collapsedButton->setPopupMode(QToolButton::InstantPopup);
    m_collapsedButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_collapsedMenu = new QMenu(m_collapsedButton);
    m_collapsedMenu->setObjectName(u"RibbonCollapsedMenu"_s);
    m_collapsedButton->setMenu(m_collapsedMenu);
    m_collapsedButton->hide();
    outer->addWidget(m_collapsedButton);
    updateCollapsedButton();
    connect(m_collapsedMenu, &QMenu::aboutToShow, this, &RibbonGroup::fillCollapsedMenu);
    // A click runs foldedCommand's action; when that is null the click only opens the menu.
    connect(m_collapsedButton, &QToolButton::clicked, this, [this] {
        if (QToolButton *command = foldedCommand())
            command->defaultAction()->trigger();
    });
    // the open panel took the pointer's leaving from the button, which would
    // stay lit as if still pointed at
    connect(m_collapsedMenu, &QMenu::aboutToHide, m_collapsedButton, [b = m_collapsedButton] {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
        b->update();
    });
}

QString RibbonGroup::title() const
{
    return m_title->text();
}

QToolButton *RibbonGroup::addLarge(QAction *action)
{
    // Buttons are children of the body, so they travel with it into the collapsed panel.
    auto *b = new QToolButton(m_body);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setMinimumWidth(56);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    // The lambda runs now and again on every change of the action; with b as the context, the
    // connection ends when the button is destroyed.
    auto caption = [b, action] { b->setText(wrapCaption(buttonText(action), b->fontMetrics())); };
    caption();
    // the button takes the action's new caption first; this runs after it
    connect(action, &QAction::changed, b, caption);
    m_content->addWidget(b);
    // A large button closes the open small column, so the next small button starts a new column to
    // its right.
    m_smallColumn = nullptr;
    adopt(b);
    return b;
}

QToolButton *RibbonGroup::addSmall(QAction *action)
{
    // At most three small buttons share a column: the first small button, and the fourth, seventh
    // and so on, each open a new column.
    if (!m_smallColumn || m_smallInColumn == 3) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(0);
        m_smallColumn->addStretch();
        m_content->addLayout(m_smallColumn);
        m_smallInColumn = 0;
    }
    auto *b = new QToolButton(m_body);
    b->setDefaultAction(action);
    // A small command with no text shows its icon alone.
    b->setToolButtonStyle(action->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The stretch added first always stays last: each button goes just before it, so buttons stack
    // from the top in order and spare height falls below them.
    m_smallColumn->insertWidget(m_smallColumn->count() - 1, b);
    ++m_smallInColumn;
    adopt(b);
    return b;
}

void RibbonGroup::adopt(QToolButton *button)
{
    // The order of m_buttons matters: the folded button takes the first large button's icon, and a
    // group of one command folds into m_buttons[0].
    m_buttons << button;
    Ribbon::nameButton(button);
    if (QAction *a = button->defaultAction())
        connect(a, &QAction::changed, this, &RibbonGroup::updateCollapsedButton);
    // a command run from the collapsed group's panel closes the panel
    connect(button, &QToolButton::clicked, this, [this] {
        if (m_collapsed)
            m_collapsedMenu->hide();
    });
    updateCollapsedButton();
}

void RibbonGroup::addWidget(QWidget *widget)
{
    // Reparenting into the body lets the widget move with it into the collapsed panel.
    widget->setParent(m_body);
    m_content->addWidget(widget);
    m_smallColumn = nullptr;
    m_widgets << widget;
    updateCollapsedButton();
}

QList<QWidget *> RibbonGroup::controls() const
{
    QList<QWidget *> found;
    // Each added widget and its descendants are walked, keeping those that take Tab focus but
    // skipping any with an already kept ancestor, so a focusable composite counts once.
    auto inFound = [&found](const QWidget *w) {
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (found.contains(p))
                return true;
        return false;
    };
    for (QWidget *w : m_widgets) {
        QList<QWidget *> candidates{w};
        candidates += w->findChildren<QWidget *>();
        for (QWidget *c : std::as_const(candidates))
            if ((c->focusPolicy() & Qt::TabFocus) && !inFound(c))
                found << c;
    }
    return found;
}

int RibbonGroup::fullWidth() const
{
    // Full width is the body's preferred width plus the frame on both sides.
    return m_body->sizeHint().width() + 2 * frameWidth();
}

int RibbonGroup::collapsedWidth() const
{
    // A lone widget with no buttons never folds; collapsing only hides its title, so its width is
    // its content plus the body's side margins.
    if (!foldsIntoPanel() && m_buttons.isEmpty()) {
        const QMargins m = m_body->layout()->contentsMargins();
        return m_content->sizeHint().width() + m.left() + m.right() + 2 * frameWidth();
    }
    return m_collapsedButton->sizeHint().width() + 2 * frameWidth();
}

void RibbonGroup::setCollapsed(bool collapsed)
{
    // Repeated calls change nothing, so the body is never moved twice.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    // a button's menu may have come after the button
    updateCollapsedButton();
    if (!foldsIntoPanel() && m_buttons.isEmpty()) {
        m_title->setVisible(!collapsed);
        return;
    }
    if (QToolButton *own = namesake())
        own->setVisible(!collapsed);
    if (!m_widgets.isEmpty()) {
        // The panel is made once and then reused; the widget action and the panel inside it live
        // as long as the drop-down menu.
        if (!m_bodyAction) {
            auto *panel = new QWidget;
            panel->setObjectName(u"RibbonCollapsedPanel"_s);
            auto *l = new QVBoxLayout(panel);
            l->setContentsMargins(2, 2, 2, 2);
            m_bodyAction = new QWidgetAction(m_collapsedMenu);
            m_bodyAction->setDefaultWidget(panel);
            m_collapsedMenu->addAction(m_bodyAction);
        }
        if (collapsed)
            m_bodyAction->defaultWidget()->layout()->addWidget(m_body);
        else
            static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_body);
        // Moving a widget to a new parent hides it, so the body is shown again either way.
        m_body->show();
    } else {
        // A group of buttons only just hides its body; its panel is filled from the actions
        // instead.
        m_body->setVisible(!collapsed);
    }
    m_collapsedButton->setVisible(collapsed);
}

QToolButton *RibbonGroup::namesake() const
{
    // A group without a panel has no namesake. A button with its own menu never counts, and & is
    // dropped from the caption before comparing it with the title.
    if (!foldsIntoPanel())
        return nullptr;
    for (QToolButton *b : m_buttons) {
        if (!menuOf(b) && QString(b->defaultAction()->iconText()).remove(u'&') == title())
            return b;
    }
    return nullptr;
}

// What a click on the folded group's button runs: the group's one command,
// or the one named as the group; none when the click opens a menu.
QToolButton *RibbonGroup::foldedCommand() const
{
    if (foldsIntoPanel())
        return namesake();
    // m_buttons.value(0) is null when the lone item is a widget, and then nothing is run.
    QToolButton *only = m_buttons.value(0);
    return only && !menuOf(only) ? only : nullptr;
}

void RibbonGroup::updateCollapsedButton()
{
    QIcon icon;
    for (QToolButton *b : std::as_const(m_buttons)) {
        if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
            icon = b->icon();
            break;
        }
    }
    if (icon.isNull() && !m_buttons.isEmpty())
        icon = m_buttons.first()->icon();
    m_collapsedButton->setIcon(icon);
    m_collapsedButton->setText(wrapCaption(title(), m_collapsedButton->fontMetrics()));
    m_collapsedButton->setAccessibleName(title());
    // a group of one command folds into that command, under the shorter of
    // the two names: one click runs it, or opens its own menu
    QToolButton *only = foldsIntoPanel() ? nullptr : m_buttons.value(0);
    if (only) {
        const QString caption = QString(only->defaultAction()->iconText()).remove(u'&');
        // The shorter name wins, and a tie goes to the title: a command "Sort" in a group "Sort
        // and filter" shows "Sort".
        const QString shorter = caption.size() < title().size() ? caption : title();
        m_collapsedButton->setText(wrapCaption(shorter, m_collapsedButton->fontMetrics()));
        m_collapsedButton->setAccessibleName(shorter);
    }
    // a panel stays open to reach whatever else the group holds
    m_collapsedButton->setEnabled(!only || only->defaultAction()->isEnabled());
    // A lone command lends its own menu, which may be null; otherwise the group's panel is
    // attached.
    m_collapsedButton->setMenu(only ? menuOf(only) : m_collapsedMenu);
    // With nothing to run, a press anywhere opens the menu. A lone command runs on click and opens
    // its own menu when the button is held. A namesake runs on click and gets a separate arrow
    // that opens the panel.
    m_collapsedButton->setPopupMode(!foldedCommand() ? QToolButton::InstantPopup
                                    : only           ? QToolButton::DelayedPopup
                                                     : QToolButton::MenuButtonPopup);
}

void RibbonGroup::fillCollapsedMenu()
{
    // A panel holding the body needs no rebuilding.
    if (m_bodyAction)
        return;
    // clear removes the old items, but submenus made by addMenu remain children of the menu, so
    // they are deleted first; otherwise each opening would leave more behind.
    qDeleteAll(m_collapsedMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    m_collapsedMenu->clear();
    const QToolButton *own = namesake();
    for (QToolButton *b : std::as_const(m_buttons)) {
        QAction *a = b->defaultAction();
        if (b == own)
            continue;
        if (QMenu *menu = menuOf(b)) {
            QMenu *sub = m_collapsedMenu->addMenu(a->icon(), a->iconText());
            sub->setEnabled(a->isEnabled());
            // When the button's click runs its own action, the submenu lists that action first,
            // then a separator, then the menu's items.
            if (b->popupMode() != QToolButton::InstantPopup) {
                sub->addAction(a);
                sub->addSeparator();
            }
            sub->addActions(menu->actions());
        } else if (a->text().isEmpty()) {
            // an icon-only command is named in the menu by its hint
            const QString name = (a->property("hintTitle").toString() + u' ' + a->property("hintText").toString());
            QAction *item = m_collapsedMenu->addAction(a->icon(), name.trimmed());
            item->setEnabled(a->isEnabled());
            // An icon-only action has no text to show, so a named proxy item runs it. Its enabled
            // state is copied once, and the menu is rebuilt on each opening.
            connect(item, &QAction::triggered, a, &QAction::trigger);
        } else {
            // Actions with text are shared as they are, so their state stays live in the panel.
            m_collapsedMenu->addAction(a);
        }
    }
}
