#pragma once

#include "widgets/Prompter.h"

#include <QList>
#include <QQueue>

// Answers the windows' questions and dialogs from a script and keeps what
// they showed.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        QString kind; // question, warning, error, open, save
        QString caption;
        QString text;
        FileDialogRequest request;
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
    QString openFileName(QWidget *, const FileDialogRequest &r) override
    {
        shown.append({u"open"_qs, r.title, {}, r});
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    QString saveFileName(QWidget *, const FileDialogRequest &r) override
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
