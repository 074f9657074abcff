/*
 * A main window that previews prepared print sheets, lets the user correct cell text on them and
 * offers print, export, save and mail commands. It owns the sheets in m_sheets and shows them
 * through a SheetView, an outline list in a dock and a toolbar with zoom, sheet number and find
 * boxes; setSheets() fills them all. View signals update the controls with their signals blocked,
 * while the controls move the view through goToSheet() and the zoom slots, so nothing loops back.
 * A correction marks the sheets unsaved, and closing then asks first.
 */
#include "TPrintPreview.h"

#include "SheetView.h"
#include "ui/widgets/Prompter.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Negative item data marks the two fit choices in the zoom box, so they cannot clash with the
// positive percentages stored beside them.
enum ZoomChoice { FitWidth = -1, FitPage = -2 };

// The file commands in the order of their table.
enum FileItem { OpenItem, SaveItem, PrintItem, PageSetupItem, QuickExportItem, MailItem };

} // namespace

// Every command of m_items is passed to m_prompter.run() with this window; the second argument is
// ignored.
TPrintPreview::TPrintPreview(Prompter &prompter, Desktop &desktop, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_prompter(prompter), m_desktop(desktop),
      m_printer(QPrinter::HighResolution),
      m_items(this, [this](const std::function<void()> &command, WindowItem::Typed) { m_prompter.run(this, command); })
{
    setObjectName(u"PrintPreview"_s);
    // the sheets are A3 landscape; the default printer is the one offered
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    // Without a default printer the printer's name is left as it is.
    if (!defaultPrinter.isNull())
        m_printer.setPrinterName(defaultPrinter.printerName());
    m_printer.setPageSize(QPageSize(QPageSize::A3));
    m_printer.setPageOrientation(QPageLayout::Landscape);
    // Full-page mode puts the painting origin at the paper's corner rather than inside the printer
    // margins.
    m_printer.setFullPage(true);

    m_view = new SheetView(this);
    m_view->setObjectName(u"SheetView"_s);
    setCentralWidget(m_view);
    buildOutline();
    buildActions();
    statusBar()->addWidget(
        new QLabel(u"Щелчок по ячейке штампа или двойной щелчок по ячейке таблицы — исправить её текст на листе"_s));

    // A click the view reports as activating a cell opens the text editor, run through the
    // prompter.
    connect(m_view, &SheetView::cellActivated, this,
            [this](int sheet, int cell) { m_prompter.run(this, [this, sheet, cell] { editCell(sheet, cell); }); });
    connect(m_view, &SheetView::currentSheetChanged, this, &TPrintPreview::showCurrent);
    connect(m_view, &SheetView::zoomChanged, this, &TPrintPreview::showZoom);

    // A window not yet shown may have no screen, so the primary one is used; the size is capped at
    // 1280×900 and kept 40 pixels inside the available area.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s->availableGeometry();
    resize(std::min(1280, area.width() - 40), std::min(900, area.height() - 40));
    updateTitle();
}

TPrintPreview::~TPrintPreview()
{
    // the window hides as it goes, and the zoom box losing the focus then
    // would reach a preview that is no more
    if (m_zoom)
        disconnect(m_zoom->lineEdit(), nullptr, this, nullptr);
}

QAction *TPrintPreview::action(const QString &objectName) const
{
    // Finds a child action by the object name given in buildActions(); null when there is none.
    return findChild<QAction *>(objectName);
}

void TPrintPreview::buildOutline()
{
    m_outlineDock = new QDockWidget(u"Листы"_s, this);
    m_outlineDock->setObjectName(u"OutlineDock"_s);
    // Without the floatable feature the dock can be closed and moved but not torn off.
    m_outlineDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_outline = new QListWidget(m_outlineDock);
    m_outline->setObjectName(u"Outline"_s);
    m_outline->setUniformItemSizes(true);
    m_outlineDock->setWidget(m_outline);
    m_outlineDock->setMinimumWidth(110);
    addDockWidget(Qt::LeftDockWidgetArea, m_outlineDock);
    resizeDocks({m_outlineDock}, {120}, Qt::Horizontal);
    // Row −1 comes while the list is cleared or emptied, and the view's own sheet needs no scroll,
    // so only a real change of row moves the view.
    connect(m_outline, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_view->currentSheet())
            goToSheet(row);
    });
}

void TPrintPreview::buildActions()
{
    // The order of this table must follow FileItem, since fileActions is indexed by its values
    // below.
    const QList<WindowItem> files = {
        {u"actOpenSheets", u"Открыть", u"Открыть", u"подготовленные листы из файла", QStyle::SP_DialogOpenButton,
         WindowItem::MenuOnly, [this] { openSheets(); }, WindowItem::Keep, QKeySequence::Open},
        {u"actSaveSheets", u"Сохранить", u"Сохранить", u"подготовленные листы в файл", QStyle::SP_DialogSaveButton,
         WindowItem::MenuOnly, [this] { saveSheets(); }, WindowItem::Keep, QKeySequence::Save},
        {u"actPrint", u"Печать", u"Печать", u"листов на принтере", QStyle::SP_ComputerIcon, WindowItem::MenuOnly,
         [this] { print(); }, WindowItem::Keep, QKeySequence::Print},
        {u"actPageSetup", u"Параметры страницы", u"Параметры страницы", u"бумага, ориентация и поля",
         QStyle::SP_FileDialogDetailedView, WindowItem::MenuOnly, [this] { pageSetup(); }, WindowItem::Keep},
        {u"actQuickExport", u"Быстрый экспорт", u"Быстрый экспорт", u"повторить последний экспорт в тот же файл",
         QStyle::SP_BrowserReload, WindowItem::MenuOnly, [this] { quickExport(); }, WindowItem::Keep,
         QKeySequence(Qt::CTRL | Qt::Key_E)},
        {u"actMail", u"Отправить по почте", u"Отправить по почте", u"листы в формате PDF вложением в письмо",
         QStyle::SP_CommandLink, WindowItem::MenuOnly, [this] { mail(); }, WindowItem::Keep},
    };
    QList<QAction *> fileActions;
    for (const WindowItem &item : files)
        fileActions << m_items.add(item);
    // shorter beside the toolbar's pictures
    fileActions[PageSetupItem]->setIconText(u"Страница"_s);
    fileActions[MailItem]->setIconText(u"Почта"_s);

    m_exportMenu = new QMenu(u"Экспорт"_s, this);
    m_exportMenu->setObjectName(u"ExportMenu"_s);
    m_exportMenu->menuAction()->setObjectName(u"actExport"_s);
    m_exportMenu->menuAction()->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    // One export action per known format, named after its suffix; each runs exportAs() for that
    // format through the prompter.
    for (const Print::FormatInfo &f : Print::formats()) {
        QAction *a = m_exportMenu->addAction(QString::fromUtf16(f.caption));
        a->setObjectName(u"actExport_"_s + QString::fromUtf16(f.suffix));
        connect(a, &QAction::triggered, this, [this, format = f.format] {
            m_prompter.run(this, [this, format] { exportAs(format); });
        });
    }
    m_exportMenu->addSeparator();
    // The mail action is shared, so it appears here as well as in the File menu and on the
    // toolbar.
    m_exportMenu->addAction(fileActions[MailItem]);

    // Prev and Next pass the current sheet ±1 and leave clamping to goToSheet(), so at either end
    // they stay put; Last passes −1 on an empty set, which goToSheet() ignores.
    const QList<WindowItem> navigation = {
        {u"actFirstSheet", u"Первый лист", nullptr, nullptr, QStyle::SP_MediaSkipBackward, WindowItem::MenuOnly,
         [this] { goToSheet(0); }, WindowItem::Keep, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {u"actPrevSheet", u"Предыдущий лист", nullptr, nullptr, QStyle::SP_MediaSeekBackward, WindowItem::MenuOnly,
         [this] { goToSheet(m_view->currentSheet() - 1); }, WindowItem::Keep, QKeySequence(Qt::Key_PageUp)},
        {u"actNextSheet", u"Следующий лист", nullptr, nullptr, QStyle::SP_MediaSeekForward, WindowItem::MenuOnly,
         [this] { goToSheet(m_view->currentSheet() + 1); }, WindowItem::Keep, QKeySequence(Qt::Key_PageDown)},
        {u"actLastSheet", u"Последний лист", nullptr, nullptr, QStyle::SP_MediaSkipForward, WindowItem::MenuOnly,
         [this] { goToSheet(m_sheets.count() - 1); }, WindowItem::Keep, QKeySequence(Qt::CTRL | Qt::Key_End)},
    };
    QList<QAction *> navActions;
    for (const WindowItem &item : navigation)
        navActions << m_items.add(item);

    QAction *find = m_items.add({u"actFind", u"Найти", u"Найти", u"текст на листах", QStyle::SP_FileDialogContentsView,
                                 WindowItem::MenuOnly,
                                 [this] {
                                     m_findText->setFocus(Qt::ShortcutFocusReason);
                                     m_findText->selectAll();
                                 },
                                 WindowItem::Keep, QKeySequence::Find});
    // this-> is needed: inside its own initializer the local QAction pointer named findNext hides
    // the member function, as close does below.
    QAction *findNext = m_items.add({u"actFindNext", u"Найти далее", nullptr, nullptr, QStyle::SP_ArrowDown,
                                     WindowItem::MenuOnly, [this] { this->findNext(); }, WindowItem::Keep,
                                     QKeySequence::FindNext});
    QAction *close = m_items.add({u"actClose", u"Закрыть", nullptr, nullptr, QStyle::SP_DialogCloseButton,
                                  WindowItem::MenuOnly, [this] { this->close(); }, WindowItem::Keep,
                                  QKeySequence(Qt::Key_Escape)});
    // Each step multiplies or divides the zoom by 1.25, as one Ctrl-wheel notch does, and
    // setZoom() leaves any fit mode.
    QAction *zoomIn = m_items.add({u"actZoomIn", u"Крупнее", nullptr, nullptr, QStyle::SP_ArrowUp, WindowItem::MenuOnly,
                                   [this] { m_view->setZoom(m_view->zoom() * 1.25); }, WindowItem::Keep,
                                   QKeySequence::ZoomIn});
    QAction *zoomOut = m_items.add({u"actZoomOut", u"Мельче", nullptr, nullptr, QStyle::SP_ArrowDown,
                                    WindowItem::MenuOnly, [this] { m_view->setZoom(m_view->zoom() / 1.25); },
                                    WindowItem::Keep, QKeySequence::ZoomOut});
    // The dock's own toggle action shows and hides the outline and stays checked in step with it.
    QAction *outline = m_outlineDock->toggleViewAction();
    outline->setObjectName(u"actOutline"_s);
    outline->setText(u"Структура"_s);
    outline->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));

    QMenu *file = menuBar()->addMenu(u"&Файл"_s);
    file->addActions({fileActions[OpenItem], fileActions[SaveItem]});
    file->addSeparator();
    file->addMenu(m_exportMenu);
    file->addActions({fileActions[QuickExportItem], fileActions[MailItem]});
    file->addSeparator();
    file->addActions({fileActions[PageSetupItem], fileActions[PrintItem]});
    file->addSeparator();
    file->addAction(close);
    QMenu *edit = menuBar()->addMenu(u"&Правка"_s);
    edit->addActions({find, findNext});
    QMenu *viewMenu = menuBar()->addMenu(u"&Вид"_s);
    viewMenu->addActions({zoomIn, zoomOut, outline});
    viewMenu->addSeparator();
    viewMenu->addActions(navActions);

    // buildToolBar() creates m_findText and m_zoom, so it must run before the find box is added to
    // the bar below.
    QToolBar *bar = buildToolBar(fileActions, navActions);
    bar->addSeparator();
    bar->addAction(outline);
    bar->addSeparator();
    bar->addAction(find);
    bar->addWidget(m_findText);
    bar->addAction(findNext);
    // the arrows and these pictures speak for themselves, their names are in
    // the tips: captions beside them would push the find box out of a
    // 1366-pixel screen
    for (QAction *a : navActions + QList<QAction *>{outline, find, findNext}) {
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

QToolBar *TPrintPreview::buildToolBar(const QList<QAction *> &fileActions, const QList<QAction *> &navigation)
{
    QToolBar *bar = addToolBar(u"Просмотр"_s);
    bar->setObjectName(u"PreviewBar"_s);
    bar->setMovable(false);
    // One picture size, the small one every picture of the style has (at a
    // larger one some are drawn smaller than the others), and the captions
    // beside them: every button one line as high as the scale and page boxes.
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, bar);
    bar->setIconSize(QSize(icon, icon));
    bar->addActions({fileActions[PrintItem], fileActions[PageSetupItem]});
    bar->addSeparator();
    bar->addActions({fileActions[OpenItem], fileActions[SaveItem]});
    bar->addAction(m_exportMenu->menuAction());
    // InstantPopup opens the export menu on any press of its button, since the menu action has no
    // command of its own.
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(m_exportMenu->menuAction())))
        b->setPopupMode(QToolButton::InstantPopup);
    bar->addActions({fileActions[QuickExportItem], fileActions[MailItem]});
    bar->addSeparator();

    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(u"Zoom"_s);
    m_zoom->setEditable(true);
    // NoInsert keeps typed scales out of the list; zoomTyped() reads them instead.
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    // a typed "1" or "10" is that scale, never completed to "100 %"
    m_zoom->setCompleter(nullptr);
    m_zoom->setToolTip(u"Масштаб (Ctrl + колесо мыши)"_s);
    for (int percent : {50, 75, 100, 150, 200})
        m_zoom->addItem(u"%1 %"_s.arg(percent), percent);
    m_zoom->addItem(u"По ширине"_s, int(FitWidth));
    m_zoom->addItem(u"Страница целиком"_s, int(FitPage));
    m_zoom->setMinimumContentsLength(12);
    // Index 2 is the 100 % item, matching the view's initial zoom of 1.0.
    m_zoom->setCurrentIndex(2);
    // activated fires only on the user's choice, even of the same item again, so choosing a fit
    // twice refits and programmatic changes do not re-enter.
    connect(m_zoom, &QComboBox::activated, this, &TPrintPreview::zoomChosen);
    // Typed text is read when editing ends, on Enter or loss of focus, which can also happen as
    // the window goes; hence the disconnect in the destructor.
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, &TPrintPreview::zoomTyped);
    bar->addWidget(m_zoom);
    bar->addSeparator();

    bar->addActions({navigation[0], navigation[1]});
    m_page = new QSpinBox(bar);
    m_page->setObjectName(u"PageNumber"_s);
    m_page->setToolTip(u"Номер листа"_s);
    // The range stays 1..1 until showSheets() knows the count.
    m_page->setRange(1, 1);
    // Without keyboard tracking valueChanged waits for Enter or loss of focus, so typing 12 does
    // not first jump to sheet 1.
    m_page->setKeyboardTracking(false);
    m_page->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_page->setAlignment(Qt::AlignCenter);
    m_page->setSuffix(u" из 1"_s);
    m_page->setMinimumWidth(90);
    // The box shows 1-based numbers, the view uses 0-based indices.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int number) { goToSheet(number - 1); });
    bar->addWidget(m_page);
    bar->addActions({navigation[2], navigation[3]});

    m_findText = new QLineEdit(bar);
    m_findText->setObjectName(u"FindText"_s);
    m_findText->setPlaceholderText(u"Найти текст"_s);
    m_findText->setClearButtonEnabled(true);
    m_findText->setMaximumWidth(180);
    // Enter searches on from the marked cell, run through the prompter like the other commands.
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { m_prompter.run(this, [this] { findNext(); }); });
    // Any change of the search text drops the mark, so the next search starts from the current
    // sheet instead of after an old match.
    connect(m_findText, &QLineEdit::textChanged, this, [this] { m_view->showCell(-1, -1); });
    return bar;
}

void TPrintPreview::setSheets(Print::PreparedSheets sheets, const QString &documentName, const QString &folder)
{
    // The sheets are taken by value and moved in; the view and the outline read this copy.
    m_sheets = std::move(sheets);
    m_documentName = documentName;
    m_folder = folder;
    // Fresh sheets carry no corrections from this window, so closing will not ask.
    m_corrected = false;
    showSheets();
}

bool TPrintPreview::confirmDiscard()
{
    // Nothing corrected means nothing to lose; otherwise the prompter asks, offered saveSheets()
    // as the way to keep the corrections and an empty action for giving them up, and its answer
    // decides.
    if (!m_corrected)
        return true;
    return m_prompter.askBeforeLosing(this, Title, u"Исправленные листы не сохранены. Сохранить их в файл?"_s,
                                      [this] { return saveSheets(); }, [] {});
}

void TPrintPreview::closeEvent(QCloseEvent *event)
{
    // m_closing is true only while the question is open and gets its old value back when the
    // method leaves, on either path.
    const QScopedValueRollback closing(m_closing, true);
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    // given up: a hidden preview has nothing to ask about when the program ends
    m_corrected = false;
    event->accept();
}

void TPrintPreview::showSheets()
{
    // Passing the sheets resets the view, which scrolls to the top and emits
    // currentSheetChanged(0).
    m_view->setSheets(&m_sheets);
    {
        // Signals are blocked while the list is rebuilt, or each row change would reach
        // goToSheet().
        const QSignalBlocker block(m_outline);
        m_outline->clear();
        for (int i = 0; i < m_sheets.count(); ++i)
            m_outline->addItem(u"Лист %1"_s.arg(i + 1));
        for (int i = 0; i < m_sheets.count(); ++i)
            refreshOutline(i);
    }
    {
        const QSignalBlocker block(m_page);
        // A count of 0 still needs a valid range, so the minimum of 1 stays while the suffix shows
        // the true count.
        m_page->setRange(1, std::max(1, m_sheets.count()));
        m_page->setSuffix(u" из %1"_s.arg(m_sheets.count()));
        m_page->setValue(1);
    }
    // The page box and outline are pointed at the first sheet to match the reset view.
    showCurrent(0);
    updateTitle();
}

// A corrected sheet stands out in the outline.
void TPrintPreview::refreshOutline(int sheet)
{
    QListWidgetItem *item = m_outline->item(sheet);
    // A sheet index with no row, such as −1 or one past the list, is ignored.
    if (!item)
        return;
    const bool modified = m_sheets.sheet(sheet).modified;
    QFont f = item->font();
    // An unmodified sheet is set back to normal weight with no tip, so the row always matches the
    // sheet's flag.
    f.setBold(modified);
    item->setFont(f);
    item->setToolTip(modified ? u"Лист исправлен в просмотре"_s : QString());
}

void TPrintPreview::showCurrent(int index)
{
    {
        // Both controls are set with their signals blocked, since their own handlers would call
        // goToSheet() and scroll the view again.
        const QSignalBlocker block(m_page);
        m_page->setValue(index + 1);
    }
    const QSignalBlocker block(m_outline);
    m_outline->setCurrentRow(index);
}

void TPrintPreview::goToSheet(int index)
{
    if (m_sheets.isEmpty())
        return;
    // showSheet() makes the clamped index current, and the controls are synced from the view's
    // answer.
    m_view->showSheet(std::clamp(index, 0, m_sheets.count() - 1));
    showCurrent(m_view->currentSheet());
}

void TPrintPreview::showZoom(double zoom)
{
    // In a fit mode the box keeps the fit's caption instead of the fitted percentage.
    if (m_view->fit() != SheetView::Fit::None)
        return;
    // E.g. a zoom of 1.25 is shown as 125 %.
    m_zoom->setEditText(u"%1 %"_s.arg(std::lround(zoom * 100)));
}

void TPrintPreview::zoomChosen(int index)
{
    // Item data is a percent or one of the negative ZoomChoice values; 150 becomes a zoom of 1.5.
    const int choice = m_zoom->itemData(index).toInt();
    if (choice == FitWidth)
        m_view->setFit(SheetView::Fit::Width);
    else if (choice == FitPage)
        m_view->setFit(SheetView::Fit::Page);
    else
        m_view->setZoom(choice / 100.0);
}

// A typed scale such as "120" or "120 %", within the view's range.
void TPrintPreview::zoomTyped()
{
    const QString typed = m_zoom->currentText();
    // Text that equals an item exactly, such as a fit caption, counts as choosing that item.
    const int known = m_zoom->findText(typed);
    if (known >= 0) {
        zoomChosen(known);
        return;
    }
    QString digits = typed;
    // Percent signs and outer spaces are ignored, so 120 % and 120 both give 1.2; the view clamps
    // to 25..400 %, and a typed 500 comes back as 400 % through zoomChanged.
    digits.remove(u'%');
    bool ok = false;
    const double percent = digits.trimmed().toDouble(&ok);
    // Unreadable, zero or negative input puts the current scale back into the box.
    if (ok && percent > 0)
        m_view->setZoom(percent / 100.0);
    else
        showZoom(m_view->zoom());
}

void TPrintPreview::updateTitle()
{
    // Without a document name the title is Title alone.
    setWindowTitle(m_documentName.isEmpty() ? Title : Title + u" — "_s + m_documentName);
    // the name a print job and a print to a file get
    m_printer.setDocName(QFileInfo(offeredName(u"pdf"_s)).completeBaseName());
}

void TPrintPreview::editCell(int sheet, int cell)
{
    // The old text is kept to compare with the answer.
    const QString old = m_sheets.sheet(sheet).cells.at(cell).text;
    const std::optional<QString> text =
        m_prompter.inputText(this, u"Редактирование"_s, u"Редактировать выделенную ячейку:"_s, old);
    // A cancelled dialog (no value) or unchanged text leaves the sheets uncorrected.
    if (!text || *text == old)
        return;
    // The sheet is then marked unsaved, bolded in the outline and repainted in the view, which
    // reads the same m_sheets.
    m_sheets.setCellText(sheet, cell, *text);
    m_corrected = true;
    refreshOutline(sheet);
    m_view->viewport()->update();
}

// From the found cell on, in reading order over the sheets, round to where
// it began.
void TPrintPreview::findNext()
{
    const QString needle = m_findText->text();
    // An empty search only puts the focus into the find box.
    if (needle.isEmpty()) {
        m_findText->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    const int sheets = m_sheets.count();
    if (sheets == 0)
        return;
    // With a marked cell the search goes on after it on its sheet; without one it starts at the
    // current sheet's first cell.
    const int startSheet = m_view->markedSheet() >= 0 ? m_view->markedSheet() : m_view->currentSheet();
    const int after = m_view->markedSheet() >= 0 ? m_view->markedCell() : -1;
    // Cells are ordered by top edge, then left edge; stable_sort keeps the stored order for cells
    // at the same corner.
    auto readingOrder = [this](int sheet) {
        const QList<Print::Cell> &cells = m_sheets.sheet(sheet).cells;
        QList<int> order(cells.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&cells](int a, int b) {
            const QRectF &ra = cells[a].rect;
            const QRectF &rb = cells[b].rect;
            return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
        });
        return order;
    };
    // The loop visits sheets+1 sheets, so the starting sheet comes twice: first after the marked
    // cell, last from its first cell up to and including the marked one. E.g. 3 sheets, marked on
    // sheet 1: sheets 1, 2, 0, 1, so a sole match in the marked cell is found again. Without a
    // mark the last visit searches the whole starting sheet once more.
    for (int step = 0; step <= sheets; ++step) {
        const int sheet = (startSheet + step) % sheets;
        const QList<int> order = readingOrder(sheet);
        qsizetype from = 0;
        if (step == 0 && after >= 0)
            from = order.indexOf(after) + 1;
        const qsizetype to = step == sheets && after >= 0 ? order.indexOf(after) + 1 : order.size();
        for (qsizetype i = from; i < to; ++i) {
            // a cell's line breaks read as the spaces the user types
            const QString text = m_sheets.sheet(sheet).cells.at(order[i]).text.simplified();
            if (text.contains(needle.simplified(), Qt::CaseInsensitive)) {
                // The found cell is marked and scrolled into sight, then the sheet number and
                // outline follow.
                m_view->showCell(sheet, order[i]);
                showCurrent(sheet);
                return;
            }
        }
    }
    // Nothing found clears the old mark before the user is told.
    m_view->showCell(-1, -1);
    m_prompter.notice(this, u"Текст не найден"_s);
}
