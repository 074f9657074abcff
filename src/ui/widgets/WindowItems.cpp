/*
 * Turns WindowItem records into QActions owned by the window. Caption, icon, hints, shortcut and
 * status tip come from the record. Triggering routes the item's command through the runner given
 * at construction, with the item's Typed mode. addTo also places Large and Small items on a ribbon
 * group. addSortMenu builds a drop-down whose entries run through the same runner with Commit.
 */
#include "WindowItems.h"

#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace {

QString text(const char16_t *s)
{
    // A null pointer gives an empty string, so the optional fields need no check at the callers.
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

QIcon ItemIcon::icon(const QStyle *style) const
{
    const QIcon own = style->standardIcon(pixmap);
    // The theme icon is looked up by name and falls back to the style's pixmap when the theme
    // lacks it.
    return themeName ? QIcon::fromTheme(QString::fromLatin1(themeName), own) : own;
}

void Icons::useInstalledTheme()
{
    const QString name = QIcon::themeName();
    // A theme the desktop set, other than hicolor, is kept; only an empty or hicolor theme is
    // replaced.
    if (!name.isEmpty() && name != QLatin1String("hicolor"))
        return;
    for (const QString &dir : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(dir + QLatin1String("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

WindowItems::WindowItems(QWidget *owner, Runner runner) : m_owner(owner), m_runner(std::move(runner)) {}

QAction *WindowItems::add(const WindowItem &item)
{
    const QString title = text(item.hintTitle);
    // a menu entry shows no hint: one without a caption is named by it
    const bool nameless = !item.caption && item.size == WindowItem::MenuOnly;
    auto *a = new QAction(nameless ? title : text(item.caption), m_owner);
    a->setObjectName(text(item.name));
    a->setIcon(item.icon.icon(m_owner->style()));
    Ribbon::setHint(a, title.isEmpty() ? a->text() : title, text(item.hintText));
    if (item.statusTip)
        a->setStatusTip(text(item.statusTip));
    if (!item.shortcut.isEmpty()) {
        a->setShortcut(item.shortcut);
        // With WindowShortcut, the key works anywhere in the owner's window.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (item.run) {
        QObject::connect(a, &QAction::triggered, m_owner,
                         [runner = m_runner, run = item.run, typed = item.typed] { runner(run, typed); });
    } else {
        // An item without a command still gets its action, shown disabled.
        a->setEnabled(false);
    }
    m_owner->addAction(a); // shortcuts work with the menu closed
    return a;
}

void WindowItems::addTo(RibbonGroup *group, const QList<WindowItem> &items)
{
    for (const WindowItem &item : items) {
        QAction *a = add(item);
        // MenuOnly items get an action but no ribbon button.
        if (item.size == WindowItem::Large)
            group->addLarge(a);
        else if (item.size == WindowItem::Small)
            group->addSmall(a);
    }
}

void WindowItems::addSortMenu(QToolButton *button, const QList<SortEntry> &entries,
                              const std::function<void(const QString &field)> &sortBy)
{
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("SortMenu"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *a = menu->addAction(QStringLiteral("Сортировка по полю ") + text(entries[i].caption));
        a->setObjectName(QStringLiteral("actSortBy%1").arg(i));
        QObject::connect(a, &QAction::triggered, m_owner, [runner = m_runner, sortBy, field = text(entries[i].field)] {
            // Each sort runs with Commit, so typed text is posted before the order changes.
            runner([sortBy, field] { sortBy(field); }, WindowItem::Commit);
        });
    }
    button->setMenu(menu);
    // With MenuButtonPopup, the button's main part keeps its own action and the arrow opens the
    // menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}
