#pragma once

#include "core/data/Table.h"

#include <QStringList>
#include <memory>

// An open, empty table of the given fields, as the data module makes them.
inline std::unique_ptr<Table> makeTable(const QString &name, const FieldList &fields)
{
    auto t = std::make_unique<Table>(name);
    t->setFields(fields);
    t->createDataSet();
    return t;
}

// A table file opened as the program opens it, to look at what is on disk.
inline std::unique_ptr<Table> openFile(const QString &path, const FieldList &fields)
{
    auto t = std::make_unique<Table>(QStringLiteral("check"));
    t->setFields(fields);
    t->setFileName(path);
    t->open();
    return t;
}

// The texts of one field, row by row, whatever the current row.
inline QStringList column(Table &t, QStringView field)
{
    QStringList out;
    const int f = t.field(field);
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.valueAt(row, f).toString();
    return out;
}
