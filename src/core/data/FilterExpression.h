#pragma once

#include "FieldDef.h"

#include <QVariant>
#include <memory>

// A filter expression in the client-dataset syntax, parsed against a field
// list: comparisons (= <> < > <= >=, IS [NOT] NULL) of fields, string and
// number constants and the functions SUBSTRING, UPPER, LOWER and TRIM,
// combined with AND, OR, NOT and parentheses.
class FilterExpression
{
public:
    struct Node;

    // Throws RanvekoError with the parser's message when the text does not parse.
    FilterExpression(const QString &text, const FieldList &fields);
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    bool matches(const QList<QVariant> &values) const;

private:
    std::unique_ptr<Node> m_root;
};
