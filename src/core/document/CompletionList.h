#pragma once

#include <QStringList>

// Earlier entries of the grid's cells, offered while typing: one list for
// every column, for the run of the program.
class CompletionList
{
public:
    static CompletionList &shared();
    void add(const QString &value);
    // The first earlier entry that begins with `typed`, letter case ignored;
    // empty when there is none.
    QString complete(const QString &typed) const;
    void clear() { m_entries.clear(); }

private:
    QStringList m_entries;
};
