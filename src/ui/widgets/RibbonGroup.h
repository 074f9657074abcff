#pragma once

#include <QFrame>
#include <QList>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class QWidgetAction;

// A titled group of a ribbon page: large buttons, columns of up to three
// small buttons, or any widget. When its page is too narrow the group
// collapses into one drop-down button that holds the same commands.
class RibbonGroup : public QFrame
{
    Q_OBJECT

public:
    RibbonGroup(const QString &title, QWidget *parent = nullptr);
    QString title() const;
    QToolButton *addLarge(QAction *action);
    QToolButton *addSmall(QAction *action);
    void addWidget(QWidget *widget);

    // The command buttons in the order they were added.
    QList<QToolButton *> buttons() const { return m_buttons; }
    // The focusable controls of the widgets added with addWidget.
    QList<QWidget *> controls() const;

    QToolButton *collapsedButton() const { return m_collapsedButton; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    // A group of one command folds by giving up its title: its command
    // stays one click away, not in a panel holding one button.
    bool foldsIntoPanel() const { return m_buttons.size() + m_widgets.size() > 1; }
    // The command named as the group ("Блоки" in "Блоки"): a folded group's
    // button runs it, its panel holds the rest, so that no button named
    // like the group opens a panel holding another of that name.
    QToolButton *namesake() const;
    QToolButton *foldedCommand() const;
    int fullWidth() const;
    int collapsedWidth() const;
    // Which groups give way first when the page is too narrow: the lowest
    // number, and among equals the rightmost.
    void setKeepPriority(int priority) { m_keepPriority = priority; }
    int keepPriority() const { return m_keepPriority; }

private:
    void adopt(QToolButton *button);
    void fillCollapsedMenu();
    void updateCollapsedButton();

    QWidget *m_body;
    QHBoxLayout *m_content;
    QVBoxLayout *m_smallColumn = nullptr;
    int m_smallInColumn = 0;
    QLabel *m_title;
    QList<QToolButton *> m_buttons;
    QList<QWidget *> m_widgets;
    bool m_collapsed = false;
    int m_keepPriority = 0;
    QToolButton *m_collapsedButton;
    QMenu *m_collapsedMenu;
    // A group holding widgets shows its whole body in the drop-down.
    QWidgetAction *m_bodyAction = nullptr;
};
