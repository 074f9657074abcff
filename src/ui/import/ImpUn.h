#pragma once

#include "ui/widgets/TableFrame.h"

#include <QDialog>

class DataGrid;
class Prompter;
class QStatusBar;
class Ribbon;
class SettingsStore;
class StatusLine;
class TDM;

// "Импорт": reads CSV, exchange and specification files into the import
// table, lets the user mark lines and copies the marked ones into the base.
// Modal; closing it closes the import table, whose lines come back with the
// next read, and destroys the window.
class TImpFrm : public QDialog
{
    Q_OBJECT

public:
    TImpFrm(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *parent);
    ~TImpFrm() override;

    // A new window, shown modally; it deletes itself when closed.
    static TImpFrm *showModal(TDM &dm, SettingsStore &store, Prompter &prompter, QWidget *parent);

    DataGrid *grid() const { return DBGrid1; }
    Ribbon *ribbon() const { return m_ribbon; }
    QString statusText(int panel) const { return m_frame.statusText(panel); }
    bool commitPending() { return m_frame.commitPending(); }

    void importMarked();
    void readSpecification();
    void readExchange();
    void readCsv();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape closes the window as its close box does.
    void reject() override;

private:
    void buildToolbar();
    void buildStatusBar(QStatusBar *bar);
    // The dialog starts in the user data folder when its value is set.
    QString startFolder() const;

    TDM &m_dm;
    SettingsStore &m_store;
    Prompter &m_prompter;
    TableFrame m_frame;
    Ribbon *m_ribbon = nullptr;
    DataGrid *DBGrid1 = nullptr;
};
