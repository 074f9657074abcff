/*
 * Describes one table column by name, value type, a character width that only String fields use,
 * and binary-form attribute bits; the static helpers build each type with zero attributes.
 */
#pragma once

#include <QList>
#include <QString>

enum class FieldType { Integer, String, Double };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int width = 0; // characters, for String fields
    quint16 attributes = 0; // binary-form attribute bits, kept as read

    static FieldDef integer(QString name) { return {std::move(name), FieldType::Integer, 0, 0}; }
    static FieldDef string(QString name, int width) { return {std::move(name), FieldType::String, width, 0}; }
    static FieldDef real(QString name) { return {std::move(name), FieldType::Double, 0, 0}; }
};

using FieldList = QList<FieldDef>;
