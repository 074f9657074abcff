/*
 * Keeps distinct non-empty entries in the order added and completes a typed prefix with the first
 * one strictly longer than it.
 */
#include "CompletionList.h"

void CompletionList::add(const QString &value)
{
    if (!value.isEmpty() && !m_entries.contains(value))
        m_entries.append(value);
}

QString CompletionList::complete(const QString &typed) const
{
    if (typed.isEmpty())
        return {};
    for (const QString &e : m_entries) {
        if (e.size() > typed.size() && e.startsWith(typed, Qt::CaseInsensitive))
            return e;
    }
    return {};
}
