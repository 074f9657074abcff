#pragma once

#include "core/document/CompletionList.h"
#include "core/document/LineCommands.h"
#include "core/document/VedazDocument.h"
#include "ui/widgets/TableFrame.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QStyle>
#include <functional>
#include <optional>

class ColorSelector;
class DataGrid;
class QComboBox;
class TPrintPreview;
class TProfFrm;
class Desktop;
class FindDialog;
class QuickSearchBar;
class Folders;
class Prompter;
class QAction;
class QLabel;
class StatusLine;
class QLineEdit;
class QSpinBox;
class QToolButton;
class Ribbon;
class RibbonGroup;
class SettingsStore;
class TDM;

// The main window: the ribbon, the specification grid and the status line.
class TVedazFr : public QMainWindow
{
    Q_OBJECT

public:
    static inline const QString Title = QStringLiteral("RANVEKO - Подготовка спецификации");
    enum Tab { FileTab = 0, ExportTab = 1, SettingsTab = 2 };

    TVedazFr(TDM &dm, SettingsStore &store, Folders &folders, Prompter &prompter, Desktop &desktop,
             QWidget *parent = nullptr);
    ~TVedazFr() override;

    VedazDocument &document() { return m_doc; }
    Ribbon *ribbon() const { return m_ribbon; }
    DataGrid *grid() const { return DBGrid1; }
    QString statusText(int panel) const { return m_frame.statusText(panel); }
    QAction *action(const QString &objectName) const { return m_frame.action(objectName); }
    QuickSearchBar *quickSearch() const { return m_quickSearch; }
    FindDialog *findDialog() const { return m_frame.findDialog(); }
    const LineBuffer &lineBuffer() const { return m_buffer; }
    QString groupingColumn() const { return filtr; }

    // Writes what is typed in an open cell into the table and posts the line;
    // every command that reads, writes or leaves the document does this
    // first. False, with the error box shown, when the table refuses the line.
    bool commitPending() { return m_frame.commitPending(); }

    // The commands of the application menu and the quick-access bar.
    void newDocument();
    void openDocument();
    void saveAs();
    void quickSave();
    // "Категории": the one categories window of the run, shown modally.
    void showCategories();
    // A new profile window, shown without blocking this one.
    TProfFrm *openProfiles();
    void SetStyle(int number);
    void chooseStyle(int number);
    int styleNumber() const { return m_StyleFrm; }
    void storeSettingsPage();
    // The three drawing exports; the format is the sheet format's ordinal.
    void SaveToDxf(int PaperFormat);
    // "Печать": the sheets prepared anew in the one preview window.
    void print();
    TPrintPreview *preview() const;

    // A file name given on the command line, opened as Open would.
    void openFile(const QString &path);

Q_SIGNALS:
    // The user chose to end the program and every question was answered.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<WindowItem> lineItems();

    void runCreationSteps();
    void Shapka();
    void buildRibbon();
    void buildFileTab(int tab);
    void buildProfileGroup(RibbonGroup *group);
    void buildExportTab(int tab);
    void buildQuickAccess();
    void buildLineMenu();
    void placeDesigned();
    void buildApplicationMenu();
    void buildSettingsPage();
    void buildStatusBar();
    void connectEditing();
    void sortBy(const QString &column);
    void showFind();
    void findNext();
    void chooseGroupingColumn(int row, int column);
    void applyGrouping();
    void fillSettingsPage();
    void colorChosen();
    void refreshStatus();
    void updateTitle();
    bool closeQuestionSave();
    // Before New and Open: an unbound document would lose its lines silently.
    bool keepUnboundLines();
    void openOwned(const QString &path, const QString &folder);
    bool keepOtherWrites();
    bool mayOverwrite(const QString &path);
    QVariant rowBrush(int row) const;

    TDM &m_dm;
    SettingsStore &m_store;
    Folders &m_folders;
    Prompter &m_prompter;
    Desktop &m_desktop;
    VedazDocument m_doc;
    Ribbon *m_ribbon = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QList<QSpinBox *> m_settingsFields;
    QToolButton *m_sortButton = nullptr;
    QToolButton *m_styleButton = nullptr;
    ColorSelector *m_color1 = nullptr;
    ColorSelector *m_color2 = nullptr;
    QComboBox *DBComboBox1 = nullptr;
    std::optional<QColor> m_shade; // the colour the rows were last shaded towards
    QuickSearchBar *m_quickSearch = nullptr;
    QLineEdit *FiltEdit = nullptr;
    TableFrame m_frame; // the grid's frame and every command of the ribbon, the bars and the menu
    LineBuffer m_buffer;
    CompletionList m_completion;
    QList<QAction *> m_exportActions;
    QPointer<TPrintPreview> m_preview; // owns the prepared sheets
    QString filtr; // the grouping column: the column of the cell clicked last
    QString m_saveDialogDir; // the start folder the last Save as gave the save dialog
    int m_StyleFrm = 11;
};
