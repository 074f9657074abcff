/*
 * Opens, saves and watches the two table files behind the template list and the template lines.
 * load settles access to both before reading either, then opens each, and m_loaded makes it a
 * one-time step. save writes both into the user data folder, changedOnDisk checks those same two
 * paths, and bindFilled gives the fallback path to an open table that has no file name but holds
 * rows.
 */
#include "TemplateStore.h"

#include "core/common/Error.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/Folders.h"

#include <tuple>
#include <vector>

QStringList TemplateStore::load(const Folders &folders, const OwnedFile::Ask &ask, bool *declined)
{
    // A repeated call does nothing and reports no errors.
    if (m_loaded)
        return {};
    QStringList errors;
    struct One
    {
        Table *table;
        OwnedFile *file;
        QString name;
        QString path;
        OwnedFile::Access access = OwnedFile::Access::Own;
    };
    std::vector<One> files{{&m_list, &m_listFile, ListFile, {}}, {&m_lines, &m_linesFile, LinesFile, {}}};
    // every question is asked before anything is read: a refusal opens neither
    for (One &f : files) {
        try {
            // A lookup failure is recorded and leaves the path empty, so the second loop skips
            // this file while the other is still tried.
            f.path = folders.GetPathBase(f.name);
        } catch (const RanvekoError &e) {
            errors << e.message();
            continue;
        }
        const auto access = f.file->accessTo(f.path, ask);
        // After a refusal m_loaded stays false, so a later call asks again; errors gathered so far
        // are dropped.
        if (!access) {
            if (declined)
                *declined = true;
            return {};
        }
        f.access = *access;
    }
    // The fallbacks are always in the user data folder, whichever folder the files came from.
    m_loaded = true;
    m_listFallback = folders.userDataFolder() + ListFile;
    m_linesFallback = folders.userDataFolder() + LinesFile;
    for (One &f : files) {
        if (f.path.isEmpty())
            continue;
        const bool writable = f.file->opened(f.path, f.access);
        try {
            // A read failure is recorded, and the rule below still applies to that table.
            TableFile::openOwn(*f.table, f.path);
        } catch (const RanvekoError &e) {
            errors << e.message();
        }
        if (!writable)
            f.table->setFileName(QString()); // never written back over the held file
    }
    return errors;
}

void TemplateStore::saveOne(Table &t, OwnedFile &file, const QString &path)
{
    t.checkBrowseMode();
    const QString before = t.fileName();
    // The name is set before saveMerged; if the save throws, the table goes back to its former
    // name, the exception is rethrown and written is never reached.
    t.setFileName(path);
    try {
        t.saveMerged(path);
    } catch (...) {
        t.setFileName(before);
        throw;
    }
    file.written(path);
}

void TemplateStore::save(const Folders &folders)
{
    const QString dir = folders.userDataFolder();
    // Both files are checked before either is written, so an unwritable lines file stops the save
    // before the list is touched.
    m_listFile.checkWritable(dir + ListFile);
    m_linesFile.checkWritable(dir + LinesFile);
    saveOne(m_list, m_listFile, dir + ListFile);
    saveOne(m_lines, m_linesFile, dir + LinesFile);
}

QStringList TemplateStore::changedOnDisk(const Folders &folders) const
{
    QStringList changed;
    const QString dir = folders.userDataFolder();
    // These are the paths save writes, not the ones load found.
    for (const auto &[file, path] : {std::pair<const OwnedFile *, QString>{&m_listFile, dir + ListFile},
                                     {&m_linesFile, dir + LinesFile}}) {
        if (file->changedOnDisk(path))
            changed << path;
    }
    return changed;
}

void TemplateStore::bindFilled()
{
    if (!m_loaded)
        return;
    for (const auto &[t, file, fallback] :
         {std::tuple<Table *, OwnedFile *, QString>{&m_list, &m_listFile, m_listFallback},
          {&m_lines, &m_linesFile, m_linesFallback}}) {
        // a read-only table is bound to nothing on purpose
        if (t->isActive() && t->fileName().isEmpty() && !t->isEmpty() && file->readOnlyFile().isEmpty())
            t->setFileName(fallback);
    }
}
