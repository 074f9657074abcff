#pragma once

#include <QString>
#include <functional>
#include <optional>

class SettingsStore;

// The four data folders and the data-file lookup. A folder is a plain text
// prefix: a file's path is the folder text followed directly by its name.
class Folders
{
public:
    using DocumentsProvider = std::function<QString()>;

    // `applicationDir` stands for the running executable's folder, beside
    // which an installation keeps its data; empty: the real one.
    explicit Folders(const SettingsStore &store, DocumentsProvider documents = {}, QString applicationDir = {});

    // The path of a shell special folder by its number (5: the documents
    // folder), created when missing; empty text when there is none.
    QString GetSpecialPath(quint16 CSIDL) const;
    QString GetUserPath() const;
    QString userDataFolder() const;
    QString objectsFolder() const;
    // `Path_BaseInstal`; without it the data folder installed with the
    // executable (<prefix>/share/ranveko/) when that exists, as an installer
    // would have set it.
    std::optional<QString> installFolder() const;
    // The data-file lookup; throws one of its two messages.
    QString GetPathBase(const QString &FileBase) const;

private:
    const SettingsStore &m_store;
    DocumentsProvider m_documents;
    QString m_applicationDir;
};
