/*
 * Loads and saves the category list and edits it one line at a time. load uses the user data
 * folder's file and falls back to the data-file lookup; when given an OwnedFile, it registers the
 * file with it before reading. save writes only the user data folder's file, checked and recorded
 * through the same OwnedFile when one is given. The editing commands share checkOpen, which throws
 * on a closed table. Cut and paste each run inside a named Table::Step.
 */
#include "Categories.h"

#include "core/common/Error.h"
#include "core/data/Lines.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/Folders.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

void checkOpen(const Table &t)
{
    if (!t.isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
}

} // namespace

namespace Categories {

bool load(Table &CDKat, const Folders &folders, OwnedFile *file, const OwnedFile::Ask &ask)
{
    QString path = savePath(folders);
    if (!QFileInfo(path).isFile()) {
        try {
            path = folders.GetPathBase(FileName);
        } catch (const RanvekoError &) {
            return true; // nothing shipped either: the first save creates the file
        }
    }
    // Without an OwnedFile the file is read as this copy's own. With one, an empty answer from
    // accessTo means the user declined, and nothing has been touched yet.
    std::optional<OwnedFile::Access> access = OwnedFile::Access::Own;
    if (file && !(access = file->accessTo(path, ask)))
        return false;
    if (CDKat.isActive())
        CDKat.checkBrowseMode();
    // the list is never bound: only save() writes, so read only needs no more
    if (file)
        file->opened(path, *access);
    TableFile::loadOwn(CDKat, path);
    return true;
}

void save(Table &CDKat, const Folders &folders, OwnedFile *file)
{
    checkOpen(CDKat);
    const QString path = savePath(folders);
    if (file)
        file->checkWritable(path);
    CDKat.saveMerged(path);
    if (file)
        file->written(path);
}

QString savePath(const Folders &folders)
{
    return folders.userDataFolder() + FileName;
}

QStringList names(const Table &CDKat)
{
    QStringList out;
    // A closed list gives an empty list here instead of throwing, unlike the commands below.
    if (!CDKat.isActive())
        return out;
    const int f = CDKat.field(u"NameKat");
    out.reserve(CDKat.recordCount());
    for (int row = 0; row < CDKat.recordCount(); ++row)
        out << CDKat.valueAt(row, f).toString();
    return out;
}

void copy(Table &CDKat, QString &Namekat)
{
    checkOpen(CDKat);
    CDKat.checkBrowseMode();
    // On an empty list the buffer keeps the name it already held.
    if (!CDKat.isEmpty())
        Namekat = CDKat.text(u"NameKat");
}

void cut(Table &CDKat, QString &Namekat)
{
    checkOpen(CDKat);
    CDKat.checkBrowseMode();
    if (CDKat.isEmpty())
        return;
    const Table::Step step(CDKat, u"Вырезание категории"_s);
    Namekat = CDKat.text(u"NameKat");
    CDKat.remove();
}

void paste(Table &CDKat, const QString &Namekat)
{
    checkOpen(CDKat);
    const Table::Step step(CDKat, u"Вставка категории"_s);
    Lines::add(CDKat, Lines::Place::BeforeCurrent, [&] { CDKat.setValue(u"NameKat", Namekat); });
}

void add(Table &CDKat)
{
    checkOpen(CDKat);
    Lines::add(CDKat, Lines::Place::End, [] {});
}

void insert(Table &CDKat)
{
    checkOpen(CDKat);
    Lines::add(CDKat, Lines::Place::BeforeCurrent, [] {});
}

void remove(Table &CDKat)
{
    checkOpen(CDKat);
    CDKat.checkBrowseMode();
    if (!CDKat.isEmpty())
        CDKat.remove();
}

} // namespace Categories
