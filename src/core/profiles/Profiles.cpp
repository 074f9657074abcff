#include "Profiles.h"

#include "data/Table.h"
#include "shell/Folders.h"

#include <QFileInfo>

namespace Profiles {

QString locate(const Folders &folders)
{
    const QString inUserFolder = folders.userDataFolder() + FileName;
    if (QFileInfo(inUserFolder).isFile())
        return inUserFolder;
    return folders.GetPathBase(FileName);
}

void open(Table &CDSShtamp, const Folders &folders)
{
    CDSShtamp.close();
    CDSShtamp.setFileName(locate(folders));
    CDSShtamp.open();
}

void reload(Table &CDSShtamp, const Folders &folders)
{
    open(CDSShtamp, folders);
    CDSShtamp.first();
}

void save(Table &CDSShtamp, const Folders &folders)
{
    CDSShtamp.checkBrowseMode();
    const QString path = locate(folders);
    CDSShtamp.setFileName(path);
    CDSShtamp.saveMerged(path);
}

} // namespace Profiles
