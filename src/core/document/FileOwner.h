#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QLockFile;

// The lock beside an open file that tells every running copy of the
// program, for any user of a shared folder, who has the file open. A lock
// whose program is gone (killed, a power cut) counts for nothing.
class FileOwner
{
public:
    struct Holder
    {
        QString user;
        QString host;
        QDateTime since;
    };

    FileOwner();
    ~FileOwner(); // lets the file go
    FileOwner(const FileOwner &) = delete;
    FileOwner &operator=(const FileOwner &) = delete;

    // The lock of `path`: a hidden file beside it.
    static QString lockPath(const QString &path);
    // Who holds `path` other than this owner; none when nobody does.
    std::optional<Holder> holderOf(const QString &path) const;
    // Holds `path` from now on, letting the earlier file go; `takeOver` takes
    // the lock from another copy (the user chose to open anyway). False when
    // another copy holds it and `takeOver` is not set.
    bool hold(const QString &path, bool takeOver);
    void release();
    QString path() const { return m_path; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};
