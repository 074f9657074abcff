/*
 * Builds the open-file requests for the three kinds of import file, each with its own filter list
 * that ends in "Все файлы", and runs the main window's import of an exchange file into the
 * specification table.
 */
#include "ImportDialogs.h"

#include "core/data/Table.h"
#include "core/import/ImportCommands.h"
#include "ui/widgets/AddedLines.h"

using namespace Qt::StringLiterals;

namespace ImportDialogs {

namespace {

// Fills only the title, the folder and the filters. The file name and the default suffix keep
// their default values.
FileDialogRequest request(const QString &title, const QString &directory, QStringList filters)
{
    FileDialogRequest r;
    r.title = title;
    r.directory = directory;
    r.filters = std::move(filters);
    return r;
}

} // namespace

FileDialogRequest exchange(const QString &title, const QString &directory)
{
    return request(title, directory, {u"Файлы обмена (*.obm)"_s, u"Все файлы (*)"_s});
}

FileDialogRequest csv(const QString &title, const QString &directory)
{
    return request(title, directory,
                   {u"Файлы CSV (разделитель \";\" ) (*.csv)"_s, u"Таблицы Excel (*.xlsx)"_s,
                    u"Таблицы OpenDocument (*.ods)"_s, u"Все файлы (*)"_s});
}

FileDialogRequest specification(const QString &title, const QString &directory)
{
    return request(title, directory,
                   {u"Файлы спецификации (*.sxml)"_s, u"*.xml (*.xml)"_s, u"Все файлы (*)"_s});
}

// Uses the exchange-file filter with a fixed title and no start folder. A cancelled dialog returns
// before anything is read.
void importIntoSpecification(QWidget *parent, Prompter &prompter, Table &CDSVedaz)
{
    const QString path = prompter.openFileName(parent, exchange(u"Открыть Файл спецификации..."_s, QString()));
    if (path.isEmpty())
        return;
    const QList<ImportLine> lines = ImportCommands::readLines(ImportCommands::Format::Exchange, path);
    // The count before the append lets the report set the added lines against those already shown.
    const int shownBefore = CDSVedaz.recordCount();
    const int added = ImportCommands::appendToVedaz(CDSVedaz, lines);
    AddedLines::report(parent, CDSVedaz, added, shownBefore, true);
}

} // namespace ImportDialogs
