#include "Ribbon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(u"RibbonGroup"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 1);
    outer->setSpacing(1);
    m_content = new QHBoxLayout;
    m_content->setSpacing(2);
    outer->addLayout(m_content, 1);
    m_title = new QLabel(title, this);
    m_title->setObjectName(u"RibbonGroupTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_title);
}

QString RibbonGroup::title() const
{
    return m_title->text();
}

QToolButton *RibbonGroup::addLarge(QAction *action)
{
    auto *b = new QToolButton(this);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setMinimumWidth(std::max(56, b->fontMetrics().horizontalAdvance(action->text()) + 18));
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_content->addWidget(b);
    m_smallColumn = nullptr;
    return b;
}

QToolButton *RibbonGroup::addSmall(QAction *action)
{
    if (!m_smallColumn || m_smallInColumn == 3) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(0);
        m_smallColumn->addStretch();
        m_content->addLayout(m_smallColumn);
        m_smallInColumn = 0;
    }
    auto *b = new QToolButton(this);
    b->setDefaultAction(action);
    b->setToolButtonStyle(action->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (!action->text().isEmpty())
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(action->text()) + 36);
    m_smallColumn->insertWidget(m_smallColumn->count() - 1, b);
    ++m_smallInColumn;
    return b;
}

void RibbonGroup::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_content->addWidget(widget);
    m_smallColumn = nullptr;
}

Ribbon::Ribbon(const QString &caption, QWidget *parent) : QFrame(parent)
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
    holder->setSpacing(0);
    m_quickBar = new QHBoxLayout;
    m_quickBar->setSpacing(0);
    holder->addLayout(m_quickBar);
    top->addWidget(m_quickHolder);
    m_top = top;
    auto *quickMenuButton = new QToolButton(m_quickHolder);
    quickMenuButton->setObjectName(u"RibbonQuickMenuButton"_s);
    quickMenuButton->setArrowType(Qt::DownArrow);
    quickMenuButton->setAutoRaise(true);
    quickMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_quickMenu = new QMenu(quickMenuButton);
    m_quickMenu->setObjectName(u"RibbonQuickMenu"_s);
    quickMenuButton->setMenu(m_quickMenu);
    holder->addWidget(quickMenuButton);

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
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"RibbonPages"_s);
    // a narrow window scrolls the groups instead of squeezing their captions
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"RibbonScroll"_s);
    scroll->setWidget(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(104);
    m_pages->setMinimumHeight(88);
    outer->addWidget(scroll);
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
    setStyleSheet(styleSheetFor(QColor(0xDB, 0xE7, 0xF5), QColor(0x9F, 0xB9, 0xDA), QColor(0x2A, 0x5C, 0xAA)));
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        m_pages->setCurrentIndex(i);
        Q_EMIT currentTabChanged(i);
    });
}

void Ribbon::setQuickAccessBelow(bool below)
{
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
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    m_quickBar->addWidget(b);
    return b;
}

int Ribbon::addTab(const QString &title)
{
    auto *page = new QWidget(m_pages);
    auto *l = new QHBoxLayout(page);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(3);
    l->addStretch();
    m_pages->addWidget(page);
    return m_tabs->addTab(title);
}

RibbonGroup *Ribbon::addGroup(int tab, const QString &title, const QString &hintTitle, const QString &hintText)
{
    QWidget *page = m_pages->widget(tab);
    auto *l = static_cast<QHBoxLayout *>(page->layout());
    auto *g = new RibbonGroup(title, page);
    if (!hintTitle.isEmpty())
        setHint(g, hintTitle, hintText);
    l->insertWidget(l->count() - 1, g);
    return g;
}

QList<RibbonGroup *> Ribbon::groups(int tab) const
{
    return m_pages->widget(tab)->findChildren<RibbonGroup *>(Qt::FindDirectChildrenOnly);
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

QString Ribbon::hintHtml(const QString &title, const QString &text)
{
    QString html = u"<b>"_s + title.toHtmlEscaped() + u"</b>"_s;
    if (!text.isEmpty())
        html += u"<br>"_s + text.toHtmlEscaped();
    return html;
}

void Ribbon::setHint(QAction *action, const QString &title, const QString &text)
{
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

QString Ribbon::styleSheetFor(const QColor &face, const QColor &border, const QColor &accent, const QColor &text)
{
    const QString light = face.lighter(106).name(), dark = face.darker(104).name();
    return uR"(
Ribbon { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); border-bottom: 1px solid %3; }
#RibbonPages, #RibbonPages > QWidget, #RibbonScroll { background: transparent; }
RibbonGroup { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);
              border: 1px solid %3; border-radius: 3px; }
#RibbonGroupTitle { color: %6; font-size: 8pt; }
#RibbonCaption { color: %6; }
Ribbon QToolButton, Ribbon QLabel, Ribbon QTabBar::tab { color: %6; }
#RibbonAppButton { border-radius: 19px; border: 1px solid %4; color: white; font-weight: bold;
                   background: qradialgradient(cx:0.5, cy:0.3, radius:0.8, stop:0 %5, stop:1 %4); }
#RibbonAppButton::menu-indicator { image: none; }
QToolButton:hover { background: #fde9a4; border: 1px solid #e5c365; border-radius: 2px; color: #1e1e1e; }
QTabBar::tab { background: transparent; padding: 3px 12px; border: 1px solid transparent; }
QTabBar::tab:selected { background: %1; border: 1px solid %3; border-bottom: none; }
)"_s.arg(light, dark, border.name(), accent.name(), accent.lighter(150).name(), text.name());
}
