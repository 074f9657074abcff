#pragma once

#include "FileOwner.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// One file this copy reads and writes back: its lock, whether it was opened
// read only, and what it was on disk when read or written here, so that a
// write-back never silently replaces what another program wrote meanwhile.
class OwnedFile
{
public:
    // How a file another running copy holds is opened: as ours, taken from
    // the other copy, or read only (this copy never writes it).
    enum class Access { Own, Anyway, ReadOnly };
    // The user's choice for a held file; none: the file is not opened.
    using Ask = std::function<std::optional<Access>(const QString &path, const FileOwner::Holder &holder)>;

    // Another running copy that holds `path`, if one does.
    std::optional<FileOwner::Holder> heldElsewhere(const QString &path) const { return m_owner.holderOf(path); }
    // How `path` is to be opened: as ours when no other copy holds it, else
    // as `ask` says; without `ask`, read only. None: not at all.
    std::optional<Access> accessTo(const QString &path, const Ask &ask) const;
    // `path` was just read: held from now on unless read only or another
    // copy took it meanwhile. False when this copy may not write it back.
    bool opened(const QString &path, Access access);
    // `path` was just written here: ours from now on unless another copy
    // holds it, and no longer read only.
    void written(const QString &path);
    // Throws a message for the user when `path` is read only here or another
    // running copy holds it: nothing is written and the changes stay here.
    void checkWritable(const QString &path) const;
    // The file is left: its lock goes and nothing is read only any more.
    void release();

    // The file opened read only here; empty otherwise.
    QString readOnlyFile() const { return m_readOnly; }
    // `path` is the file read or written here last and another program has
    // written it since.
    bool changedOnDisk(const QString &path) const;
    // The file read or written here last.
    QString stampedPath() const { return m_stampPath; }

private:
    void stamp(const QString &path);

    FileOwner m_owner;
    QString m_readOnly;
    QString m_stampPath;
    qint64 m_stampSize = -1;
    QDateTime m_stampTime;
};
