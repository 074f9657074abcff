#include "TemplateStore.h"

#include "common/Error.h"
#include "data/Table.h"
#include "shell/Folders.h"

QStringList TemplateStore::load(const Folders &folders)
{
    if (m_loaded)
        return {};
    m_loaded = true;
    QStringList errors;
    m_listFallback = folders.userDataFolder() + ListFile;
    m_linesFallback = folders.userDataFolder() + LinesFile;
    try {
        loadOne(m_list, ListFile, folders);
    } catch (const RanvekoError &e) {
        m_listFailed = true;
        errors << e.message();
    }
    try {
        loadOne(m_lines, LinesFile, folders);
    } catch (const RanvekoError &e) {
        m_linesFailed = true;
        errors << e.message();
    }
    return errors;
}

void TemplateStore::loadOne(Table &t, const QString &name, const Folders &folders)
{
    const QString path = folders.GetPathBase(name);
    t.close();
    t.setFileName(path);
    try {
        t.open();
    } catch (...) {
        // unbound, so that the damaged file is left for the user to mend
        t.setFileName(QString());
        t.createDataSet();
        throw;
    }
}

void TemplateStore::saveOne(Table &t, const QString &path, bool failed)
{
    t.checkBrowseMode();
    if (failed && t.isEmpty())
        return;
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
    saveOne(m_list, dir + ListFile, m_listFailed && m_list.fileName().isEmpty());
    saveOne(m_lines, dir + LinesFile, m_linesFailed && m_lines.fileName().isEmpty());
}

void TemplateStore::bindFilled()
{
    if (m_listFailed && m_list.isActive() && m_list.fileName().isEmpty() && !m_list.isEmpty())
        m_list.setFileName(m_listFallback);
    if (m_linesFailed && m_lines.isActive() && m_lines.fileName().isEmpty() && !m_lines.isEmpty())
        m_lines.setFileName(m_linesFallback);
}
