#include "Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void SystemDesktop::open(const QString &path)
{
    // the result is not reported: with no associated program the file is still written
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
