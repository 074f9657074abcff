/*
 * Presents a Table to Qt views as a flat model. Columns map through field indexes resolved once in
 * the constructor. The table's about-to and after signals are paired into begin/end calls, so
 * views stay in step with inserts, removals and resets. data() reads values by row straight from
 * the table. setData() moves the table's current record to the edited row, starts an edit and sets
 * the text. A check box is posted at once, while typed text stays unposted. Refusals are reported
 * as editFailed.
 */
#include "TableModel.h"

#include "core/data/Table.h"

#include <QBrush>
#include "core/common/Error.h"

using namespace Qt::StringLiterals;

TableModel::TableModel(Table &table, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
    // m_fields runs parallel to m_columns: entry i is the table's field index for column i.
    for (const GridColumn &c : std::as_const(m_columns))
        m_fields.append(m_table.field(c.field));
    // The about-to signals come before the table changes, which the begin calls need to see the
    // old rows.
    connect(&table, &Table::aboutToReset, this, [this] { beginResetModel(); });
    connect(&table, &Table::reset, this, [this] { endResetModel(); });
    connect(&table, &Table::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&table, &Table::rowInserted, this, [this](int) { endInsertRows(); });
    connect(&table, &Table::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(&table, &Table::rowRemoved, this, [this](int) { endRemoveRows(); });
    // A row outside the model's current count gives no signal.
    connect(&table, &Table::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void TableModel::setRowBrush(std::function<QVariant(int)> brush)
{
    m_rowBrush = std::move(brush);
    // With zero rows there is no valid range, so nothing is signalled.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    // A closed table shows no rows, whatever its record count says.
    return parent.isValid() || !m_table.isActive() ? 0 : m_table.recordCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool check = m_columns.at(index.column()).editor == GridColumn::Editor::Check;
    switch (role) {
    case Qt::DisplayRole:
        // A check column shows only its box, never the stored text.
        if (check)
            return {};
        [[fallthrough]];
    case Qt::EditRole:
        return m_table.valueAt(index.row(), m_fields.at(index.column())).toString();
    case Qt::CheckStateRole:
        if (!check)
            return {};
        // Only an exact "Y" is Checked, so "y", "N" or an empty value all show unticked.
        return m_table.valueAt(index.row(), m_fields.at(index.column())).toString() == u'Y' ? Qt::Checked
                                                                                            : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case GradientRole: {
        const QVariant v = m_rowBrush ? m_rowBrush(index.row()) : QVariant();
        // A gradient brush is given only for GradientRole, and any other value only for
        // BackgroundRole. A solid colour therefore answers BackgroundRole and gives null for
        // GradientRole.
        const bool gradient = v.typeId() == QMetaType::QBrush && v.value<QBrush>().gradient();
        return gradient == (role == GradientRole) ? v : QVariant();
    }
    default:
        return {};
    }
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const bool check = m_columns.at(index.column()).editor == GridColumn::Editor::Check;
    // Check columns accept only CheckStateRole, other columns only EditRole.
    if (role != (check ? Qt::CheckStateRole : Qt::EditRole))
        return false;
    const int field = m_fields.at(index.column());
    const QString text = check ? (value.toInt() == Qt::Checked ? u"Y"_s : u"N"_s) : value.toString();
    // Unchanged text starts no edit, so the line is not put into edit state.
    if (m_table.valueAt(index.row(), field).toString() == text)
        return false;
    try {
        // Records are numbered from 1: view row 4 is record 5.
        if (m_table.currentRow() != index.row())
            m_table.setRecNo(index.row() + 1);
        m_table.edit();
        m_table.setValue(field, text);
        // a tick is a whole change of its own
        if (check)
            m_table.post();
    } catch (const RanvekoError &e) {
        // The view keeps the old value, and the message reaches the frame's error box through
        // addGrid's connection.
        Q_EMIT editFailed(e.message());
        return false;
    }
    return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (m_columns.at(index.column()).editor == GridColumn::Editor::Check)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
