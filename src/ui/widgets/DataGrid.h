#pragma once

#include <QTableView>

class CompletionList;
class SettingsStore;
class Table;
class TableModel;
struct GridColumn;

// A grid over a Table: the designed column widths (the user's kept under
// the settings store's "add" key), the name column taking the room the
// others leave, number columns as wide as their widest value, the sort
// field marked in the header, a fixed header and row height, in-place
// editing with each column's length limit, and a current line that follows
// the table's cursor both ways.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    DataGrid(Table &table, const QList<GridColumn> &columns, const QString &widthsKey, QWidget *parent = nullptr);

    TableModel *tableModel() const { return m_model; }
    QString widthsKey() const { return m_widthsKey; }
    // The user's widths; a missing value leaves the designed width.
    void restoreWidths(const SettingsStore &store);
    void saveWidths(SettingsStore &store) const;
    // Closes an open cell editor without keeping what was typed in it.
    void discardEditor();
    // Closes an open cell editor, keeping what was typed in the line's edit.
    void commitEditor();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The keyboard's focus on the current line's first text cell, so that
    // typing after a line command fills the new line.
    void focusFirstTextCell();
    // The list the text columns complete from and add to; none by default.
    void setCompletion(CompletionList *list) { m_completion = list; }
    CompletionList *completion() const { return m_completion; }

    // The selected rectangle as tab-separated text on the system clipboard,
    // and such text written into the lines from the current cell on.
    void copyCells();
    void pasteCells();
    // Empties the selected cells of the current line.
    void clearCells();
    // A click on a column's header sorts the table by its field; the check-box
    // column does not sort. Off by default.
    void setHeaderSorting(bool on);
    void sortByColumn(int column);
    // The column that takes the room the others leave: the "Name" field's,
    // if the grid shows it. -1 when the last column stretches instead.
    int stretchColumn() const { return m_stretch; }

Q_SIGNALS:
    void cellClicked(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void fitStretch();
    void fitNumbers(int firstRow, int lastRow);
    void showSortField();
    void followTable();
    int firstTextColumn() const;
    int minimumWidth(const QString &caption) const;

    Table &m_table;
    TableModel *m_model;
    QString m_widthsKey;
    bool m_syncing = false;
    bool m_committing = false;
    CompletionList *m_completion = nullptr;
    bool m_headerSorting = false;
    int m_stretch = -1;
    // the name column's own width, designed or the user's; the room beyond
    // it is only lent while the window is wide enough
    int m_stretchBase = 0;
    bool m_fitting = false;
    // right-aligned columns and the longest value each has shown, in characters
    QList<int> m_numberColumns;
    QList<qsizetype> m_longest;
};
