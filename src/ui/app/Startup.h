#pragma once

#include "core/session/unDm.h"
#include "core/shell/Folders.h"
#include "core/shell/SettingsStore.h"

#include <QPointer>
#include <memory>

class Desktop;
class RecoveryStore;
class Prompter;
class TProfFrm;
class TUn_KategFrm;
class TVedazFr;

// The program's objects in their order of creation: the data module, the
// main window, the profile window and the categories window; destroyed in
// reverse (the base windows before the categories they read), the tables
// closed last under the write-back rule.
class Startup
{
public:
    Startup(SettingsStore &store, Prompter &prompter, Desktop &desktop, Folders::DocumentsProvider documents = {});
    ~Startup();

    TDM &dm() { return *m_dm; }
    TVedazFr &mainWindow() { return *m_main; }
    TProfFrm &profileWindow() { return *m_profiles; }
    TUn_KategFrm &categoriesWindow();
    Folders &folders() { return m_folders; }
    // Destroys the windows and closes every table; a failed write-back is
    // shown in the error box.
    void shutdown();
    // Keeps copies of the unsaved tables under `root` from now on and offers,
    // one question each, what a program that ended abnormally left there.
    void startRecovery(const QString &root);
    RecoveryStore *recovery() const { return m_recovery.get(); }

private:
    void offerRecovered();

    SettingsStore &m_store;
    Prompter &m_prompter;
    Folders m_folders;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TVedazFr> m_main;
    std::unique_ptr<TProfFrm> m_profiles; // the hidden one start-up creates
    QPointer<TUn_KategFrm> m_kateg;        // the one for the run, owned by the main window
    std::unique_ptr<RecoveryStore> m_recovery;
};
