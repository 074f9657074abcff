#pragma once

#include <QStringList>

// Earlier entries of a grid's text cells, offered while typing: one list for
// all its text columns, for the life of its window.
class CompletionList
{
public:
    void add(const QString &value);
    // The first earlier entry that begins with `typed`, letter case ignored;
    // empty when there is none.
    QString complete(const QString &typed) const;
    void clear() { m_entries.clear(); }

private:
    QStringList m_entries;
};
