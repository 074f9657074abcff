#pragma once

#include "core/templates/BlockCommands.h"
#include "ui/widgets/CloseGuard.h"
#include "ui/widgets/TableFrame.h"

#include <QMainWindow>
#include <QPointer>

class DataGrid;
class FindDialog;
class Prompter;
class QToolButton;
class QuickSearchBar;
class Ribbon;
class SettingsStore;
class StatusLine;
class TDM;
class TVedazFr;

// "Блоки спецификации": a run of lines cut out of the specification or the
// base, edited here and exported back. Every block window shows the one
// block table; a block never reaches a file, so nothing closes over lines
// still in it without asking.
class TBlockFrm : public QMainWindow, public CloseGuard
{
    Q_OBJECT

public:
    // `owner` is the window whose "Блоки" made this one; `main` finds the
    // categories and the specification's pending edit.
    TBlockFrm(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *owner, TVedazFr *main);
    ~TBlockFrm() override;

    // "Блоки": a new window, shown, with the source's shown lines cut into it.
    static TBlockFrm *cutInto(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *owner, TVedazFr *main,
                              BlockCommands::Source source);

    DataGrid *grid() const { return m_grid; }
    Ribbon *ribbon() const { return m_ribbon; }
    QuickSearchBar *quickSearch() const { return m_quickSearch; }
    QAction *action(const QString &objectName) const { return m_frame.action(objectName); }
    QString statusText(int panel) const { return m_frame.statusText(panel); }
    bool commitPending() { return m_frame.commitPending(); }
    // "Экспорт": into the base while a base window is shown, else into the
    // specification; with both there the user chooses.
    void exportBlock();

    bool askToClose() override;
    void closeAgreed() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRibbon();
    void buildSortMenu();
    void buildQuickAccess();
    // The block question while lines are in the block; false on Cancel.
    bool mayLoseLines();
    QStringList categoryNames() const;

    TDM &m_dm;
    SettingsStore &m_store;
    Prompter &m_prompter;
    QPointer<TVedazFr> m_main;
    TableFrame m_frame;
    Ribbon *m_ribbon = nullptr;
    DataGrid *m_grid = nullptr;
    QuickSearchBar *m_quickSearch = nullptr;
    QToolButton *m_sortButton = nullptr;
    BlockCommands::Kept m_kept; // the values of the last line cut or copied here
};
