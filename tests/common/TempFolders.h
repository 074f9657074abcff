#pragma once

#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A settings store and folders in a temporary directory: "user/" is the user
// data folder, "install/" the installation folder.
struct Place
{
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("s.reg"))};
    Folders folders{store, [this] { return dir.filePath(QStringLiteral("docs")); }};

    Place()
    {
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        QDir(dir.path()).mkpath(QStringLiteral("install"));
        store.writeString(Registry::ProgramKey, Registry::Path_BaseUser, user());
        store.writeString(Registry::ProgramKey, Registry::Path_BaseInstal, install());
    }
    QString user() const { return dir.filePath(QStringLiteral("user/")); }
    QString install() const { return dir.filePath(QStringLiteral("install/")); }
    // one of the shipped data files, put where an installation has it
    void ship(const QString &name) const
    {
        QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/") + name, install() + name);
    }
};
