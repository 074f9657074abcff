#pragma once

#include "ui/widgets/TableFrame.h"

#include <QMainWindow>
#include <QPointer>

class DataGrid;
class FindDialog;
class Folders;
class Prompter;
class QCheckBox;
class QuickSearchBar;
class Ribbon;
class SettingsStore;
class StatusLine;
class TDM;
class Table;
class TVedazFr;

// "Шаблоны": the template list beside the lines of the current template.
// Every templates window shows the one pair of tables, loaded by the first
// window and written back once at the end.
class TShabl : public QMainWindow
{
    Q_OBJECT

public:
    TShabl(TDM &dm, SettingsStore &store, const Folders &folders, Prompter &prompter, TVedazFr *main);
    ~TShabl() override;

    DataGrid *listGrid() const { return DBGrid1; }
    DataGrid *linesGrid() const { return DBGrid2; }
    QCheckBox *linkBox() const { return CheckBox1; }
    Ribbon *ribbon() const { return m_ribbon; }
    QAction *action(const QString &objectName) const { return m_frame.action(objectName); }
    QString statusText(int panel) const { return m_frame.statusText(panel); }
    // The table the user clicked last; none before the first click.
    Table *activeTable() const { return m_active; }
    // Every templates window's text counts: the tables are shared.
    bool commitPending() { return m_frame.commitPending(); }

    void transfer();
    void quickSave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A command of the active table; nothing before the first click.
    void onActive(const std::function<void(Table &)> &command);
    void buildRibbon();
    void applyLink();
    // "(только чтение)" while a templates file is open read only
    void updateTitle();

    TDM &m_dm;
    SettingsStore &m_store;
    const Folders &m_folders;
    Prompter &m_prompter;
    QPointer<TVedazFr> m_main;
    TableFrame m_frame;
    Ribbon *m_ribbon = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    DataGrid *DBGrid1 = nullptr; // the list
    DataGrid *DBGrid2 = nullptr; // the lines
    QuickSearchBar *m_quickSearch = nullptr;
    Table *m_active = nullptr;
    bool m_numbering = false;
};
