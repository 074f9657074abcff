/*
 * Builds the questions about a file another running copy holds or another program changed, and
 * maps the Prompter's answers onto the values the document layer expects. Every question goes
 * through the given Prompter, so a test Prompter can answer it; paths are shown with the
 * platform's separators.
 */
#include "OwnerQuestions.h"

#include "Prompter.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace OwnerQuestions {

OwnedFile::Ask askAccess(Prompter &prompter, QWidget *parent)
{
    // The lambda keeps a reference to prompter, so the Prompter must outlive the returned
    // OwnedFile::Ask; parent is kept as a plain pointer.
    return [&prompter, parent](const QString &path, const FileOwner::Holder &holder) -> std::optional<OwnedFile::Access> {
        const QString text =
            u"Файл \"%1\" уже открыт в другой копии программы (пользователь %2, компьютер %3, с %4).\n\n"
            u"«Да» — открыть только для чтения, «Нет» — открыть всё равно, «Отмена» — не открывать."_s
                .arg(QDir::toNativeSeparators(path), holder.user, holder.host,
                     QLocale().toString(holder.since, QLocale::ShortFormat));
        // Cancel, and any answer other than Yes or No, gives no value, and the file is not opened.
        switch (prompter.question(parent, u"Файл уже открыт"_s, text)) {
        case Prompter::Answer::Yes:
            return OwnedFile::Access::ReadOnly;
        case Prompter::Answer::No:
            return OwnedFile::Access::Anyway;
        default:
            return std::nullopt;
        }
    };
}

bool mayOverwrite(Prompter &prompter, QWidget *parent, const QString &path)
{
    // Only OK lets the save go on; Cancel gives false.
    return prompter.warning(parent, u"Файл \"%1\" изменён другой программой после того, как был открыт здесь. "
                                    u"Заменить его?"_s.arg(QDir::toNativeSeparators(path)))
           == Prompter::Answer::Ok;
}

std::optional<bool> writeOver(Prompter &prompter, QWidget *parent, const QString &path, const QString &backTo)
{
    const QString text =
        u"Файл \"%1\" изменён другой программой после того, как был открыт здесь.\n\n"
        u"«Да» — записать в него ваши изменения, «Нет» — оставить файл как есть (ваши изменения не сохранятся), "
        u"«Отмена» — вернуться %2."_s.arg(QDir::toNativeSeparators(path), backTo);
    // Yes writes over the file, No leaves it; any other answer gives no value, which sends the
    // user back.
    switch (prompter.question(parent, u"Файл изменён"_s, text)) {
    case Prompter::Answer::Yes:
        return true;
    case Prompter::Answer::No:
        return false;
    default:
        return std::nullopt;
    }
}

QString title(const QString &caption, const OwnedFile &file)
{
    // A file counts as read only exactly when readOnlyFile() is not empty.
    return file.readOnlyFile().isEmpty() ? caption : caption + u" (только чтение)"_s;
}

} // namespace OwnerQuestions
