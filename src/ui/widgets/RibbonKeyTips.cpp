/*
 * Drives key tips. The event filter watches key and mouse events; Alt released on its own, or F10,
 * calls showTabTips, which labels each tab, the application button and up to nine visible
 * quick-access buttons. Typed keys go through keyTipKey, which narrows the badges to those
 * matching the typed prefix and hands a full match to runKeyTip. A tab's tip switches the page and
 * calls showCommandTips for that page's groups; any other tip clicks, opens or focuses its target.
 * keyTipsFor assigns the letters from captions found by captionOf, and m_keyTips holds the QLabel
 * badges until hideKeyTips deletes them and clears the typed prefix.
 */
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
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

// Key tips: Alt shows a letter on each tab and command of the ribbon.

using namespace Qt::StringLiterals;

namespace {

// The same key on a Latin and on a Russian keyboard layout, so a tip can be
// typed whatever layout is on.
QChar otherLayout(QChar c)
{
    // Position i in one string is the same key as position i in the other, so both strings must
    // keep the same length and order.
    static const QString latin = u"QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,."_s;
    static const QString cyrillic = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ"_s;
    if (const qsizetype i = latin.indexOf(c); i >= 0)
        return cyrillic.at(i);
    if (const qsizetype i = cyrillic.indexOf(c); i >= 0)
        return latin.at(i);
    // Any other character gives a null QChar, which keyTipKey skips.
    return {};
}

// The label a field stands beside: its buddy, else the nearest label on its
// left on the same line, else the nearest above it.
QString labelOf(const QWidget *w)
{
    // Only labels that are direct children of the field's parent are considered.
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
        // A label on the left on the same line scores its horizontal gap, and one above that
        // overlaps horizontally scores 1000 plus its vertical gap. So a label 8 px to the left (8)
        // beats one 3 px above (1003).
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
    // The caption is taken from the action's icon text, else its hint title, else the widget's
    // hint title, else its accessible name, else, for non-buttons only, the nearby label, and last
    // the fallback.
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

QStringList Ribbon::keyTipsFor(const QStringList &captions)
{
    const qsizetype n = captions.size();
    QList<QString> letters(n);
    // Each caption is reduced to its distinct uppercase letters and digits in order; a caption
    // with none gets the digits 1 to 9.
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
    // Captions earlier in the list claim single letters first; each takes its first letter not
    // already used.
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
    // For captions "A" and "A": the first gets A and the second nothing, so A becomes a shared
    // prefix, the first gives up its A, and both go to two letters, A1 and A2.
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
        // Second letters are tried as the caption's letters after the prefix, then those before
        // it, then digits. c != p skips the prefix itself, which matters when the letters are the
        // digits.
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
    // Badges hidden by narrowing are left out.
    for (const KeyTip &t : m_keyTips)
        if (t.badge->isVisible())
            shown.insert(t.keys, t.caption);
    return shown;
}

void Ribbon::showTabTips()
{
    QList<KeyTip> tips;
    // Tab tips carry their tab index, which runKeyTip uses to open that tab's commands; the
    // application button's tip comes after them with -1.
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
    // Quick-access numbers are set apart from keyTipsFor. Only visible buttons get one, and no
    // more than nine are given.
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
    // Clearing first deletes the old badges and the typed prefix.
    hideKeyTips();
    // a page just brought forward lays out its groups first
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_keyTips = std::move(tips);
    for (KeyTip &t : m_keyTips) {
        t.badge = new QLabel(t.keys, this);
        t.badge->setObjectName(u"RibbonKeyTip"_s);
        t.badge->setAlignment(Qt::AlignCenter);
        // Badges let clicks through to whatever lies under them.
        t.badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A badge is disabled with its target, so a style can grey it.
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
        // The badge is centred on the tab horizontally; after centring, its top sits 2 px above
        // the tab's bottom edge.
        at = m_tabs->mapTo(this, QPoint(r.center().x(), r.bottom() + s.height() / 2 - 2));
    } else if (auto *b = qobject_cast<QToolButton *>(tip.target);
               b && b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        // On a small button with text beside its icon, the badge goes 12 px in, near the icon,
        // rather than at the middle of the text.
        at = b->mapTo(this, QPoint(12, b->height() - 4));
    } else {
        at = tip.target->mapTo(this, QPoint(tip.target->width() / 2, tip.target->height() - 4));
    }
    // Clamping keeps the badge inside the ribbon; max(0, ...) keeps the range valid when a badge
    // is wider or taller than the ribbon.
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
        // Escape steps back one level: first the typed prefix, then from command tips to tab tips,
        // and last out of key tips.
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
    // Any key other than a single letter or digit dismisses the tips and is passed on unhandled.
    if (text.size() != 1 || !text.at(0).isLetterOrNumber()) {
        hideKeyTips();
        return false;
    }
    // The key is tried as typed, then as the same key on the other layout.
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
        // When neither reading matches, the badges go back to those that match the current prefix;
        // the key is still consumed.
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
    // A disabled target is not run. The typed prefix is cleared and every badge shown again, so
    // tips stay open.
    if (!target->isEnabled()) {
        m_typed.clear();
        for (const KeyTip &t : std::as_const(m_keyTips))
            t.badge->show();
        return;
    }
    hideKeyTips();
    auto *b = qobject_cast<QToolButton *>(target);
    QMenu *menu = b ? menuOf(b) : nullptr;
    // The menu opens directly when the button's click would only open it, or when there is no
    // action to run; otherwise the button is clicked.
    if (menu && (b->popupMode() == QToolButton::InstantPopup || !b->defaultAction()))
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    else if (auto *button = qobject_cast<QAbstractButton *>(target))
        button->click();
    else {
        // Fields get focus with their text selected, so typing replaces it.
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
        // When a page resizes or relays, its groups are fitted again and the badges follow their
        // targets, which may have moved or collapsed.
        if (widget->parentWidget() == m_pages) {
            fitGroups(m_pages->indexOf(widget));
            for (const KeyTip &t : std::as_const(m_keyTips))
                placeBadge(t);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Wheel:
        // A mouse press or wheel cancels a pending Alt, so releasing Alt after an Alt-click shows
        // no tips.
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
    // Only key events for this ribbon's window count, and only while the ribbon is visible.
    if (!keyEvent || widget->window() != window() || !isVisible())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!m_keyTips.isEmpty()) {
        if (event->type() == QEvent::ShortcutOverride) {
            // a letter meant for a tip must not fire a shortcut
            key->accept();
            return true;
        }
        // While tips are shown, key presses go to keyTipKey; releases pass through.
        return event->type() == QEvent::KeyPress ? keyTipKey(key) : false;
    }
    if (event->type() == QEvent::KeyPress) {
        // Only Alt pressed with no other modifier arms the tips. Any other key press disarms them,
        // so releasing Alt after an Alt shortcut shows nothing.
        m_altPressed = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        // F10 with no modifiers opens the tips at once, unless a popup is open.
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

