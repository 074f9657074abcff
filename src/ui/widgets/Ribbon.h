#pragma once

#include <QFrame>
#include <QList>
#include <QMap>

#include "RibbonGroup.h"

class QAction;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class QWidgetAction;


// The ribbon: a caption, a round application-menu button, a quick-access bar,
// tabs and their pages of groups. Pressing and releasing Alt shows key tips:
// a letter picks a tab, then a letter runs a command of that tab.
class Ribbon : public QFrame
{
    Q_OBJECT

public:
    // A toolbar ribbon has neither the application menu nor the quick-access bar.
    enum class Kind { Full, Toolbar };
    explicit Ribbon(const QString &caption, QWidget *parent = nullptr, Kind kind = Kind::Full);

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
    // A button's accessible name: its action's caption, else the hint's
    // title, which stays the same while the hint follows the state.
    static void nameButton(QToolButton *button);
    // The quick-access bar above the ribbon (beside the round button) or below it.
    void setQuickAccessBelow(bool below);
    bool quickAccessBelow() const { return m_quickBelow; }

    // Key tips for a row of captions: the first letter of each caption not
    // yet taken, else two letters; unique, and none the start of another.
    static QStringList keyTipsFor(const QStringList &captions);
    // The key tips on show, each with the caption of what it stands for.
    QMap<QString, QString> shownKeyTips() const;

Q_SIGNALS:
    void currentTabChanged(int tab);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeyTip
    {
        QString keys;
        QString caption;
        QWidget *target = nullptr;
        int tab = -1; // a tab's tip opens that tab's commands
        QLabel *badge = nullptr;
    };

    void fitGroups(int tab);
    void showTabTips();
    void showCommandTips(int tab);
    void showTips(QList<KeyTip> tips);
    void hideKeyTips();
    bool keyTipKey(QKeyEvent *event);
    void runKeyTip(const KeyTip &tip);
    void placeBadge(const KeyTip &tip);

    QToolButton *m_appButton;
    QMenu *m_appMenu;
    QHBoxLayout *m_quickBar;
    QWidget *m_quickHolder;
    QList<QToolButton *> m_quickButtons;
    QHBoxLayout *m_top;
    QHBoxLayout *m_bottom;
    bool m_quickBelow = false;
    QMenu *m_quickMenu;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    QList<QList<RibbonGroup *>> m_groups;

    bool m_altPressed = false;
    QList<KeyTip> m_keyTips;
    QString m_typed;
    bool m_commandTips = false;
};
