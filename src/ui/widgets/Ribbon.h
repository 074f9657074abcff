#pragma once

#include <QFrame>
#include <QList>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// A titled group of a ribbon page: large buttons, columns of up to three
// small buttons, or any widget.
class RibbonGroup : public QFrame
{
    Q_OBJECT

public:
    RibbonGroup(const QString &title, QWidget *parent = nullptr);
    QString title() const;
    QToolButton *addLarge(QAction *action);
    QToolButton *addSmall(QAction *action);
    void addWidget(QWidget *widget);

private:
    QHBoxLayout *m_content;
    QVBoxLayout *m_smallColumn = nullptr;
    int m_smallInColumn = 0;
    QLabel *m_title;
};

// The ribbon: a caption, a round application-menu button, a quick-access bar,
// tabs and their pages of groups.
class Ribbon : public QFrame
{
    Q_OBJECT

public:
    explicit Ribbon(const QString &caption, QWidget *parent = nullptr);

    QMenu *applicationMenu() const { return m_appMenu; }
    QToolButton *applicationButton() const { return m_appButton; }
    QToolButton *addQuickAccess(QAction *action);
    // The drop-down at the end of the quick-access bar.
    QMenu *quickAccessMenu() const { return m_quickMenu; }

    int addTab(const QString &title);
    RibbonGroup *addGroup(int tab, const QString &title, const QString &hintTitle = {}, const QString &hintText = {});
    QList<RibbonGroup *> groups(int tab) const;
    int tabCount() const;
    QString tabTitle(int tab) const;
    int currentTab() const;
    void setCurrentTab(int tab);

    // A two-part hint: a bold title over a note.
    static void setHint(QAction *action, const QString &title, const QString &text = {});
    static void setHint(QWidget *widget, const QString &title, const QString &text = {});
    static QString hintHtml(const QString &title, const QString &text);
    // The ribbon's look from three colours: its face, the group borders and
    // the application button.
    static QString styleSheetFor(const QColor &face, const QColor &border, const QColor &accent,
                                 const QColor &text = QColor(0x1E, 0x39, 0x5B));
    // The quick-access bar above the ribbon (beside the round button) or below it.
    void setQuickAccessBelow(bool below);
    bool quickAccessBelow() const { return m_quickBelow; }

Q_SIGNALS:
    void currentTabChanged(int tab);

private:
    QToolButton *m_appButton;
    QMenu *m_appMenu;
    QHBoxLayout *m_quickBar;
    QWidget *m_quickHolder;
    QHBoxLayout *m_top;
    QHBoxLayout *m_bottom;
    bool m_quickBelow = false;
    QMenu *m_quickMenu;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
};
