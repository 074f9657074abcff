#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

class Table;

struct GridColumn
{
    enum class Editor {
        Text,  // a line editor
        Check, // a check box storing "Y" / "N"; only an exact "Y" is ticked
        List,  // a drop-down that allows only the listed values
        Combo  // a drop-down that offers the listed values and takes any text
    };

    QString field;
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 64;      // designed width in pixels
    int maxLength = 0;   // typed length limit, 0 for none
    bool completes = true; // offers earlier entries while typing
    Editor editor = Editor::Text;
    // The values of a List or Combo editor, read each time it opens.
    std::function<QStringList()> items = {};
};

// A grid's view of a Table: the shown lines in their order, edited in place.
// Typing into a line starts its edit; the table posts it when the cursor
// leaves the line or a save posts it.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A row shaded by a gradient brings it here instead of as its background;
    // the grid paints it across each cell.
    static constexpr int GradientRole = Qt::UserRole + 1;

    TableModel(Table &table, QList<GridColumn> columns, QObject *parent = nullptr);

    Table &table() const { return m_table; }
    const QList<GridColumn> &columns() const { return m_columns; }
    int fieldOf(int column) const { return m_fields.at(column); }
    // Row colours, for the sheet colouring.
    void setRowBrush(std::function<QVariant(int row)> brush);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // A value the table refused, with the table's message.
    void editFailed(const QString &message);

private:
    Table &m_table;
    QList<GridColumn> m_columns;
    QList<int> m_fields;
    std::function<QVariant(int)> m_rowBrush;
};
