/*
 * Tracks one file this program reads and writes back. accessTo decides how it is opened; opened
 * and written take or keep its lock and record its size and modification time. checkWritable and
 * changedOnDisk check that state before a write. release drops the lock, the read-only mark and
 * the stamp.
 */
#include "OwnedFile.h"

#include "core/common/Error.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool samePath(const QString &a, const QString &b)
{
    // Empty paths never match, so an empty m_readOnly or stamp matches nothing.
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

std::optional<OwnedFile::Access> OwnedFile::accessTo(const QString &path, const Ask &ask) const
{
    const auto holder = heldElsewhere(path);
    if (!holder)
        return Access::Own;
    if (!ask)
        return Access::ReadOnly;
    return ask(path, *holder);
}

bool OwnedFile::opened(const QString &path, Access access)
{
    m_owner.release();
    m_readOnly.clear();
    // hold with true, for Anyway, takes the file from another copy; a failed hold leaves it read
    // only.
    if (access == Access::ReadOnly || !m_owner.hold(path, access == Access::Anyway))
        m_readOnly = path; // read only, or taken by another copy meanwhile
    stamp(path);
    return m_readOnly.isEmpty();
}

void OwnedFile::written(const QString &path)
{
    m_readOnly.clear();
    stamp(path);
    m_owner.hold(path, false);
}

void OwnedFile::checkWritable(const QString &path) const
{
    if (samePath(path, m_readOnly) || heldElsewhere(path))
        throw RanvekoError(u"Файл \"%1\" открыт только для чтения: его держит другая копия программы. "
                           u"Изменения в него не записаны, они остаются здесь."_s.arg(QDir::toNativeSeparators(path)));
}

void OwnedFile::release()
{
    m_owner.release();
    m_readOnly.clear();
    m_stampPath.clear();
}

void OwnedFile::stamp(const QString &path)
{
    const QFileInfo file(path);
    m_stampPath = file.absoluteFilePath();
    m_stampSize = file.size();
    m_stampTime = file.lastModified();
}

bool OwnedFile::changedOnDisk(const QString &path) const
{
    if (!samePath(path, m_stampPath))
        return false;
    const QFileInfo file(path);
    // A file that no longer exists counts as unchanged.
    return file.exists() && (file.size() != m_stampSize || file.lastModified() != m_stampTime);
}
