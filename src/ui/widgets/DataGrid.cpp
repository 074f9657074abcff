/*
 * Shows a Table through a TableModel and keeps the view's current row and the table's cursor in
 * step both ways, with m_syncing breaking the loop between the two. GridDelegate supplies the cell
 * editors and paints row shading and the current-line tint. The first "Name" column stretches to
 * fill the viewport above a remembered base width, while number columns only widen to fit their
 * longest value. Widths are saved and restored through SettingsStore, and keys add data-aware line
 * handling plus copy, paste and clear through CellClipboard.
 */
#include "DataGrid.h"

#include "TableModel.h"
#include "core/data/Table.h"
#include "core/common/Error.h"
#include "core/document/CellClipboard.h"
#include "core/document/CompletionList.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include <QApplication>
#include <climits>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridColumn &column = m_grid->tableModel()->columns().at(index.column());
        // List columns get a read-only combo box and Combo columns an editable one. Items are
        // filled in setEditorData each time the editor opens.
        if (column.editor == GridColumn::Editor::List || column.editor == GridColumn::Editor::Combo) {
            auto *box = new QComboBox(parent);
            box->setEditable(column.editor == GridColumn::Editor::Combo);
            box->setMaxVisibleItems(20);
            // Only an editable combo box has a line edit to limit.
            if (box->lineEdit() && column.maxLength > 0)
                box->lineEdit()->setMaxLength(column.maxLength);
            return box;
        }
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            const TableModel *m = m_grid->tableModel();
            const GridColumn &c = m->columns().at(index.column());
            if (c.maxLength > 0)
                edit->setMaxLength(c.maxLength);
            // A one-line editor: a pasted line break becomes the space the user sees.
            // What is typed is completed from the earlier entries, the added part selected.
            auto typedLength = std::make_shared<qsizetype>(0);
            CompletionList *completion = c.completes ? m_grid->completion() : nullptr;
            connect(edit, &QLineEdit::textEdited, edit, [edit, typedLength, completion](QString text) {
                if (text.contains(u'\n') || text.contains(u'\r')) {
                    // Replacing "\r\n" with one space shortens the text, so the old cursor
                    // position is clamped to the new length.
                    const int pos = edit->cursorPosition();
                    text.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
                    edit->setText(text);
                    edit->setCursorPosition(std::min(pos, int(text.size())));
                }
                const bool grew = text.size() > *typedLength;
                *typedLength = text.size();
                // Completion happens only when the text grew and the cursor is at its end, so
                // edits in the middle are left as typed.
                if (!completion || !grew || edit->cursorPosition() != text.size())
                    return;
                const QString entry = completion->complete(text);
                if (entry.isEmpty())
                    return;
                edit->setText(text + entry.mid(text.size()));
                edit->setSelection(int(text.size()), int(entry.size() - text.size()));
            });
            if (m->table().fields().at(m->fieldOf(index.column())).type == FieldType::Integer) {
                // An optional minus and up to ten digits. The pattern also accepts empty text, so
                // the cell can be cleared.
                static const QRegularExpression whole(u"-?[0-9]{0,10}"_s);
                edit->setValidator(new QRegularExpressionValidator(whole, edit));
            }
        }
        return w;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        if (!box) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        const GridColumn &column = m_grid->tableModel()->columns().at(index.column());
        const QString value = index.data(Qt::EditRole).toString();
        box->clear();
        box->addItems(column.items ? column.items() : QStringList());
        if (box->isEditable()) {
            box->setEditText(value);
            return;
        }
        // A stored value no longer listed is shown, not chosen: the cell keeps
        // it until the user picks another.
        box->setCurrentIndex(box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
        box->setPlaceholderText(value);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // A read-only box with nothing chosen writes nothing back, so the stored value
            // survives.
            if (box->isEditable() || box->currentIndex() >= 0)
                model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
        const GridColumn &c = m_grid->tableModel()->columns().at(index.column());
        // The value is read back from the model after writing, so the completion list learns what
        // the table accepted.
        if (c.completes && m_grid->completion())
            m_grid->completion()->add(index.data(Qt::EditRole).toString());
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        const QVariant shade = index.data(TableModel::GradientRole);
        if (shade.isValid()) {
            // The gradient's stops are laid left to right across this cell, under the normal item
            // painting.
            QLinearGradient g(opt.rect.topLeft(), opt.rect.topRight());
            g.setStops(shade.value<QBrush>().gradient()->stops());
            painter->fillRect(opt.rect, g);
        }
        // The current line stands out from the sheet colours.
        if (index.row() == m_grid->currentIndex().row() && !(opt.state & QStyle::State_Selected)) {
            QColor tint = opt.palette.color(QPalette::Highlight);
            tint.setAlpha(60);
            QStyledItemDelegate::paint(painter, opt, index);
            painter->fillRect(opt.rect, tint);
            return;
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    DataGrid *m_grid;
};

// Numbers, quantities and masses, wherever a grid shows them and however
// it aligns them.
bool isNumberColumn(const Table &table, const GridColumn &column)
{
    // A field the table lacks (index -1) falls back to alignment, the "№" caption or the name
    // list.
    const int field = table.fieldIndex(column.field);
    const bool numeric = field >= 0 && table.fields().at(field).type != FieldType::String;
    static const QStringList amounts = {u"Kolvo"_s, u"MassaEd"_s, u"Massa"_s};
    return numeric || (column.alignment & Qt::AlignRight) || column.caption == u"№"
           || amounts.contains(column.field, Qt::CaseInsensitive);
}

} // namespace

DataGrid::DataGrid(Table &table, const QList<GridColumn> &columns, const QString &widthsKey, QWidget *parent)
    : QTableView(parent), m_table(table), m_model(new TableModel(table, columns, this)), m_widthsKey(widthsKey)
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setFixedHeight(66);
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(10);
    for (int i = 0; i < columns.size(); ++i) {
        // Check columns never count as number columns.
        const bool number = columns[i].editor != GridColumn::Editor::Check && isNumberColumn(table, columns[i]);
        // a number column starts as wide as its caption and grows with its
        // values, leaving the room to the texts
        setColumnWidth(i, number ? minimumWidth(columns[i].caption)
                                 : std::max(columns[i].width, minimumWidth(columns[i].caption)));
        // Only the first "Name" column stretches. Without one, the header stretches its last
        // section instead.
        if (columns[i].field == u"Name" && m_stretch < 0)
            m_stretch = i;
        if (number)
            m_numberColumns << i;
    }
    // One longest-value length per number column, parallel to m_numberColumns.
    m_longest.fill(0, m_numberColumns.size());
    if (m_stretch >= 0) {
        horizontalHeader()->setStretchLastSection(false);
        m_stretchBase = columnWidth(m_stretch);
    }
    horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 means no column shows a sort mark at first.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                viewport()->update();
                // A move within the same row, or one made while syncing, is not passed to the
                // table.
                if (m_syncing || !now.isValid() || now.row() == before.row() || !m_table.isActive())
                    return;
                if (m_table.currentRow() == now.row())
                    return;
                m_syncing = true;
                try {
                    // View rows count from 0 and setRecNo from 1, so view row 4 goes to record 5.
                    m_table.setRecNo(now.row() + 1);
                } catch (const std::exception &) {
                    // a refused post keeps the line being edited: stay on it
                }
                m_syncing = false;
                // After a refused move, this puts the view back on the table's row.
                followTable();
            });
    // While lines come and go the view shifts its current index by itself;
    // that is not the user moving, so the table is not told.
    auto hold = [this] { m_syncing = true; };
    auto release = [this] {
        m_syncing = false;
        followTable();
    };
    // Inserting, removing or resetting rows moves the view's index by itself, so syncing is held
    // until the change is done.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, release);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, release);
    connect(m_model, &QAbstractItemModel::modelReset, this, release);
    connect(&table, &Table::currentChanged, this, &DataGrid::followTable);
    // a command of any window on this table counts what is typed here
    connect(&table, &Table::editorsCommitRequested, this, &DataGrid::commitEditor);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &i) { Q_EMIT cellClicked(i.row(), i.column()); });
    // A header click sorts the table. The indicator's own flip is then overridden by
    // showSortField.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::sortByColumn);
    // the header flips its mark on a click by itself; the table's one sort field decides
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, &DataGrid::showSortField);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // m_fitting marks widths set by this class itself. Only a user resize of the stretch
        // column changes its base.
        if (m_fitting)
            return;
        if (column == m_stretch)
            m_stretchBase = size;
        fitStretch();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitNumbers(first, last); });
    // An empty roles list means every role changed, so it is treated like a display change.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    fitNumbers(from.row(), to.row());
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        fitNumbers(0, m_model->rowCount() - 1);
        showSortField();
    });
    fitNumbers(0, m_model->rowCount() - 1);
    showSortField();
}

void DataGrid::fitStretch()
{
    if (m_stretch < 0 || m_fitting)
        return;
    // Example: viewport 800, other columns 500 and base 200 give 300. With others at 700 the base
    // of 200 holds, and the view scrolls sideways.
    int others = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (c != m_stretch && !isColumnHidden(c))
            others += columnWidth(c);
    }
    // Without the guard, this resize would come back through sectionResized and be taken for the
    // user's new base width.
    const QScopedValueRollback guard(m_fitting, true);
    setColumnWidth(m_stretch, std::max(m_stretchBase, viewport()->width() - others));
}

// Only grows: a column that jumps narrower as lines go would move every
// column right of it while the user reads.
void DataGrid::fitNumbers(int firstRow, int lastRow)
{
    if (!m_table.isActive())
        return;
    // restoreWidths passes (0, -1): no row is read, and widths are only checked against the
    // lengths already recorded.
    lastRow = std::min(lastRow, m_model->rowCount() - 1);
    for (qsizetype k = 0; k < m_numberColumns.size(); ++k) {
        const int field = m_model->fieldOf(m_numberColumns[k]);
        qsizetype longest = m_longest[k];
        for (int r = std::max(firstRow, 0); r <= lastRow; ++r)
            longest = std::max(longest, m_table.valueAt(r, field).toString().size());
        m_longest[k] = longest;
        // digits are equally wide in the grid's fonts; a value past 16
        // characters is no number and shows in the tooltip
        const int needed = fontMetrics().horizontalAdvance(QString(std::min(longest, qsizetype(16)), u'0')) + 12;
        if (longest > 0 && columnWidth(m_numberColumns[k]) < needed)
            setColumnWidth(m_numberColumns[k], needed);
    }
}

void DataGrid::showSortField()
{
    int column = -1;
    const QString field = m_table.sortField();
    // The match ignores case. An empty sort field leaves column -1, which clears the mark.
    for (int c = 0; !field.isEmpty() && c < m_model->columnCount(); ++c) {
        if (m_table.fields().at(m_model->fieldOf(c)).name.compare(field, Qt::CaseInsensitive) == 0)
            column = c;
    }
    QHeaderView *header = horizontalHeader();
    if (header->sortIndicatorSection() != column || header->sortIndicatorOrder() != Qt::AscendingOrder) {
        // Blocking the header stops sortIndicatorChanged from calling back into this method. The
        // mark is always shown ascending.
        const QSignalBlocker quiet(header);
        header->setSortIndicator(column, Qt::AscendingOrder);
        header->viewport()->update();
    }
}

void DataGrid::setHeaderSorting(bool on)
{
    m_headerSorting = on;
}

void DataGrid::sortByColumn(int column)
{
    // Header sorting can be switched off. Check columns and out-of-range sections never sort.
    if (!m_headerSorting || column < 0 || column >= m_model->columnCount()
        || m_model->columns().at(column).editor == GridColumn::Editor::Check)
        return;
    // Text still being typed is posted before the sort field changes.
    commitEditor();
    try {
        m_table.setSortField(m_table.fields().at(m_model->fieldOf(column)).name);
    } catch (const RanvekoError &e) {
        Q_EMIT m_model->editFailed(e.message());
    }
}

void DataGrid::followTable()
{
    if (m_syncing)
        return;
    const int row = m_table.isActive() ? m_table.currentRow() : -1;
    // The model may not yet hold the table's row, and an inactive table has none.
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().row() == row)
        return;
    m_syncing = true;
    // The current column is kept. Without one the view uses column 1, clamped to the last column,
    // so a one-column grid uses column 0.
    const int column = currentIndex().isValid() ? currentIndex().column() : 1;
    setCurrentIndex(m_model->index(row, std::min(column, m_model->columnCount() - 1)));
    m_syncing = false;
    viewport()->update();
}

int DataGrid::minimumWidth(const QString &caption) const
{
    // the caption's longest word and a two-digit number stay readable
    const QFontMetrics header(horizontalHeader()->font());
    // The base is the grid font's width of "99". Each caption word is measured in the header font,
    // plus 12 of padding.
    int widest = fontMetrics().horizontalAdvance(u"99"_s);
    for (const QString &word : caption.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, header.horizontalAdvance(word));
    return widest + 12;
}

void DataGrid::commitEditor()
{
    // handing the text over may make the table ask its views again
    if (m_committing || state() != QAbstractItemView::EditingState)
        return;
    // Guarded, because committing can destroy the editor before closeEditor is reached.
    QPointer<QWidget> editor = indexWidget(currentIndex());
    if (!editor)
        return;
    const QScopedValueRollback guard(m_committing, true);
    commitData(editor);
    if (editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::focusFirstTextCell()
{
    setFocus();
    const int row = m_table.isActive() ? m_table.currentRow() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The row is the table's own, so the table is not told of the move.
    m_syncing = true;
    setCurrentIndex(m_model->index(row, firstTextColumn()));
    m_syncing = false;
    scrollTo(currentIndex());
}

// The first column typed as text, past marks, lists and the line number.
int DataGrid::firstTextColumn() const
{
    const QList<GridColumn> &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].editor == GridColumn::Editor::Text
            && m_table.fields().at(m_model->fieldOf(c)).type == FieldType::String)
            return c;
    }
    // Falls back to column 0 when no column is typed text.
    return 0;
}

void DataGrid::copyCells()
{
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && !currentIndex().isValid())
        return;
    // Copies the bounding rectangle of all selected cells, including unselected cells inside it.
    // With no selection, the current cell is copied.
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QModelIndex &i : cells.isEmpty() ? QModelIndexList{currentIndex()} : cells) {
        top = std::min(top, i.row());
        bottom = std::max(bottom, i.row());
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    QList<QStringList> rows;
    for (int r = top; r <= bottom; ++r) {
        QStringList row;
        for (int c = left; c <= right; ++c)
            row << m_model->index(r, c).data(Qt::EditRole).toString();
        rows << row;
    }
    QApplication::clipboard()->setText(CellClipboard::toTsv(rows));
}

void DataGrid::pasteCells()
{
    const QList<QStringList> rows = CellClipboard::fromTsv(QApplication::clipboard()->text());
    if (rows.isEmpty() || !m_table.isActive())
        return;
    commitEditor();
    const QModelIndex at = currentIndex().isValid() ? currentIndex() : m_model->index(0, 0);
    QList<int> fields;
    // With no current cell and an empty model, index(0, 0) is invalid, so its -1 row and column
    // are clamped to 0. The fields run from the start column to the right edge.
    for (int c = std::max(at.column(), 0); c < m_model->columnCount(); ++c)
        fields << m_model->fieldOf(c);
    CellClipboard::paste(m_table, std::max(at.row(), 0), fields, rows);
}

void DataGrid::clearCells()
{
    if (!m_table.isActive() || m_table.isEmpty())
        return;
    QList<int> fields;
    // Only selected cells on the table's current row are cleared. With none there, the current
    // cell's field is cleared instead.
    for (const QModelIndex &i : selectionModel()->selectedIndexes()) {
        if (i.row() == m_table.currentRow())
            fields << m_model->fieldOf(i.column());
    }
    if (fields.isEmpty() && currentIndex().isValid())
        fields << m_model->fieldOf(currentIndex().column());
    CellClipboard::clear(m_table, fields);
}

void DataGrid::discardEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // Closing with RevertModelCache drops the editor's text without writing it.
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::restoreWidths(const SettingsStore &store)
{
    const QString key = Registry::GridKey + u'\\' + m_widthsKey;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // Missing or non-positive stored widths keep the current width. The stretch column's
        // stored width becomes its base.
        if (const auto w = store.readInteger(key, u"Col%1"_s.arg(i)); w && *w > 0) {
            const QScopedValueRollback guard(m_fitting, true);
            setColumnWidth(i, *w);
            if (i == m_stretch)
                m_stretchBase = *w;
        }
    }
    // Number columns are widened again to their recorded lengths, then the stretch column fills
    // what is left.
    fitNumbers(0, -1);
    fitStretch();
}

void DataGrid::saveWidths(SettingsStore &store) const
{
    const QString key = Registry::GridKey + u'\\' + m_widthsKey;
    QList<std::pair<QString, qint32>> widths;
    for (int i = 0; i < m_model->columnCount(); ++i)
        widths.append({u"Col%1"_s.arg(i), i == m_stretch ? m_stretchBase : columnWidth(i)});
    store.writeIntegers(key, widths);
}

// As in any data-aware grid: Down on the last line, or typing into an empty
// grid, starts a new line; Escape drops the line's unposted edit.
void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Home / Ctrl+End reach the grid past an open editor: the typed text
    // is kept and the table moves, so the highlighted cell is the one that
    // receives the next keys
    const bool toEdge = (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
                        && event->modifiers() == Qt::ControlModifier;
    // The table moves, not just the view. Only the current cell is selected afterwards, so the
    // next keys reach that cell.
    if (toEdge && state() == QAbstractItemView::EditingState && m_table.isActive()) {
        commitEditor();
        try {
            if (event->key() == Qt::Key_Home)
                m_table.first();
            else
                m_table.last();
        } catch (const RanvekoError &e) {
            Q_EMIT m_model->editFailed(e.message());
        }
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        setFocus();
        return;
    }
    // Copy, paste and Delete act on cells only outside an editor, so inside one they edit the
    // text.
    if (state() != QAbstractItemView::EditingState) {
        try {
            if (event->matches(QKeySequence::Copy)) {
                copyCells();
                return;
            }
            if (event->matches(QKeySequence::Paste)) {
                pasteCells();
                return;
            }
            if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
                clearCells();
                return;
            }
        } catch (const RanvekoError &e) {
            Q_EMIT m_model->editFailed(e.message());
            return;
        }
    }
    if (m_table.isActive() && state() != QAbstractItemView::EditingState) {
        const int rows = m_model->rowCount();
        // An empty grid also counts as being at the end.
        const bool atEnd = rows == 0 || currentIndex().row() == rows - 1;
        const bool untouchedNew = m_table.state() == Table::State::Insert && !m_table.isModified();
        try {
            if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && atEnd) {
                // Down on a new line that is still untouched does not add another; the key is
                // consumed either way.
                if (!untouchedNew)
                    m_table.append();
                return;
            }
            if (event->key() == Qt::Key_Escape && m_table.state() != Table::State::Browse) {
                m_table.cancel();
                return;
            }
            // A printable key on an empty grid first adds a line in its first text cell. The key
            // then goes on to the view, whose AnyKeyPressed trigger opens the editor with it.
            if (rows == 0 && !event->text().isEmpty() && event->text().at(0).isPrint()) {
                m_table.append();
                setCurrentIndex(m_model->index(0, firstTextColumn()));
            }
        } catch (const std::exception &) {
            // A refused append or cancel swallows the key.
            return;
        }
    }
    QTableView::keyPressEvent(event);
    // the highlighted line follows the cursor
    viewport()->update();
}

// A click on the cell that is already current opens its editor at once:
// waiting to tell it from a double click would let keys typed meanwhile go to
// the grid, which opens a second editor over the first.
void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex before = currentIndex();
    QTableView::mousePressEvent(event);
    const QModelIndex now = indexAt(event->position().toPoint());
    // Only a plain left press on the cell that was already current opens the editor.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && now.isValid() && now == before
        && state() != QAbstractItemView::EditingState)
        edit(now);
}

// A cell whose text is cut shows it whole in a tooltip.
bool DataGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The view handles the resize first, so the viewport width used by fitStretch is the new
        // one.
        const bool handled = QTableView::viewportEvent(event);
        fitStretch();
        return handled;
    }
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex i = indexAt(help->pos());
        const QString text = i.isValid() ? i.data(Qt::DisplayRole).toString() : QString();
        // A tip appears only when the text plus 8 of padding is wider than the cell. The event is
        // always consumed.
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + 8 > visualRect(i).width())
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}
