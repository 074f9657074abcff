#pragma once

#include <QTableView>

class SettingsStore;
class Table;
class TableModel;
struct GridColumn;

// A grid over a Table: the designed column widths (the user's kept under
// the settings store's "add" key), a fixed header and row height, in-place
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

Q_SIGNALS:
    void cellClicked(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followTable();

    Table &m_table;
    TableModel *m_model;
    QString m_widthsKey;
    bool m_syncing = false;
};
