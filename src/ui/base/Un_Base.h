#pragma once

#include "ui/widgets/TableFrame.h"

#include <QMainWindow>
#include <QPointer>

class DataGrid;
class FindDialog;
class Folders;
class Prompter;
class QLabel;
class StatusLine;
class QLineEdit;
class QToolButton;
class QuickSearchBar;
class Ribbon;
class SettingsStore;
class TDM;
class TUn_KategFrm;
class TVedazFr;

// "База спецификации": the product base in a grid. Every window opened shares
// the base table; the last one to close closes it.
class TUn_BaseFrm : public QMainWindow
{
    Q_OBJECT

public:
    TUn_BaseFrm(TDM &dm, SettingsStore &store, const Folders &folders, Prompter &prompter, TVedazFr *main);
    ~TUn_BaseFrm() override;

    DataGrid *grid() const { return DBGrid2; }
    Ribbon *ribbon() const { return m_ribbon; }
    QuickSearchBar *quickSearch() const { return m_quickSearch; }
    QAction *action(const QString &objectName) const { return m_frame.action(objectName); }
    QString statusText(int panel) const { return m_frame.statusText(panel); }
    QString groupingColumn() const { return filtr; }
    // Writes what is typed in an open cell into the table and posts the line.
    bool commitPending() { return m_frame.commitPending(); }

    void transfer();
    // "Удалить": the marked shown lines, after the count is confirmed.
    void deleteMarked();
    void quickSave();
    void saveAs();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ShapkaBase();
    void buildRibbon();
    void buildSortMenu();
    void buildQuickAccess();
    void buildApplicationMenu();
    void buildStatusBar();
    bool confirmMarked(const QString &question);
    // "(только чтение)" while the base file is open read only
    void updateTitle();
    // An explicit save over a file another program wrote since it was read.
    bool mayOverwrite(const QString &path);
    void chooseGroupingColumn(int row, int column);
    void applyGrouping();
    void showCategories();
    QStringList categoryNames() const;

    TDM &m_dm;
    SettingsStore &m_store;
    const Folders &m_folders;
    Prompter &m_prompter;
    QPointer<TVedazFr> m_main;
    TableFrame m_frame;
    Ribbon *m_ribbon = nullptr;
    DataGrid *DBGrid2 = nullptr;
    QuickSearchBar *m_quickSearch = nullptr;
    QLineEdit *FiltEdit = nullptr;
    QToolButton *m_sortButton = nullptr;
    QString filtr; // the grouping field: the field of the cell clicked last
    bool m_left = false; // has left the shared base table
};
