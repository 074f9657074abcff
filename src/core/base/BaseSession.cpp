#include "BaseSession.h"

#include "BaseFile.h"
#include "core/data/Table.h"

void BaseSession::join(const Folders &folders)
{
    ++m_windows;
    BaseFile::reload(m_table, folders);
}

void BaseSession::leave()
{
    if (m_windows <= 0)
        return;
    if (m_table.isActive())
        m_table.checkBrowseMode();
    if (m_windows == 1)
        m_table.close();
    --m_windows;
}
