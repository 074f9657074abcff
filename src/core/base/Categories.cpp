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

void load(Table &CDKat, const Folders &folders)
{
    QString path = folders.userDataFolder() + FileName;
    if (!QFileInfo(path).isFile()) {
        try {
            path = folders.GetPathBase(FileName);
        } catch (const RanvekoError &) {
            return; // nothing shipped either: the first save creates the file
        }
    }
    if (CDKat.isActive())
        CDKat.checkBrowseMode();
    TableFile::loadOwn(CDKat, path);
}

void save(Table &CDKat, const Folders &folders)
{
    checkOpen(CDKat);
    CDKat.saveMerged(folders.userDataFolder() + FileName);
}

QStringList names(const Table &CDKat)
{
    QStringList out;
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
