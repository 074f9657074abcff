/*
 * Stages files in a hidden temporary folder inside the target folder, one numbered file per
 * target, and swaps them in together on commit. save creates the staging folder on first use and
 * writes each file through SaveFile. commit checks every target, then moves each old file aside
 * and each new one in; on any failure it undoes all the moves in reverse order. The staging
 * folder, and the old files parked in it, go away when m_staging is reset or the set is destroyed.
 */
#include "SaveFileSet.h"

#include "Error.h"
#include "SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw RanvekoError(u"Cannot create file \"%1\". %2"_s.arg(QDir::toNativeSeparators(path), reason));
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

SaveFileSet::SaveFileSet(const QString &folder) : m_folder(folder) {}

SaveFileSet::~SaveFileSet() = default;

QString SaveFileSet::staged(qsizetype index) const
{
    return m_staging->filePath(QString::number(index));
}

void SaveFileSet::save(const QString &path, QByteArrayView bytes)
{
    if (!m_staging) {
        // The staging folder is made inside the target folder, so the renames in commit stay
        // within that folder's file system.
        m_staging = std::make_unique<QTemporaryDir>(QDir(m_folder).filePath(u".ranveko-XXXXXX"_s));
        if (!m_staging->isValid()) {
            const QString reason = m_staging->errorString();
            m_staging.reset();
            fail(path, reason);
        }
    }
    // A path saved twice reuses its staged index and is overwritten. A new path takes the next
    // index: with targets a and b, saving a again writes staged file 0 again.
    const qsizetype index = m_targets.indexOf(path) >= 0 ? m_targets.indexOf(path) : m_targets.size();
    try {
        SaveFile::save(staged(index), bytes);
    } catch (const RanvekoError &e) {
        // the reason is the system's; the name is the one the user knows
        fail(path, e.message().section(u"\". "_s, 1));
    }
    // The path is registered only after its bytes are written, so a failed save leaves no target
    // without a staged file.
    if (index == m_targets.size())
        m_targets << path;
}

void SaveFileSet::commit()
{
    if (m_targets.isEmpty())
        return;
    // Every file checked before any moves: a file that cannot be replaced
    // stops the set while all the old ones are still in place.
    for (const QString &target : std::as_const(m_targets)) {
        const QFileInfo info(target);
        if (info.isDir())
            fail(target, QString::fromLocal8Bit(std::strerror(EISDIR)));
        if (info.exists() && !info.isWritable())
            fail(target, QString::fromLocal8Bit(std::strerror(EACCES)));
    }
    // Each old file waits in the staging folder until all the new ones are in.
    struct Moved
    {
        QString target, old;
        bool hadOld;
    };
    QList<Moved> moved;
    auto undo = [&moved] {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            std::error_code ignored;
            std::filesystem::remove(fsPath(it->target), ignored);
            if (it->hadOld)
                std::filesystem::rename(fsPath(it->old), fsPath(it->target), ignored);
        }
    };
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        // The old file is parked as the staged name plus .old, so staged file 2 parks its old file
        // as 2.old. hadOld is false for a target that did not exist, so undo only removes the new
        // file.
        const Moved m{m_targets[i], staged(i) + u".old"_s, QFileInfo(m_targets[i]).isFile()};
        std::error_code error;
        if (m.hadOld)
            std::filesystem::rename(fsPath(m.target), fsPath(m.old), error);
        if (!error) {
            std::filesystem::rename(fsPath(staged(i)), fsPath(m.target), error);
            if (error && m.hadOld) {
                std::error_code ignored;
                std::filesystem::rename(fsPath(m.old), fsPath(m.target), ignored);
            }
        }
        if (error) {
            undo();
            fail(m.target, QString::fromLocal8Bit(error.message().c_str()));
        }
        moved << m;
    }
    syncFolder(m_folder);
    m_staging.reset(); // and the old files with it
    m_targets.clear();
}
