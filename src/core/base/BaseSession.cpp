/*
 * Counts the base windows that share one table and ties the table's open life to the held base
 * file. join reloads the table from the located file under OwnedFile's access. leave closes the
 * table and releases the file only for the last window. The saves go through OwnedFile's write
 * check before the write and its record after it. A table opened read only keeps no file name, so
 * closing it writes nothing back.
 */
#include "BaseSession.h"

#include "BaseFile.h"
#include "core/common/Error.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/Folders.h"

bool BaseSession::join(const Folders &folders, const OwnedFile::Ask &ask)
{
    QString path;
    try {
        path = BaseFile::locate(folders);
    } catch (const RanvekoError &) {
        ++m_windows;
        throw;
    }
    const auto access = m_file.accessTo(path, ask);
    if (!access)
        return false;
    ++m_windows;
    if (m_table.isActive())
        m_table.checkBrowseMode();
    // pending changes reach the old file while it is still held
    m_table.close();
    // held before it is read, so that no other copy starts writing it between
    const bool writable = m_file.opened(path, *access);
    try {
        TableFile::openOwn(m_table, path);
    } catch (...) {
        if (!writable)
            m_table.setFileName(QString());
        throw;
    }
    if (!writable)
        m_table.setFileName(QString()); // nothing written back over the file
    return true;
}

void BaseSession::leave(bool writeBack)
{
    // A leave with no window counted does nothing, so an extra call cannot push the count below
    // zero.
    if (m_windows <= 0)
        return;
    if (m_table.isActive())
        m_table.checkBrowseMode();
    if (m_windows == 1) {
        if (!writeBack)
            m_table.setFileName(QString());
        m_table.close();
        m_file.release();
    }
    --m_windows;
}

void BaseSession::saveTo(const QString &path)
{
    m_file.checkWritable(path);
    BaseFile::saveTo(m_table, path);
    m_file.written(path);
}

void BaseSession::quickSave(const Folders &folders)
{
    saveTo(folders.userDataFolder() + BaseFile::FileName);
}

bool BaseSession::leavingOverwritesOthers() const
{
    return m_windows == 1 && m_table.isActive() && m_table.isChanged() && m_file.changedOnDisk(m_table.fileName());
}
