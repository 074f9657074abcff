/*
 * Hands a file to the desktop without waiting for it: opening goes through Qt's URL handler, mail
 * starts xdg-email detached, and both make the path absolute first.
 */
#include "Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool SystemDesktop::open(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool SystemDesktop::mail(const QString &subject, const QString &attachment)
{
    return QProcess::startDetached(QStringLiteral("xdg-email"),
                                   {QStringLiteral("--subject"), subject, QStringLiteral("--attach"),
                                    QFileInfo(attachment).absoluteFilePath()});
}
