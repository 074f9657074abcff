#include "Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool SystemDesktop::open(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
