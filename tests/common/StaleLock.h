#pragma once

#include "core/document/FileOwner.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>

// Leaves beside `path` a real lock whose pid is that of a program that has
// ended, as a copy killed or cut off by a power failure leaves it.
inline void leaveStaleLock(const QString &path)
{
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    QVERIFY(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QVERIFY(deadPid > 0);
    QLockFile real(FileOwner::lockPath(path));
    QVERIFY(real.tryLock(0));
    QFile f(FileOwner::lockPath(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray content = f.readAll();
    f.close();
    real.unlock();
    content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
