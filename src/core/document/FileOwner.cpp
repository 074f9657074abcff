#include "FileOwner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QLockFile> lockOf(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(FileOwner::lockPath(path));
    // only a program that is gone makes a lock stale, never its age: a file
    // may stay open for days
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

FileOwner::FileOwner() = default;

FileOwner::~FileOwner()
{
    release();
}

QString FileOwner::lockPath(const QString &path)
{
    const QFileInfo file(path);
    return file.absolutePath() + u"/.~lock."_s + file.fileName() + u'#';
}

std::optional<FileOwner::Holder> FileOwner::holderOf(const QString &path) const
{
    if (m_lock && QFileInfo(path).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath())
        return std::nullopt;
    auto probe = lockOf(path);
    if (probe->tryLock(0)) {
        probe->unlock();
        return std::nullopt;
    }
    if (probe->error() != QLockFile::LockFailedError)
        return std::nullopt; // a folder we cannot write to: nobody can hold the file there
    qint64 pid = 0;
    QString host;
    QString app;
    probe->getLockInfo(&pid, &host, &app);
    const QFileInfo lock(lockPath(path));
    return Holder{lock.owner(), host, lock.lastModified()};
}

bool FileOwner::hold(const QString &path, bool takeOver)
{
    if (m_lock && QFileInfo(path).absoluteFilePath() == QFileInfo(m_path).absoluteFilePath())
        return true;
    release();
    auto lock = lockOf(path);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            return true; // an unwritable folder: the file is ours to read, nobody can hold it
        if (!takeOver)
            return false;
        QFile::remove(lockPath(path));
        if (!lock->tryLock(0))
            return false;
    }
    m_lock = std::move(lock);
    m_path = path;
    return true;
}

void FileOwner::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_path.clear();
}
