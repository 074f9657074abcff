#pragma once

#include "ui/widgets/TableFrame.h"

#include <QWidget>

class DataGrid;
class FindDialog;
class Folders;
class OwnedFile;
class Prompter;
class QuickSearchBar;
class Ribbon;
class SettingsStore;
class TDM;
class Table;

// "Категории": the one list of categories for the whole run, created hidden
// at start-up and shown modally; closing it only hides it.
class TUn_KategFrm : public QWidget
{
    Q_OBJECT

public:
    TUn_KategFrm(TDM &dm, const Folders &folders, SettingsStore &store, Prompter &prompter, QWidget *parent = nullptr);
    ~TUn_KategFrm() override;

    // Shows the window modally without blocking the caller.
    void showModal();
    void LoadKat(bool ask);
    void save();

    DataGrid *grid() const { return m_grid; }
    Ribbon *ribbon() const { return m_ribbon; }
    QuickSearchBar *quickSearch() const { return m_quickSearch; }
    QAction *action(const QString &objectName) const { return m_frame.action(objectName); }
    const QString &buffer() const { return Namekat; }
    // Writes what is typed in an open cell into the table and posts it.
    bool commitPending() { return m_frame.commitPending(); }

    Table *const CDKat; // the data module's

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildRibbon();
    // Writes the list after asking when another program wrote its file since;
    // false when the user keeps that program's file.
    bool writeList();

    OwnedFile &m_file; // the data module's lock of the categories file
    const Folders &m_folders;
    SettingsStore &m_store;
    Prompter &m_prompter;
    TableFrame m_frame;
    Ribbon *m_ribbon = nullptr;
    DataGrid *m_grid = nullptr;
    QuickSearchBar *m_quickSearch = nullptr;
    QString Namekat; // the name the last copy or cut took
};
