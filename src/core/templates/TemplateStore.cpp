#include "TemplateStore.h"

#include "core/common/Error.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/Folders.h"

QStringList TemplateStore::load(const Folders &folders)
{
    if (m_loaded)
        return {};
    m_loaded = true;
    QStringList errors;
    m_listFallback = folders.userDataFolder() + ListFile;
    m_linesFallback = folders.userDataFolder() + LinesFile;
    for (const auto &[t, name] : {std::pair<Table *, QString>{&m_list, ListFile}, {&m_lines, LinesFile}}) {
        try {
            TableFile::openOwn(*t, folders.GetPathBase(name));
        } catch (const RanvekoError &e) {
            errors << e.message();
        }
    }
    return errors;
}

void TemplateStore::saveOne(Table &t, const QString &path)
{
    t.checkBrowseMode();
    const QString before = t.fileName();
    t.setFileName(path);
    try {
        t.saveMerged(path);
    } catch (...) {
        t.setFileName(before);
        throw;
    }
}

void TemplateStore::save(const Folders &folders)
{
    const QString dir = folders.userDataFolder();
    saveOne(m_list, dir + ListFile);
    saveOne(m_lines, dir + LinesFile);
}

void TemplateStore::bindFilled()
{
    if (!m_loaded)
        return;
    for (const auto &[t, fallback] :
         {std::pair<Table *, QString>{&m_list, m_listFallback}, {&m_lines, m_linesFallback}}) {
        if (t->isActive() && t->fileName().isEmpty() && !t->isEmpty())
            t->setFileName(fallback);
    }
}
