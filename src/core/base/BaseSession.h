#pragma once

class Folders;
class Table;

// The base table shared by the base windows: each window that opens joins,
// and only the last one to leave closes the table.
class BaseSession
{
public:
    explicit BaseSession(Table &CDSBase) : m_table(CDSBase) {}

    // A new window: the base is reloaded from its file. The window counts
    // even when the lookup fails, so that it can still be left.
    void join(const Folders &folders);
    // Posts what is being typed; the last window closes the table, writing
    // pending changes back. A failed write throws and the window stays.
    void leave();
    // True while a base window is shown.
    bool BaseShow() const { return m_windows > 0; }
    int windows() const { return m_windows; }

private:
    Table &m_table;
    int m_windows = 0;
};
