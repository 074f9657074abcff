#pragma once

#include "RecordingDesktop.h"
#include "ScriptedPrompter.h"
#include "ui/app/Startup.h"
#include "ui/app/unVedaz.h"
#include "core/data/Table.h"
#include "core/session/unDm.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "ui/widgets/Notification.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The whole program started offscreen over a fresh settings file and
// documents folder in a temporary directory; each test class of a window
// derives from it and calls setUp()/tearDown() from init()/cleanup().
class AppFixture
{
protected:
    void setUp()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(m_dir->path()); // "Новый.sxml" lives in the working folder
        m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("config/hkcu.reg")));
        m_prompter = std::make_unique<ScriptedPrompter>();
    }

    void tearDown()
    {
        m_app.reset();
        w = nullptr;
        doc = nullptr;
    }

    void start(bool withInstallFolder = true)
    {
        if (withInstallFolder) {
            // a copy per test: the data files are locked while open, and test
            // programs running side by side would hold each other's
            const QDir shipped(QStringLiteral(RANVEKO_INSTALL_DATA));
            QDir().mkpath(installed());
            for (const QString &f : shipped.entryList(QDir::Files))
                QFile::copy(shipped.filePath(f), installed() + f);
            m_store->writeString(Registry::ProgramKey, Registry::Path_BaseInstal, installed());
        }
        const QString d = docs();
        m_desktop.opened.clear();
        m_desktop.mailed.clear();
        m_desktop.refuse = false;
        m_app = std::make_unique<Startup>(*m_store, *m_prompter, m_desktop, [d] { return d; });
        w = &m_app->mainWindow();
        doc = m_app->dm().CDSVedaz;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void addLines(const QStringList &names)
    {
        for (const QString &n : names) {
            doc->append();
            doc->setValue(u"Name", n);
            doc->post();
        }
    }

    // The user's own profile file: a copy of the shipped one in the data folder.
    void useOwnProfileFile()
    {
        m_store->writeString(Registry::ProgramKey, Registry::Path_BaseUser, m_dir->path() + u'/');
        const QString own = m_dir->filePath(QStringLiteral("ranveko_vedaz_shtamp.xml"));
        QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_shtamp.xml"), own);
        QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The texts of the transient notifications shown on `host`.
    static QStringList notifications(const QWidget *host)
    {
        QStringList out;
        for (const Notification *n : host->findChildren<Notification *>())
            out << n->text();
        return out;
    }

    // What a grid's model announced while it is counted: a batch command
    // reaches the grid as one reset and no row-by-row change.
    struct Announced
    {
        explicit Announced(QAbstractItemModel *m)
            : resets(m, &QAbstractItemModel::modelReset), inserts(m, &QAbstractItemModel::rowsInserted),
              removes(m, &QAbstractItemModel::rowsRemoved), changes(m, &QAbstractItemModel::dataChanged)
        {
        }
        bool once() const { return resets.size() == 1 && inserts.isEmpty() && removes.isEmpty() && changes.isEmpty(); }
        QString counts() const
        {
            return QStringLiteral("resets %1, inserts %2, removes %3, changes %4")
                .arg(resets.size()).arg(inserts.size()).arg(removes.size()).arg(changes.size());
        }
        QSignalSpy resets, inserts, removes, changes;
    };

    // The installation folder start() sets: the shipped data files' copy.
    QString installed() const { return m_dir->filePath(QStringLiteral("install/")); }
    QString docs() const { return m_dir->filePath(QStringLiteral("Documents")); }
    QString perUser() const { return docs() + QStringLiteral("/RanveKO/Ranveko_Spech/"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    RecordingDesktop m_desktop;
    std::unique_ptr<Startup> m_app;
    TVedazFr *w = nullptr;
    Table *doc = nullptr;
};
