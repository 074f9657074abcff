#pragma once

#include "core/print/PrintSheets.h"
#include "core/print/SheetExport.h"
#include "ui/widgets/CloseGuard.h"
#include "ui/widgets/WindowItems.h"

#include <QMainWindow>
#include <QPrinter>
#include <optional>

class Desktop;
class Prompter;
class QCloseEvent;
class QComboBox;
class QDockWidget;
class QLineEdit;
class QListWidget;
class QMenu;
class QSpinBox;
class QToolBar;
class SheetView;

// The preview of the prepared sheets: a window of its own beside the main
// one, where the sheets are read, corrected cell by cell, printed, saved and
// exported. It owns the sheets it shows.
class TPrintPreview : public QMainWindow, public CloseGuard
{
    Q_OBJECT

public:
    static inline const QString Title = QStringLiteral("Предварительный просмотр");

    TPrintPreview(Prompter &prompter, Desktop &desktop, QWidget *parent = nullptr);
    ~TPrintPreview() override;

    // Shows freshly prepared sheets of the document `documentName`; earlier
    // sheets and their corrections are gone, so ask confirmDiscard() first.
    // Files are offered in `folder`.
    void setSheets(Print::PreparedSheets sheets, const QString &documentName, const QString &folder);
    const Print::PreparedSheets &sheets() const { return m_sheets; }

    // Corrections made since the sheets were prepared, opened or saved.
    bool hasUnsavedCorrections() const { return m_corrected; }
    // Before the corrected sheets are lost: offers to save them into a file;
    // false when the user keeps them (Cancel, a cancelled or failed save).
    // It only asks: after No the sheets stay until the caller drops them, so
    // a later Cancel elsewhere still finds them unsaved.
    bool confirmDiscard();

    // The program's end: the same question, the corrections given up only
    // once every window agreed.
    bool askToClose() override { return confirmDiscard(); }
    void closeAgreed() override { m_corrected = false; }

    SheetView *view() const { return m_view; }
    QAction *action(const QString &objectName) const;
    QPrinter &printer() { return m_printer; }

    // The commands of the toolbar and the menu.
    void editCell(int sheet, int cell);
    void findNext();
    void goToSheet(int index);
    void print();
    void pageSetup();
    void openSheets();
    // False when cancelled.
    bool saveSheets();
    void exportAs(Print::Format format);
    void quickExport();
    void mail();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    // The toolbar up to the page number; the caller adds the rest.
    QToolBar *buildToolBar(const QList<QAction *> &fileActions, const QList<QAction *> &navigation);
    void buildOutline();
    void showSheets();
    void refreshOutline(int sheet);
    void showCurrent(int index);
    void showZoom(double zoom);
    void zoomChosen(int index);
    void zoomTyped();
    void updateTitle();
    // Writes the sheets with the progress box; the files written, none when cancelled.
    QStringList write(Print::Format format, const QString &file);
    // Says what was written: the file, or how many images went into which folder.
    void announce(const QStringList &files, bool images = false);
    QString offeredName(const QString &suffix) const;

    Prompter &m_prompter;
    Desktop &m_desktop;
    Print::PreparedSheets m_sheets;
    QString m_documentName;
    QString m_folder;
    QPrinter m_printer;
    WindowItems m_items;
    SheetView *m_view = nullptr;
    QDockWidget *m_outlineDock = nullptr;
    QListWidget *m_outline = nullptr;
    QComboBox *m_zoom = nullptr;
    QSpinBox *m_page = nullptr;
    QLineEdit *m_findText = nullptr;
    QMenu *m_exportMenu = nullptr;
    // Images of the sheets: the resolution asked last, dots per inch.
    int m_imageDpi = 150;
    // The last export: quick export writes it again.
    std::optional<Print::Format> m_lastFormat;
    QString m_lastFile;
    bool m_corrected = false;
    // While the window closes, what is said after a save goes to the main window.
    bool m_closing = false;
};
