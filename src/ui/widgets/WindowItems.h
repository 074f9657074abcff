#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QStyle>
#include <functional>

class QAction;
class QToolButton;
class QWidget;
class RibbonGroup;

// A command's picture: an icon of the desktop's theme named by what it
// means, else the style's own picture. One meaning, one picture, in every
// window.
struct ItemIcon
{
    ItemIcon(QStyle::StandardPixmap own) : pixmap(own) {}
    constexpr ItemIcon(const char *theme, QStyle::StandardPixmap fallback)
        : themeName(theme), pixmap(fallback)
    {
    }
    const char *themeName = nullptr;
    QStyle::StandardPixmap pixmap;

    QIcon icon(const QStyle *style) const;
};

namespace Icons {
inline constexpr ItemIcon Paste{"edit-paste", QStyle::SP_DialogApplyButton};
inline constexpr ItemIcon Cut{"edit-cut", QStyle::SP_DialogDiscardButton};
inline constexpr ItemIcon Copy{"edit-copy", QStyle::SP_FileDialogContentsView};
inline constexpr ItemIcon Delete{"edit-delete", QStyle::SP_TrashIcon};
inline constexpr ItemIcon Undo{"edit-undo", QStyle::SP_ArrowBack};
inline constexpr ItemIcon Redo{"edit-redo", QStyle::SP_ArrowForward};
inline constexpr ItemIcon Renumber{"format-list-numbered", QStyle::SP_BrowserReload};
inline constexpr ItemIcon Exit{"application-exit", QStyle::SP_DialogCloseButton};
// Where the desktop names no theme, the one installed with the program's
// packages, so that the pictures above are found.
void useInstalledTheme();
} // namespace Icons

// One command of a window's ribbon, quick-access bar or menu.
struct WindowItem
{
    enum Size { Large, Small, MenuOnly };
    // Commit posts the typed text first; Keep runs on the line as it stands.
    enum Typed { Commit, Keep };
    const char16_t *name;
    const char16_t *caption;
    const char16_t *hintTitle; // the caption when empty
    const char16_t *hintText;
    ItemIcon icon;
    Size size;
    std::function<void()> run; // none: shown, but its window is not part of the program yet
    Typed typed = Commit;
    QKeySequence shortcut = {};
    const char16_t *statusTip = nullptr; // the status bar's text while the pointer is over it
};

// Builds a window's actions from tables of items; every command goes through
// the window's one runner, which commits the typed text when asked.
class WindowItems
{
public:
    using Runner = std::function<void(const std::function<void()> &command, WindowItem::Typed typed)>;

    WindowItems(QWidget *owner, Runner runner);
    QAction *add(const WindowItem &item);
    void addTo(RibbonGroup *group, const QList<WindowItem> &items);

    // The "Сортировка по полю …" menu of a sort button, one entry a field,
    // each running `sortBy` through the window's runner.
    struct SortEntry
    {
        const char16_t *caption; // as the entry shows it, after "Сортировка по полю "
        const char16_t *field;
    };
    void addSortMenu(QToolButton *button, const QList<SortEntry> &entries,
                     const std::function<void(const QString &field)> &sortBy);

private:
    QWidget *m_owner;
    Runner m_runner;
};
