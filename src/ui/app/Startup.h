#pragma once

#include "data/unDm.h"
#include "shell/Folders.h"
#include "shell/SettingsStore.h"

#include <memory>

class Desktop;
class Prompter;
class TProfFrm;
class TVedazFr;

// The program's objects in their order of creation: the data module, then
// the main window; destroyed in reverse, the tables closed last under the
// write-back rule.
class Startup
{
public:
    Startup(SettingsStore &store, Prompter &prompter, Desktop &desktop, Folders::DocumentsProvider documents = {});
    ~Startup();

    TDM &dm() { return *m_dm; }
    TVedazFr &mainWindow() { return *m_main; }
    TProfFrm &profileWindow() { return *m_profiles; }
    Folders &folders() { return m_folders; }
    // Destroys the windows and closes every table; a failed write-back is
    // shown in the error box.
    void shutdown();

private:
    SettingsStore &m_store;
    Prompter &m_prompter;
    Folders m_folders;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TVedazFr> m_main;
    std::unique_ptr<TProfFrm> m_profiles; // the hidden one start-up creates
};
