#include "BaseFile.h"

#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/Folders.h"

#include <QFileInfo>

namespace BaseFile {

QString locate(const Folders &folders)
{
    const QString own = folders.userDataFolder() + FileName;
    if (QFileInfo(own).isFile())
        return own;
    return folders.GetPathBase(FileName);
}

void reload(Table &CDSBase, const Folders &folders)
{
    if (CDSBase.isActive())
        CDSBase.checkBrowseMode();
    TableFile::openOwn(CDSBase, locate(folders));
}

void saveTo(Table &CDSBase, const QString &path)
{
    CDSBase.checkBrowseMode();
    const QString before = CDSBase.fileName();
    // Bound first so that the table counts the written file as its own; the
    // name goes back if the write fails.
    CDSBase.setFileName(path);
    try {
        CDSBase.saveMerged(path);
    } catch (...) {
        CDSBase.setFileName(before);
        throw;
    }
}

void quickSave(Table &CDSBase, const Folders &folders)
{
    saveTo(CDSBase, folders.userDataFolder() + FileName);
}

} // namespace BaseFile
