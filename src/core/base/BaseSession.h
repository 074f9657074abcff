#pragma once

#include "core/document/OwnedFile.h"

class Folders;
class Table;

// The base table shared by the base windows: each window that opens joins,
// and only the last one to leave closes the table. The base file is held
// while the table is open; one opened read only leaves the table unbound.
class BaseSession
{
public:
    explicit BaseSession(Table &CDSBase) : m_table(CDSBase) {}

    // A new window: the base is reloaded from its file, asking `ask` when
    // another running copy holds it. The window counts even when the lookup
    // fails, so that it can still be left. False, and no window counted, when
    // the user chose not to open the file.
    bool join(const Folders &folders, const OwnedFile::Ask &ask = {});
    // Posts what is being typed; the last window closes the table, writing
    // pending changes back unless `writeBack` is off (the file stays as
    // another program wrote it). A failed write throws and the window stays.
    void leave(bool writeBack = true);
    // True while a base window is shown.
    bool BaseShow() const { return m_windows > 0; }
    int windows() const { return m_windows; }

    // The explicit saves of BaseFile, refused over a file this copy may not
    // write.
    void saveTo(const QString &path);
    void quickSave(const Folders &folders);
    // The closing of the last window would write over a file another program
    // wrote after it was read here.
    bool leavingOverwritesOthers() const;
    const OwnedFile &file() const { return m_file; }

private:
    Table &m_table;
    int m_windows = 0;
    OwnedFile m_file;
};
