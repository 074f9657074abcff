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

using namespace Qt::StringLiterals;

namespace {

// A long caption of a large button goes on two lines rather than being cut.
QString wrapCaption(const QString &text, const QFontMetrics &fm)
{
    const int wide = 64;
    if (fm.horizontalAdvance(text) <= wide || !text.trimmed().contains(u' '))
        return text;
    // break where the longer line is the shortest
    const QString t = text.trimmed();
    qsizetype best = -1;
    int bestWidth = 0;
    for (qsizetype i = t.indexOf(u' '); i >= 0; i = t.indexOf(u' ', i + 1)) {
        const int w = std::max(fm.horizontalAdvance(t.left(i)), fm.horizontalAdvance(t.mid(i + 1)));
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    return t.left(best) + u'\n' + t.mid(best + 1);
}

QString buttonText(const QAction *action)
{
    QString t = action->iconText();
    t.replace(u'&', u"&&"_s);
    return t;
}

QMenu *menuOf(const QToolButton *b)
{
    if (b->menu())
        return b->menu();
    return b->defaultAction() ? b->defaultAction()->menu<QMenu *>() : nullptr;
}

// The same key on a Latin and on a Russian keyboard layout, so a tip can be
// typed whatever layout is on.
QChar otherLayout(QChar c)
{
    static const QString latin = u"QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,."_s;
    static const QString cyrillic = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ"_s;
    if (int i = latin.indexOf(c); i >= 0)
        return cyrillic.at(i);
    if (int i = cyrillic.indexOf(c); i >= 0)
        return latin.at(i);
    return {};
}

// The label a field stands beside: its buddy, else the nearest label on its
// left on the same line, else the nearest above it.
QString labelOf(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return {};
    const QRect r = w->geometry();
    const QLabel *best = nullptr;
    int bestDistance = 0;
    for (const QLabel *l : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (l->buddy() == w)
            return l->text();
        const QRect g = l->geometry();
        int distance = -1;
        if (g.right() <= r.left() && g.bottom() >= r.top() && g.top() <= r.bottom())
            distance = r.left() - g.right();
        else if (g.bottom() <= r.top() && g.right() >= r.left() && g.left() <= r.right())
            distance = 1000 + r.top() - g.bottom();
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = l;
            bestDistance = distance;
        }
    }
    return best ? best->text() : QString();
}

QString captionOf(const QWidget *w, const QString &fallback)
{
    QString t;
    if (auto *b = qobject_cast<const QToolButton *>(w); b && b->defaultAction()) {
        t = b->defaultAction()->iconText().trimmed();
        if (t.isEmpty())
            t = b->defaultAction()->property("hintTitle").toString();
    }
    if (t.isEmpty())
        t = w->property("hintTitle").toString();
    if (t.isEmpty())
        t = w->accessibleName();
    if (t.isEmpty() && !qobject_cast<const QAbstractButton *>(w))
        t = labelOf(w);
    return t.isEmpty() ? fallback : t;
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
}

QString RibbonGroup::title() const
{
    return m_title->text();
}

QToolButton *RibbonGroup::addLarge(QAction *action)
{
    auto *b = new QToolButton(m_body);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setMinimumWidth(56);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    auto caption = [b, action] { b->setText(wrapCaption(buttonText(action), b->fontMetrics())); };
    caption();
    // the button takes the action's new caption first; this runs after it
    connect(action, &QAction::changed, b, caption);
    m_content->addWidget(b);
    m_smallColumn = nullptr;
    m_buttons << b;
    updateCollapsedButton();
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
    auto *b = new QToolButton(m_body);
    b->setDefaultAction(action);
    b->setToolButtonStyle(action->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_smallColumn->insertWidget(m_smallColumn->count() - 1, b);
    ++m_smallInColumn;
    m_buttons << b;
    updateCollapsedButton();
    return b;
}

void RibbonGroup::addWidget(QWidget *widget)
{
    widget->setParent(m_body);
    m_content->addWidget(widget);
    m_smallColumn = nullptr;
    m_widgets << widget;
}

QList<QWidget *> RibbonGroup::controls() const
{
    QList<QWidget *> found;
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
    return m_body->sizeHint().width() + 2 * frameWidth();
}

int RibbonGroup::collapsedWidth() const
{
    return m_collapsedButton->sizeHint().width() + 2 * frameWidth();
}

void RibbonGroup::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    if (!m_widgets.isEmpty()) {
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
        m_body->show();
    } else {
        m_body->setVisible(!collapsed);
    }
    m_collapsedButton->setVisible(collapsed);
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
}

void RibbonGroup::fillCollapsedMenu()
{
    if (m_bodyAction)
        return;
    qDeleteAll(m_collapsedMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    m_collapsedMenu->clear();
    for (QToolButton *b : std::as_const(m_buttons)) {
        QAction *a = b->defaultAction();
        if (QMenu *menu = menuOf(b)) {
            QMenu *sub = m_collapsedMenu->addMenu(a->icon(), a->iconText());
            sub->setEnabled(a->isEnabled());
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
            connect(item, &QAction::triggered, a, &QAction::trigger);
        } else {
            m_collapsedMenu->addAction(a);
        }
    }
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
    holder->setSpacing(1);
    m_quickBar = new QHBoxLayout;
    m_quickBar->setSpacing(1);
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
    m_quickButtons << quickMenuButton;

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
    setStyleSheet(Looks::ribbonStyleSheet(Styles::look(Styles::FirstStart)));
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        m_pages->setCurrentIndex(i);
        Q_EMIT currentTabChanged(i);
    });
    // Alt anywhere in the window shows the key tips, so the filter watches
    // the whole application; it also sees the pages resize.
    qApp->installEventFilter(this);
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
    m_quickButtons.insert(m_quickButtons.size() - 1, b);
    return b;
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
    l->addStretch();
    m_pages->addWidget(page);
    m_groups.append(QList<RibbonGroup *>());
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
    m_groups[tab] << g;
    return g;
}

QList<RibbonGroup *> Ribbon::groups(int tab) const
{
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
    int width = spacing * int(groups.size() - 1);
    for (const RibbonGroup *g : groups)
        width += g->fullWidth();
    // the rightmost groups give way first, as far as needed and no further
    QList<bool> collapse(groups.size(), false);
    for (qsizetype i = groups.size() - 1; i >= 0 && width > room; --i) {
        collapse[i] = true;
        width -= groups.at(i)->fullWidth() - groups.at(i)->collapsedWidth();
    }
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups.at(i)->setCollapsed(collapse.at(i));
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

QStringList Ribbon::keyTipsFor(const QStringList &captions)
{
    const qsizetype n = captions.size();
    QList<QString> letters(n);
    for (qsizetype i = 0; i < n; ++i) {
        for (QChar c : captions.at(i)) {
            const QChar u = c.toUpper();
            if (u.isLetterOrNumber() && !letters[i].contains(u))
                letters[i] += u;
        }
        if (letters[i].isEmpty())
            letters[i] = u"123456789"_s;
    }
    QStringList tips(n);
    QSet<QChar> singles;
    for (qsizetype i = 0; i < n; ++i) {
        for (QChar c : std::as_const(letters[i])) {
            if (!singles.contains(c)) {
                tips[i] = c;
                singles << c;
                break;
            }
        }
    }
    // A caption whose letters are all taken shares its first letter with the
    // one holding it; both then take two letters beginning with it, so no tip
    // is the start of another.
    QList<QChar> prefix(n);
    QSet<QChar> prefixes;
    for (qsizetype i = 0; i < n; ++i) {
        if (tips[i].isEmpty()) {
            prefix[i] = letters[i].at(0);
            prefixes << prefix[i];
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (!tips[i].isEmpty() && prefixes.contains(tips[i].at(0))) {
            prefix[i] = tips[i].at(0);
            tips[i].clear();
        }
    }
    QSet<QString> taken(tips.cbegin(), tips.cend());
    for (qsizetype i = 0; i < n; ++i) {
        if (!tips[i].isEmpty())
            continue;
        const QChar p = prefix[i];
        const qsizetype at = letters[i].indexOf(p);
        const QString second = letters[i].mid(at + 1) + letters[i].left(at) + u"123456789"_s;
        for (QChar c : second) {
            const QString tip = QString(p) + c;
            if (c != p && !taken.contains(tip)) {
                tips[i] = tip;
                taken << tip;
                break;
            }
        }
    }
    return tips;
}

QMap<QString, QString> Ribbon::shownKeyTips() const
{
    QMap<QString, QString> shown;
    for (const KeyTip &t : m_keyTips)
        if (t.badge->isVisible())
            shown.insert(t.keys, t.caption);
    return shown;
}

void Ribbon::showTabTips()
{
    QList<KeyTip> tips;
    for (int i = 0; i < m_tabs->count(); ++i)
        tips.append({{}, m_tabs->tabText(i), m_tabs, i, nullptr});
    tips.append({{}, m_appButton->text(), m_appButton, -1, nullptr});
    QStringList captions;
    for (const KeyTip &t : std::as_const(tips))
        captions << t.caption;
    const QStringList keys = keyTipsFor(captions);
    for (qsizetype i = 0; i < tips.size(); ++i)
        tips[i].keys = keys.at(i);
    // the quick-access bar is numbered
    int number = 1;
    for (QToolButton *b : std::as_const(m_quickButtons)) {
        if (b->isVisibleTo(this) && number <= 9)
            tips.append({QString::number(number++), captionOf(b, QString()), b, -1, nullptr});
    }
    m_commandTips = false;
    showTips(tips);
}

void Ribbon::showCommandTips(int tab)
{
    QList<KeyTip> tips;
    for (RibbonGroup *g : m_groups.value(tab)) {
        if (g->isCollapsed()) {
            tips.append({{}, g->title(), g->collapsedButton(), -1, nullptr});
            continue;
        }
        for (QToolButton *b : g->buttons())
            if (b->isVisibleTo(this))
                tips.append({{}, captionOf(b, g->title()), b, -1, nullptr});
        for (QWidget *w : g->controls())
            if (w->isVisibleTo(this))
                tips.append({{}, captionOf(w, g->title()), w, -1, nullptr});
    }
    QStringList captions;
    for (const KeyTip &t : std::as_const(tips))
        captions << t.caption;
    const QStringList keys = keyTipsFor(captions);
    for (qsizetype i = 0; i < tips.size(); ++i)
        tips[i].keys = keys.at(i);
    m_commandTips = true;
    showTips(tips);
}

void Ribbon::showTips(QList<KeyTip> tips)
{
    hideKeyTips();
    // a page just brought forward lays out its groups first
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_keyTips = std::move(tips);
    for (KeyTip &t : m_keyTips) {
        t.badge = new QLabel(t.keys, this);
        t.badge->setObjectName(u"RibbonKeyTip"_s);
        t.badge->setAlignment(Qt::AlignCenter);
        t.badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        t.badge->setEnabled(t.target->isEnabled());
        t.badge->adjustSize();
        placeBadge(t);
        t.badge->show();
        t.badge->raise();
    }
}

void Ribbon::placeBadge(const KeyTip &tip)
{
    const QSize s = tip.badge->size();
    QPoint at;
    if (tip.tab >= 0) {
        // under the tab's caption, not over it
        const QRect r = m_tabs->tabRect(tip.tab);
        at = m_tabs->mapTo(this, QPoint(r.center().x(), r.bottom() + s.height() / 2 - 2));
    } else if (auto *b = qobject_cast<QToolButton *>(tip.target);
               b && b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        at = b->mapTo(this, QPoint(12, b->height() - 4));
    } else {
        at = tip.target->mapTo(this, QPoint(tip.target->width() / 2, tip.target->height() - 4));
    }
    const int x = std::clamp(at.x() - s.width() / 2, 0, std::max(0, width() - s.width()));
    const int y = std::clamp(at.y() - s.height() / 2, 0, std::max(0, height() - s.height()));
    tip.badge->move(x, y);
}

void Ribbon::hideKeyTips()
{
    for (const KeyTip &t : std::as_const(m_keyTips))
        delete t.badge;
    m_keyTips.clear();
    m_typed.clear();
}

bool Ribbon::keyTipKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!m_typed.isEmpty()) {
            m_typed.clear();
            for (const KeyTip &t : std::as_const(m_keyTips))
                t.badge->show();
        } else if (m_commandTips) {
            showTabTips();
        } else {
            hideKeyTips();
        }
        return true;
    case Qt::Key_Alt:
    case Qt::Key_F10:
        hideKeyTips();
        return true;
    default:
        break;
    }
    const QString text = event->text().toUpper();
    if (text.size() != 1 || !text.at(0).isLetterOrNumber()) {
        hideKeyTips();
        return false;
    }
    for (QChar c : {text.at(0), otherLayout(text.at(0))}) {
        if (c.isNull())
            continue;
        const QString typed = m_typed + c;
        for (const KeyTip &t : std::as_const(m_keyTips)) {
            if (t.keys == typed) {
                runKeyTip(t);
                return true;
            }
        }
        bool started = false;
        for (const KeyTip &t : std::as_const(m_keyTips)) {
            const bool match = t.keys.startsWith(typed);
            t.badge->setVisible(match);
            started = started || match;
        }
        if (started) {
            m_typed = typed;
            return true;
        }
        for (const KeyTip &t : std::as_const(m_keyTips))
            t.badge->setVisible(t.keys.startsWith(m_typed));
    }
    return true;
}

void Ribbon::runKeyTip(const KeyTip &tip)
{
    if (tip.tab >= 0) {
        setCurrentTab(tip.tab);
        showCommandTips(tip.tab);
        return;
    }
    QWidget *target = tip.target;
    if (!target->isEnabled()) {
        m_typed.clear();
        for (const KeyTip &t : std::as_const(m_keyTips))
            t.badge->show();
        return;
    }
    hideKeyTips();
    auto *b = qobject_cast<QToolButton *>(target);
    QMenu *menu = b ? menuOf(b) : nullptr;
    if (menu && (b->popupMode() == QToolButton::InstantPopup || !b->defaultAction()))
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    else if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->click();
    else {
        target->setFocus(Qt::ShortcutFocusReason);
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(target))
            spin->selectAll();
        else if (auto *edit = qobject_cast<QLineEdit *>(target))
            edit->selectAll();
    }
}

bool Ribbon::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        if (widget->parentWidget() == m_pages) {
            fitGroups(m_pages->indexOf(widget));
            for (const KeyTip &t : std::as_const(m_keyTips))
                placeBadge(t);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Wheel:
        m_altPressed = false;
        if (!m_keyTips.isEmpty())
            hideKeyTips();
        return false;
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        if (widget == window() && !m_keyTips.isEmpty())
            hideKeyTips();
        return false;
    default:
        break;
    }
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
                          || event->type() == QEvent::ShortcutOverride;
    if (!keyEvent || widget->window() != window() || !isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!m_keyTips.isEmpty()) {
        if (event->type() == QEvent::ShortcutOverride) {
            // a letter meant for a tip must not fire a shortcut
            key->accept();
            return true;
        }
        return event->type() == QEvent::KeyPress ? keyTipKey(key) : false;
    }
    if (event->type() == QEvent::KeyPress) {
        m_altPressed = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier
            && !QApplication::activePopupWidget()) {
            showTabTips();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Alt && m_altPressed) {
        m_altPressed = false;
        if (!QApplication::activePopupWidget()) {
            showTabTips();
            return true;
        }
    }
    return false;
}
