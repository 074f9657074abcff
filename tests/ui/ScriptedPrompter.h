#pragma once

#include "ui/widgets/Prompter.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QPrinter>
#include <QQueue>

// Answers the windows' questions and dialogs from a script and keeps what
// they showed.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        QString kind; // question, warning, error, notice, open, save, color, input, print, pagesetup
        QString caption;
        QString text;
        FileDialogRequest request;
        // the program's cursor while it was shown: none, or the wait cursor
        // of a running command
        std::optional<Qt::CursorShape> cursor =
            QGuiApplication::overrideCursor() ? std::optional(QGuiApplication::overrideCursor()->shape()) : std::nullopt;
    };

    QQueue<Answer> answers;
    QQueue<QString> fileNames; // empty text cancels the dialog
    QList<Shown> shown;

    Answer question(QWidget *, const QString &caption, const QString &text) override
    {
        shown.append({u"question"_qs, caption, text, {}});
        return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
    }
    Answer warning(QWidget *, const QString &text) override
    {
        shown.append({u"warning"_qs, {}, text, {}});
        return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
    }
    void error(QWidget *, const QString &text) override { shown.append({u"error"_qs, {}, text, {}}); }
    void notice(QWidget *, const QString &text) override { shown.append({u"notice"_qs, {}, text, {}}); }
    QString askOpenFileName(QWidget *, const FileDialogRequest &r) override
    {
        shown.append({u"open"_qs, r.title, {}, r});
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    QString askSaveFileName(QWidget *, const FileDialogRequest &r) override
    {
        shown.append({u"save"_qs, r.title, {}, r});
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }

    QQueue<QColor> colors; // an invalid colour cancels the dialog
    std::optional<QColor> color(QWidget *, const QColor &) override
    {
        shown.append({u"color"_qs, {}, {}, {}});
        const QColor c = colors.isEmpty() ? QColor() : colors.dequeue();
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }

    // Answers of the input box in turn; nothing (or an empty queue) cancels.
    QQueue<std::optional<QString>> inputs;
    QStringList initials; // the initial text of every input box shown
    std::optional<QString> inputText(QWidget *, const QString &caption, const QString &prompt,
                                     const QString &initial) override
    {
        shown.append({u"input"_qs, caption, prompt, {}});
        initials << initial;
        return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
    }

    // Plays the user in the print dialog: sets up the printer and says
    // whether to print; none cancels.
    std::function<bool(QPrinter &printer, int pageCount)> onPrint;
    bool printDialog(QWidget *, QPrinter &printer, int pageCount) override
    {
        shown.append({u"print"_qs, {}, {}, {}});
        return onPrint && onPrint(printer, pageCount);
    }
    bool pageSetup(QWidget *, QPrinter &) override
    {
        shown.append({u"pagesetup"_qs, {}, {}, {}});
        return false;
    }

    QStringList errors() const
    {
        QStringList out;
        for (const Shown &s : shown) {
            if (s.kind == u"error")
                out << s.text;
        }
        return out;
    }
};
