#pragma once

#include "core/document/OwnedFile.h"

class Prompter;
class QWidget;

// The questions about files another running copy holds or another program
// wrote, the same in every window.
namespace OwnerQuestions {

// Asks how to open a file another copy holds: Да read only, Нет anyway,
// Отмена not at all.
OwnedFile::Ask askAccess(Prompter &prompter, QWidget *parent);
// A save over `path`, which another program wrote after it was read here:
// true when the user lets it be replaced.
bool mayOverwrite(Prompter &prompter, QWidget *parent, const QString &path);
// The write-back of `path` at a close would replace what another program
// wrote after it was read here: true to write over it, false to leave the
// file as it is (the changes are dropped), none to go back to the window.
// `backTo` names where Cancel returns.
std::optional<bool> writeOver(Prompter &prompter, QWidget *parent, const QString &path,
                              const QString &backTo = QStringLiteral("к окну"));
// The window's title with the read-only mark when `file` is read only.
QString title(const QString &caption, const OwnedFile &file);

} // namespace OwnerQuestions
