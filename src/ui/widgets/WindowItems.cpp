#include "WindowItems.h"

#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace {

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

WindowItems::WindowItems(QWidget *owner, Runner runner) : m_owner(owner), m_runner(std::move(runner)) {}

QAction *WindowItems::add(const WindowItem &item)
{
    auto *a = new QAction(text(item.caption), m_owner);
    a->setObjectName(text(item.name));
    a->setIcon(m_owner->style()->standardIcon(item.icon));
    const QString title = text(item.hintTitle);
    Ribbon::setHint(a, title.isEmpty() ? a->text() : title, text(item.hintText));
    if (item.statusTip)
        a->setStatusTip(text(item.statusTip));
    if (!item.shortcut.isEmpty()) {
        a->setShortcut(item.shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (item.run) {
        QObject::connect(a, &QAction::triggered, m_owner,
                         [runner = m_runner, run = item.run, typed = item.typed] { runner(run, typed); });
    } else {
        a->setEnabled(false);
    }
    m_owner->addAction(a); // shortcuts work with the menu closed
    return a;
}

void WindowItems::addTo(RibbonGroup *group, const QList<WindowItem> &items)
{
    for (const WindowItem &item : items) {
        QAction *a = add(item);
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
            runner([sortBy, field] { sortBy(field); }, WindowItem::Commit);
        });
    }
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}
