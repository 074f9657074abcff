#include "Startup.h"

#include "ui/base/Un_Base.h"
#include "ui/base/Un_Kateg.h"
#include "ui/profiles/unProf.h"
#include "unVedaz.h"
#include "ui/widgets/Prompter.h"

Startup::Startup(SettingsStore &store, Prompter &prompter, Desktop &desktop, Folders::DocumentsProvider documents)
    : m_store(store), m_prompter(prompter), m_folders(store, std::move(documents)), m_dm(std::make_unique<TDM>())
{
    m_main = std::make_unique<TVedazFr>(*m_dm, m_store, m_folders, m_prompter, desktop);
    m_profiles = std::make_unique<TProfFrm>(*m_dm->CDSShtamp, m_store, m_folders, m_prompter);
    // a child of the main window, which shows it for itself and the base windows
    m_kateg = new TUn_KategFrm(*m_dm, m_folders, m_store, m_prompter, m_main.get());
}

TUn_KategFrm &Startup::categoriesWindow()
{
    return *m_kateg;
}

Startup::~Startup()
{
    shutdown();
}

void Startup::shutdown()
{
    if (!m_dm)
        return;
    m_profiles.reset();
    // the base windows write the base back; then the list their editors read goes
    for (TUn_BaseFrm *base : m_main->findChildren<TUn_BaseFrm *>())
        delete base;
    delete m_kateg;
    m_main.reset();
    m_prompter.run(nullptr, [this] { m_dm->closeAll(); });
    m_dm.reset();
}
