#include "Folders.h"

#include "core/common/Error.h"
#include "Registry.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

bool fileExists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

} // namespace

Folders::Folders(const SettingsStore &store, DocumentsProvider documents, QString applicationDir)
    : m_store(store), m_documents(std::move(documents)), m_applicationDir(std::move(applicationDir))
{
}

QString Folders::GetSpecialPath(quint16 CSIDL) const
{
    QString path;
    switch (CSIDL) {
    case 5:  // documents
    case 12: // documents, older number
        path = m_documents ? m_documents() : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case 0x10: // desktop
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case 0x1A: // application data
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    default:
        return {};
    }
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return QDir::toNativeSeparators(path);
}

QString Folders::GetUserPath() const
{
    const QChar sep = QDir::separator();
    const QString path = GetSpecialPath(5) + sep + u"RanveKO"_s + sep + u"Ranveko_Spech"_s + sep;
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path); // a failure shows up in the file accesses that follow
    return path;
}

QString Folders::userDataFolder() const
{
    if (const auto v = m_store.readString(Registry::ProgramKey, Registry::Path_BaseUser))
        return *v;
    return GetUserPath();
}

QString Folders::objectsFolder() const
{
    if (const auto v = m_store.readString(Registry::ProgramKey, Registry::Path_Object))
        return *v;
    return GetUserPath();
}

std::optional<QString> Folders::installFolder() const
{
    if (auto v = m_store.readString(Registry::ProgramKey, Registry::Path_BaseInstal))
        return v;
    QString appDir = m_applicationDir;
    if (appDir.isEmpty() && QCoreApplication::instance())
        appDir = QCoreApplication::applicationDirPath();
    if (appDir.isEmpty())
        return std::nullopt;
    // where the install rules put the data, relative to the executable
    const QString data = QDir::cleanPath(appDir + u"/../share/ranveko"_s);
    if (!QFileInfo(data).isDir())
        return std::nullopt;
    return QDir::toNativeSeparators(data) + QDir::separator();
}

QString Folders::GetPathBase(const QString &FileBase) const
{
    QString folder = m_store.readString(Registry::ProgramKey, Registry::Path_BaseUser).value_or(QString());
    if (!fileExists(folder + FileBase))
        folder = GetUserPath();
    if (!fileExists(folder + FileBase)) {
        const auto install = installFolder();
        if (!install)
            throw RanvekoError(u"Нет переменной Path_BaseInstal"_s);
        folder = *install;
    }
    if (!fileExists(folder + FileBase))
        throw RanvekoError(u"Недоступна база данных, переустановка программы поможет исправить ошибку ("_s + folder
                           + FileBase + u")"_s);
    // The path returned is the one whose existence was tested: adding a
    // separator to a folder stored without one would name another file.
    // A bare name found in the working folder becomes a full path, so that a
    // later write goes to the file that was read.
    if (folder.isEmpty())
        return QDir::toNativeSeparators(QFileInfo(FileBase).absoluteFilePath());
    return folder + FileBase;
}
