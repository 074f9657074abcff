#pragma once

#include <QString>
#include <QStringList>
#include <QColor>
#include <Qt>
#include <functional>
#include <optional>

class QPrinter;
class SettingsStore;
class QWidget;

// A cursor over the whole program while it lives: the wait cursor from the
// moment a command starts, the ordinary one over a dialog the command shows.
class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape);
    ~OverrideCursor();
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};

struct FileDialogRequest
{
    QString title;
    QString directory;
    QString fileName;
    QStringList filters;     // Qt form: "Файлы спецификации (*.sxml)"
    int selectedFilter = 0;
    QString defaultSuffix;   // added when the typed name has none
    // The kind of file whose last folder the dialog starts in; empty: the
    // patterns of the first filter.
    QString kind;
};

// Every question, box and file dialog the windows show, so that tests can
// answer them.
class Prompter
{
public:
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~Prompter() = default;
    // Yes / No / Cancel with the question icon.
    virtual Answer question(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A warning with OK / Cancel, captioned with the application title.
    virtual Answer warning(QWidget *parent, const QString &text) = 0;
    // The error box, captioned with the application title.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // A plain notice with an OK button, captioned with the application title.
    virtual void notice(QWidget *parent, const QString &text) = 0;
    // Empty text when the user cancels. With a folder memory the dialog
    // starts in the folder last chosen for that kind of file, where it still
    // exists, else in the request's.
    QString openFileName(QWidget *parent, const FileDialogRequest &request);
    QString saveFileName(QWidget *parent, const FileDialogRequest &request);
    void rememberFolders(SettingsStore *store) { m_folders = store; }
    // The system's full colour dialog; nothing when cancelled.
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;
    // A line of text, several lines when `initial` holds a line break;
    // nothing when cancelled.
    virtual std::optional<QString> inputText(QWidget *parent, const QString &caption, const QString &prompt,
                                             const QString &initial) = 0;
    // The system's print and page setup dialogs on `printer`; false when cancelled.
    virtual bool printDialog(QWidget *parent, QPrinter &printer, int pageCount) = 0;
    virtual bool pageSetup(QWidget *parent, QPrinter &printer) = 0;

    // Runs a command; a failure reaches the user as the error box.
    bool run(QWidget *parent, const std::function<void()> &command);
    // A question before losing changes: Yes runs `onYes`, whose result says
    // whether to go on; No runs `onNo` and goes on; Cancel or a failure stops.
    bool askBeforeLosing(QWidget *parent, const QString &caption, const QString &text,
                         const std::function<bool()> &onYes, const std::function<void()> &onNo);

protected:
    virtual QString askOpenFileName(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual QString askSaveFileName(QWidget *parent, const FileDialogRequest &request) = 0;

private:
    QString withMemory(const FileDialogRequest &request,
                       const std::function<QString(const FileDialogRequest &)> &ask);
    SettingsStore *m_folders = nullptr;
};

class DialogPrompter : public Prompter
{
public:
    explicit DialogPrompter(QString title) : m_title(std::move(title)) {}

    Answer question(QWidget *parent, const QString &caption, const QString &text) override;
    Answer warning(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    void notice(QWidget *parent, const QString &text) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
    std::optional<QString> inputText(QWidget *parent, const QString &caption, const QString &prompt,
                                     const QString &initial) override;
    bool printDialog(QWidget *parent, QPrinter &printer, int pageCount) override;
    bool pageSetup(QWidget *parent, QPrinter &printer) override;

protected:
    QString askOpenFileName(QWidget *parent, const FileDialogRequest &request) override;
    QString askSaveFileName(QWidget *parent, const FileDialogRequest &request) override;

private:
    QString m_title;
};
