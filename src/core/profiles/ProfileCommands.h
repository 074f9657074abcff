#pragma once

#include <QChar>
#include <QString>
#include <optional>

class Table;

// The profile window's commands on the profile table.
namespace ProfileCommands {

void add(Table &CDSShtamp);
// A copy of the current profile's fields 1-7 (IdProf to OrgName), inserted
// before it; signature rows, dates and text heights stay empty.
void duplicate(Table &CDSShtamp);
void remove(Table &CDSShtamp);
QString closeQuestionText(int changes);

// The key filter of the text-height fields: "." becomes ",", anything but a
// digit or "," is discarded.
std::optional<QChar> filterHeightKey(QChar typed);
// The same filter over a text that arrives at once (pasted, dropped);
// `cursor`, when given, moves with the characters kept before it.
QString filterHeightText(const QString &text, int *cursor = nullptr);
// A height as typed ("12,5"), or nothing when it is not a number.
std::optional<double> parseHeight(const QString &text);

} // namespace ProfileCommands
