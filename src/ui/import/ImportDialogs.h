#pragma once

#include "ui/widgets/Prompter.h"

class QWidget;
class Table;

// The file dialogs of the two import entry points. Each request carries its
// own filter, so the specification-file filter is back for the next
// command without anything to restore.
namespace ImportDialogs {

FileDialogRequest exchange(const QString &title, const QString &directory);
// CSV files and the spreadsheets (XLSX, ODS) read like them.
FileDialogRequest csv(const QString &title, const QString &directory);
FileDialogRequest specification(const QString &title, const QString &directory);

// "Импорт Файла обмена" of the main window: the chosen exchange file's
// records appended to the specification.
void importIntoSpecification(QWidget *parent, Prompter &prompter, Table &CDSVedaz);

} // namespace ImportDialogs
