#include "SaveFile.h"

#include "Error.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Until the folder's entry reaches the disk, a power cut can bring back the
// old name or none at all.
void syncFolder(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace

SaveFile::SaveFile(const QString &path) : m_path(path), m_file(path)
{
    // Unbuffered, so that each write reaches the system now and a full disk
    // fails that write, with its reason, rather than a late flush in commit().
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(errno);
}

void SaveFile::write(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qint64 left = bytes.size();
    // A short write is not an error by itself; the next one says what stopped it.
    while (left > 0) {
        errno = 0;
        const qint64 n = m_file.write(p, left);
        if (n <= 0)
            fail(errno);
        p += n;
        left -= n;
    }
}

void SaveFile::commit()
{
    errno = 0;
    if (!m_file.flush())
        fail(errno);
    errno = 0;
    if (!m_file.commit())
        fail(errno);
    syncFolder(m_path);
}

void SaveFile::save(const QString &path, QByteArrayView bytes)
{
    SaveFile file(path);
    file.write(bytes);
    file.commit();
}

void SaveFile::fail(int error)
{
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : m_file.errorString();
    m_file.cancelWriting();
    throw RanvekoError(u"Cannot create file \"%1\". %2"_s.arg(QDir::toNativeSeparators(m_path), reason));
}
