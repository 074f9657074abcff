#include "Startup.h"

#include "ui/base/Un_Base.h"
#include "ui/base/Un_Kateg.h"
#include "ui/profiles/unProf.h"
#include "unVedaz.h"
#include "ui/widgets/Prompter.h"
#include "core/document/Recovery.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

Startup::Startup(SettingsStore &store, Prompter &prompter, Desktop &desktop, Folders::DocumentsProvider documents)
    : m_store(store), m_prompter(prompter), m_folders(store, std::move(documents)), m_dm(std::make_unique<TDM>())
{
    // every file dialog starts in the folder last used for its kind of file
    m_prompter.rememberFolders(&m_store);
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
    m_prompter.rememberFolders(nullptr);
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
    // after the write-back: what it could not write stays for the next start
    if (m_recovery)
        m_prompter.run(nullptr, [this] { m_recovery->finish(); });
    m_recovery.reset();
    m_dm.reset();
}

void Startup::startRecovery(const QString &root)
{
    if (m_recovery)
        return;
    m_prompter.run(m_main.get(), [this, &root] {
        auto store = std::make_unique<RecoveryStore>(root);
        store->watch(*m_dm->CDSVedaz, u"CDSVedaz"_s, u"Спецификация"_s);
        store->watch(*m_dm->CDSBase, u"CDSBase"_s, u"База спецификации"_s);
        store->watch(*m_dm->CDKat, u"CDKat"_s, u"Категории"_s);
        store->watch(*m_dm->CDMainShab, u"CDMainShab"_s, u"Шаблоны (список)"_s);
        store->watch(*m_dm->CDShab, u"CDShab"_s, u"Шаблоны (строки)"_s);
        m_recovery = std::move(store);
    });
    if (!m_recovery)
        return;
    QObject::connect(m_recovery.get(), &RecoveryStore::writeFailed, m_main.get(),
                     [this](const QString &message) { m_prompter.error(m_main.get(), message); });
    offerRecovered();
}

void Startup::offerRecovered()
{
    QWidget *parent = m_main.get();
    RecoveryStore::Found found;
    if (!m_prompter.run(parent, [this, &found] { found = m_recovery->crashed(); }))
        return;
    for (const QString &message : found.damaged)
        m_prompter.error(parent, message);
    const std::map<QString, Table *> tables{{u"CDSVedaz"_s, m_dm->CDSVedaz}, {u"CDSBase"_s, m_dm->CDSBase},
                                            {u"CDKat"_s, m_dm->CDKat}, {u"CDMainShab"_s, m_dm->CDMainShab},
                                            {u"CDShab"_s, m_dm->CDShab}};
    bool documentRestored = false;
    for (const RecoveryStore::Item &item : found.items) {
        const auto table = tables.find(item.key);
        if (table == tables.end())
            continue; // not a table of this program: left where it is
        const bool document = table->second == m_dm->CDSVedaz;
        // one specification at a time; another one waits for the next start
        if (document && documentRestored)
            continue;
        const QString file = item.original.isEmpty() ? u"(не сохранялся)"_s : QDir::toNativeSeparators(item.original);
        const QString text =
            u"Программа была завершена аварийно. Найдены несохранённые изменения:\n\n"
            u"%1\nФайл: %2\nВремя: %3\nИзменений: %4\n\n"
            u"«Да» — восстановить, «Нет» — удалить эту копию, «Отмена» — решить при следующем запуске."_s
                .arg(item.label, file, QLocale().toString(item.time, QLocale::ShortFormat))
                .arg(item.changes);
        switch (m_prompter.question(parent, u"Восстановление"_s, text)) {
        case Prompter::Answer::Yes:
            m_prompter.run(parent, [&] {
                if (document)
                    m_main->document().restore(*item.packet, item.original);
                else
                    RecoveryStore::restore(*table->second, *item.packet, item.original);
                // the old copy goes only once this run has its own
                m_recovery->flush();
                m_recovery->discard(item);
                documentRestored = documentRestored || document;
            });
            break;
        case Prompter::Answer::No:
            m_recovery->discard(item);
            break;
        default:
            break;
        }
    }
}
