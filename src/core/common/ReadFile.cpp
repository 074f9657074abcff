#include "ReadFile.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace ReadFile {

namespace {

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw Error(u"%1 \"%2\". %3"_s.arg(what, QDir::toNativeSeparators(path), reason), reason);
}

[[noreturn]] void tooLarge(const QString &path, qint64 limit)
{
    constexpr qint64 MB = 1024 * 1024;
    const QString most = limit >= MB && limit % MB == 0 ? u"%1 MB"_s.arg(limit / MB) : u"%1 bytes"_s.arg(limit);
    fail(u"Cannot read file"_s, path, u"The file is larger than %1."_s.arg(most));
}

} // namespace

QByteArray read(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(u"Cannot open file"_s, path, file.errorString());
    const qint64 size = file.size();
    if (size > limit)
        tooLarge(path, limit);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(u"Cannot read file"_s, path, file.errorString());
    // The file may have grown since its size was asked, and a sequential one
    // has no size to ask.
    if (bytes.size() > limit)
        tooLarge(path, limit);
    // Fewer bytes than the file holds, without an error: it was cut short by
    // someone else while it was read.
    if (!file.isSequential() && bytes.size() < size)
        fail(u"Cannot read file"_s, path, u"The file ended after %1 of its %2 bytes."_s.arg(bytes.size()).arg(size));
    return bytes;
}

} // namespace ReadFile
