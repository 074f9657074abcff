/*
 * Builds a ribbon-style header. It has a top row with the application-menu button, the
 * quick-access buttons and the caption, a tab bar over a stack of 100-px pages of RibbonGroups,
 * and a bottom row the quick-access bar can move to. addTab adds a page, a group list and a tab
 * together, so tab index i, page widget i and m_groups[i] always refer to the same tab; addGroup
 * and fitGroups rely on that. fitGroups picks which groups of a page show collapsed so the page
 * fits its width, and setHint stores hint properties and an HTML tooltip on actions and widgets.
 */
#include "Ribbon.h"

#include "Looks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

using namespace Qt::StringLiterals;

Ribbon::Ribbon(const QString &caption, QWidget *parent, Kind kind) : QFrame(parent)
{
    setObjectName(u"Ribbon"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(2);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(u"RibbonAppButton"_s);
    m_appButton->setFixedSize(38, 38);
    // InstantPopup opens the application menu on a plain click, with no separate arrow.
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setText(u"R"_s);
    m_appMenu = new QMenu(m_appButton);
    m_appMenu->setObjectName(u"RibbonAppMenu"_s);
    m_appButton->setMenu(m_appMenu);
    top->addWidget(m_appButton);

    m_quickHolder = new QWidget(this);
    m_quickHolder->setObjectName(u"RibbonQuickAccess"_s);
    auto *holder = new QHBoxLayout(m_quickHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(1);
    m_quickBar = new QHBoxLayout;
    m_quickBar->setSpacing(1);
    holder->addLayout(m_quickBar);
    top->addWidget(m_quickHolder);
    m_top = top;
    // The menu button goes into the holder after the m_quickBar layout, so it stays at the right
    // end of the quick-access buttons.
    auto *quickMenuButton = new QToolButton(m_quickHolder);
    quickMenuButton->setObjectName(u"RibbonQuickMenuButton"_s);
    quickMenuButton->setArrowType(Qt::DownArrow);
    quickMenuButton->setAutoRaise(true);
    quickMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_quickMenu = new QMenu(quickMenuButton);
    m_quickMenu->setObjectName(u"RibbonQuickMenu"_s);
    quickMenuButton->setMenu(m_quickMenu);
    holder->addWidget(quickMenuButton);
    // m_quickButtons always ends with the menu button; addQuickAccess inserts before this last
    // entry.
    m_quickButtons << quickMenuButton;

    // A toolbar hides these two buttons, but they still exist in the layouts.
    if (kind == Kind::Toolbar) {
        m_appButton->hide();
        quickMenuButton->hide();
    }

    auto *title = new QLabel(caption, this);
    title->setObjectName(u"RibbonCaption"_s);
    title->setAlignment(Qt::AlignCenter);
    top->addWidget(title, 1);
    top->addSpacing(80);
    outer->addLayout(top);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(u"RibbonTabs"_s);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    outer->addWidget(m_tabs);
    // No scrolling: groups that do not fit collapse into drop-downs, so each
    // page fits the window on its own.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"RibbonPages"_s);
    m_pages->setFixedHeight(100);
    outer->addWidget(m_pages);
    m_bottom = new QHBoxLayout;
    m_bottom->setContentsMargins(2, 0, 2, 0);
    m_bottom->addStretch();
    outer->addLayout(m_bottom);

    // The context menu's one item keeps its check mark and nothing else.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *minimize = new QAction(u"Минимизировать Рибон"_s, this);
    minimize->setObjectName(u"actMinimizeRibbon"_s);
    minimize->setCheckable(true);
    addAction(minimize);
    // The ribbon starts with the style sheet of the Styles::FirstStart look.
    setStyleSheet(Looks::ribbonStyleSheet(Styles::look(Styles::FirstStart)));
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        // The page stack follows the tab bar; this works because addTab adds each page and its tab
        // at the same index.
        m_pages->setCurrentIndex(i);
        Q_EMIT currentTabChanged(i);
    });
    // Alt anywhere in the window shows the key tips, so the filter watches
    // the whole application; it also sees the pages resize.
    qApp->installEventFilter(this);
}

void Ribbon::setQuickAccessBelow(bool below)
{
    // Returns early when nothing changes, so the holder is not inserted again.
    if (below == m_quickBelow)
        return;
    m_quickBelow = below;
    if (below)
        m_bottom->insertWidget(0, m_quickHolder);
    else
        m_top->insertWidget(1, m_quickHolder);
}

QToolButton *Ribbon::addQuickAccess(QAction *action)
{
    auto *b = new QToolButton(m_quickHolder);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    nameButton(b);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    m_quickBar->addWidget(b);
    // Inserted before the last entry so that the menu button stays last in the list.
    m_quickButtons.insert(m_quickButtons.size() - 1, b);
    return b;
}

void Ribbon::nameButton(QToolButton *button)
{
    // an icon alone says nothing to a screen reader
    const auto name = [button] {
        const QAction *action = button->defaultAction();
        if (!action)
            return;
        // The accessible name is the action's text without '&' marks, e.g. "&Сохранить" gives
        // "Сохранить"; an empty text falls back to the "hintTitle" property that setHint stores.
        const QString caption = QString(action->text()).remove(u'&');
        button->setAccessibleName(caption.isEmpty() ? action->property("hintTitle").toString() : caption);
    };
    name();
    // The name is rebuilt whenever the action changes; the connection ends when the button is
    // destroyed.
    if (QAction *action = button->defaultAction())
        connect(action, &QAction::changed, button, name);
}

int Ribbon::addTab(const QString &title)
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(u"RibbonPage"_s);
    // the page never asks for more width than it is given: it collapses groups instead
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *l = new QHBoxLayout(page);
    l->setSizeConstraint(QLayout::SetNoConstraint);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(3);
    // Groups are inserted before this trailing stretch, so they pack to the left in the order they
    // are added.
    l->addStretch();
    m_pages->addWidget(page);
    // Each tab gets its group list here, which keeps m_groups aligned with the pages and the tabs.
    m_groups.append(QList<RibbonGroup *>());
    return m_tabs->addTab(title);
}

RibbonGroup *Ribbon::addGroup(int tab, const QString &title, const QString &hintTitle, const QString &hintText)
{
    // tab must be an index returned by addTab.
    QWidget *page = m_pages->widget(tab);
    auto *l = static_cast<QHBoxLayout *>(page->layout());
    auto *g = new RibbonGroup(title, page);
    if (!hintTitle.isEmpty())
        setHint(g, hintTitle, hintText);
    // count() - 1 is the trailing stretch, so the new group goes just before it.
    l->insertWidget(l->count() - 1, g);
    m_groups[tab] << g;
    return g;
}

QList<RibbonGroup *> Ribbon::groups(int tab) const
{
    // value() gives an empty list for an unknown tab.
    return m_groups.value(tab);
}

int Ribbon::tabCount() const
{
    return m_tabs->count();
}

QString Ribbon::tabTitle(int tab) const
{
    return m_tabs->tabText(tab);
}

int Ribbon::currentTab() const
{
    return m_tabs->currentIndex();
}

void Ribbon::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void Ribbon::fitGroups(int tab)
{
    QWidget *page = m_pages->widget(tab);
    const QList<RibbonGroup *> &groups = m_groups.at(tab);
    if (groups.isEmpty())
        return;
    const QMargins m = page->layout()->contentsMargins();
    const int room = page->width() - m.left() - m.right();
    const int spacing = page->layout()->spacing();
    // Full width of all groups plus the gaps between them. Example: groups of 200, 150 and 100
    // with spacing 3 give 456.
    int width = spacing * int(groups.size() - 1);
    for (const RibbonGroup *g : groups)
        width += g->fullWidth();
    // Groups give way in order of their priority, the rightmost first among
    // equals, as far as needed; then any that fits again in the room left
    // comes back, the most wanted first.
    QList<qsizetype> order;
    // The order starts from the rightmost group, so the stable sort keeps the rightmost first
    // among equal priorities; the lowest keepPriority collapses first.
    for (qsizetype i = groups.size() - 1; i >= 0; --i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&groups](qsizetype a, qsizetype b) {
        return groups.at(a)->keepPriority() < groups.at(b)->keepPriority();
    });
    QList<bool> collapse(groups.size(), false);
    QList<qsizetype> given;
    for (qsizetype i : order) {
        // Example: room 400 and width 456; with equal priorities the rightmost group (full 100,
        // collapsed 40) collapses first, and width 396 fits, so collapsing stops.
        if (width <= room)
            break;
        collapse[i] = true;
        // Prepending reverses the order, so the second pass tries the last group collapsed, the
        // one with the highest priority, first.
        given.prepend(i);
        width -= groups.at(i)->fullWidth() - groups.at(i)->collapsedWidth();
    }
    for (qsizetype i : given) {
        const int extra = groups.at(i)->fullWidth() - groups.at(i)->collapsedWidth();
        // A group comes back only if its extra width fits now. In the example above 396 + 60 >
        // 400, so it stays collapsed.
        if (width + extra <= room) {
            collapse[i] = false;
            width += extra;
        }
    }
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups.at(i)->setCollapsed(collapse.at(i));
}

QString Ribbon::hintHtml(const QString &title, const QString &text)
{
    // Both parts are escaped; the text goes on a second line only when it is not empty.
    QString html = u"<b>"_s + title.toHtmlEscaped() + u"</b>"_s;
    if (!text.isEmpty())
        html += u"<br>"_s + text.toHtmlEscaped();
    return html;
}

void Ribbon::setHint(QAction *action, const QString &title, const QString &text)
{
    // The "hintTitle" property is read back by nameButton when an action's text is empty.
    action->setProperty("hintTitle", title);
    action->setProperty("hintText", text);
    action->setToolTip(hintHtml(title, text));
}

void Ribbon::setHint(QWidget *widget, const QString &title, const QString &text)
{
    widget->setProperty("hintTitle", title);
    widget->setProperty("hintText", text);
    widget->setToolTip(hintHtml(title, text));
}
