/*
 * Keeps a table in memory as physical rows plus a change log, and shows it through a view of row
 * indices that is filtered and sorted on demand. While the log is open, a physical row's values
 * are not overwritten: an edit appends a new image that follows its original, a delete only flags
 * the row, and m_seq holds table order with follower links threaded in lazily. Navigation, edit,
 * insert, post and cancel move one cursor over the view and emit model signals, except inside a
 * Batch, which emits one reset at its end. Packets carry rows and log to and from TableFile, and
 * open and close load and save the bound file.
 */
#include "Table.h"

#include "core/common/Error.h"
#include "Cp1251.h"
#include "TableFile.h"
#include "TableHistory.h"
#include "TextCompare.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcTable, "ranveko.table")

QString typeName(FieldType t)
{
    // These names appear in type-mismatch messages; Double is reported as Float, and String is
    // also the fallback after the switch.
    switch (t) {
    case FieldType::Integer:
        return u"Integer"_s;
    case FieldType::Double:
        return u"Float"_s;
    case FieldType::String:
        break;
    }
    return u"String"_s;
}

// A text that a column of this width keeps as it is; most do, and the check
// costs no copy.
bool fitsColumn(QStringView text, int width)
{
    // A width of zero or less means no limit. Characters below 0x80 always pass; any other
    // character must have a CP1251 code, so one character outside that code page sends the whole
    // text through Cp1251::fit.
    if (width > 0 && text.size() > width)
        return false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && !Cp1251::canEncode(c.unicode()))
            return false;
    }
    return true;
}

QList<QVariant> nulls(int n)
{
    // Every field of a new line starts as a null QVariant.
    return QList<QVariant>(n);
}

} // namespace

Table::Table(const QString &objectName, QObject *parent) : QObject(parent)
{
    setObjectName(objectName);
}

Table::~Table()
{
    // The owner closes its tables where it can report a failure; this is the
    // last chance for data that would otherwise be lost silently.
    try {
        close();
    } catch (const RanvekoError &e) {
        qCWarning(lcTable) << e.message();
    }
}

void Table::setFields(FieldList fields)
{
    // Row values are positional, so changing the columns drops all rows, the log and the parsed
    // filter. The sort column is looked up again by name and becomes -1 when the new list lacks
    // it.
    if (isActive())
        throw RanvekoError(u"Cannot perform this operation on an open dataset"_s);
    m_fields = std::move(fields);
    clearData();
    m_filter.reset();
    m_sortIndex = m_sortField.isEmpty() ? -1 : fieldIndex(m_sortField);
}

int Table::fieldIndex(QStringView name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Names match case-insensitively and the first match wins; field() is the variant that
        // throws.
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Table::field(QStringView name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw RanvekoError(u"Field '%1' not found"_s.arg(name));
    return i;
}

void Table::setFileName(const QString &fileName)
{
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    // A closed table bound to another file no longer owns the old content.
    if (!isActive() && !fileName.isEmpty())
        clearData();
}

FileForm Table::formForName(const QString &fileName)
{
    // Only an .xml suffix, in any case, selects XML; every other name, including one without an
    // extension, is written as binary.
    return fileName.endsWith(u".xml"_s, Qt::CaseInsensitive) ? FileForm::Xml : FileForm::Binary;
}

void Table::clearData()
{
    // Returns to the state of a table never loaded. With m_hasData false, open() needs an existing
    // file or a later createDataSet or loadPacket.
    clearHistory();
    m_rows.clear();
    m_seq.clear();
    orderChanged();
    m_view.clear();
    m_log.clear();
    m_cursor = -1;
    m_pending = -1;
    m_buffer.clear();
    m_hasData = false;
    m_changed = false;
    m_logEmptyAtSync = true;
    m_mergedSinceSync = false;
}

void Table::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    // Inside a Batch the change is not announced; the Batch's destructor emits stateChanged once
    // instead.
    if (!m_batchDepth)
        Q_EMIT stateChanged();
}

void Table::checkActive() const
{
    if (!isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
}

void Table::checkNotEmpty() const
{
    if (m_view.empty())
        throw RanvekoError(u"Cannot perform this operation on an empty dataset"_s);
}

void Table::open()
{
    if (isActive())
        return;
    // An existing bound file replaces any rows already in memory. The filter is parsed only after
    // loading, so a bad filter text throws with the data loaded but the table still inactive.
    if (!m_fileName.isEmpty() && QFile::exists(m_fileName))
        loadFromFile(m_fileName);
    else if (!m_hasData)
        throw RanvekoError(u"Missing data provider or data packet"_s);
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        m_filter.emplace(m_filterText, m_fields);
    setState(State::Browse);
    if (!m_batchDepth)
        Q_EMIT aboutToReset();
    rebuildView();
    m_cursor = m_view.empty() ? -1 : 0;
    if (!m_batchDepth)
        Q_EMIT reset();
    Q_EMIT activeChanged(true);
    if (!m_view.empty())
        if (!m_batchDepth)
            Q_EMIT currentChanged();
}

void Table::close()
{
    if (!isActive())
        return;
    // A pending edit or insert is dropped, not posted. The file is written with its log when
    // anything changed since the last sync, or when it does not exist yet, so a new table gets its
    // file on its first close.
    if (m_state != State::Browse)
        cancel();
    if (!m_fileName.isEmpty() && (m_changed || !QFile::exists(m_fileName)))
        saveToFile(m_fileName, formForName(m_fileName), true);
    if (!m_batchDepth)
        Q_EMIT aboutToReset();
    m_view.clear();
    m_cursor = -1;
    // A table without a file keeps its rows while closed and can reopen from memory; a file-bound
    // table reloads from disk on its next open.
    if (!m_fileName.isEmpty())
        clearData();
    clearHistory();
    setState(State::Inactive);
    if (!m_batchDepth)
        Q_EMIT reset();
    Q_EMIT activeChanged(false);
}

void Table::createDataSet()
{
    if (isActive())
        throw RanvekoError(u"Cannot perform this operation on an open dataset"_s);
    // Starts an empty table with the current fields. If a file exists under m_fileName, open()
    // loads it instead.
    clearData();
    m_hasData = true;
    open();
}

void Table::first()
{
    checkActive();
    // Every move first posts a modified edit or insert, or drops an untouched insert, through
    // checkBrowseMode.
    checkBrowseMode();
    setCursor(m_view.empty() ? -1 : 0);
}

void Table::last()
{
    checkActive();
    checkBrowseMode();
    setCursor(recordCount() - 1);
}

void Table::next()
{
    checkActive();
    checkBrowseMode();
    // next stops on the last row rather than passing the end; on an empty view min(0, -1) gives
    // -1.
    setCursor(std::min(m_cursor + 1, recordCount() - 1));
}

void Table::prior()
{
    checkActive();
    checkBrowseMode();
    setCursor(m_view.empty() ? -1 : std::max(m_cursor - 1, 0));
}

void Table::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty())
        return;
    // recNo is one-based and clamped, e.g. with 5 rows setRecNo(0) goes to row 0 and setRecNo(9)
    // to row 4.
    setCursor(std::clamp(recNo, 1, recordCount()) - 1);
}

void Table::setCursor(int row, bool notify)
{
    // The notify flag lets setShownValues walk the rows without a currentChanged per row.
    m_cursor = row;
    if (notify)
        if (!m_batchDepth)
            Q_EMIT currentChanged();
}

QVariant Table::value(int field) const
{
    checkActive();
    if (m_cursor < 0)
        return {};
    return valueAt(m_cursor, field);
}

QVariant Table::valueAt(int row, int field) const
{
    // While an edit or insert is open, the current row reads from the buffer, so views show
    // unposted values. Other rows read the physical row behind their view index, with no bounds
    // check.
    if (row == m_cursor && m_state != State::Browse)
        return m_buffer.at(field);
    return m_rows[size_t(m_view[size_t(row)])].values.at(field);
}

QVariant Table::convert(int field, const QVariant &value) const
{
    const FieldDef &f = m_fields.at(field);
    // Null and empty text both become null, so an empty string is never stored.
    if (value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString() : QString();
    if (isText && text.isEmpty())
        return {};
    switch (f.type) {
    case FieldType::String: {
        // most texts fit as they are: keep them without a copy
        if (isText && fitsColumn(text, f.width))
            return value;
        // Text that is too long, or has characters outside CP1251, is reduced by Cp1251::fit to
        // what the column keeps; a result that comes out empty is stored as null.
        const QString s = Cp1251::fit(value.toString(), f.width > 0 ? f.width : -1);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Integer: {
        bool ok = false;
        qlonglong n = 0;
        if (isText) {
            // Text is trimmed and must parse whole. A double is accepted only without a fraction:
            // 3.0 gives 3, 3.5 throws. Anything outside the 32-bit range throws too.
            n = text.trimmed().toLongLong(&ok);
        } else if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            ok = d == double(qlonglong(d));
            n = qlonglong(d);
        } else {
            n = value.toLongLong(&ok);
        }
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw RanvekoError(u"'%1' is not a valid integer value for field '%2'"_s.arg(value.toString(), f.name));
        return QVariant(qint32(n));
    }
    case FieldType::Double: {
        bool ok = false;
        double d = 0;
        if (isText) {
            QString t = text.trimmed();
            // A comma counts as the decimal point, so "1,5" becomes 1.5.
            t.replace(u',', u'.');
            d = t.toDouble(&ok);
        } else {
            d = value.toDouble(&ok);
        }
        if (!ok)
            throw RanvekoError(u"'%1' is not a valid floating point value for field '%2'"_s.arg(value.toString(), f.name));
        return QVariant(d);
    }
    }
    return {};
}

void Table::setValue(int field, const QVariant &value)
{
    checkActive();
    if (m_state == State::Browse)
        throw RanvekoError(u"Dataset not in edit or insert mode"_s);
    if (field < 0 || field >= fieldCount())
        throw RanvekoError(u"Field index out of range"_s);
    // The conversion happens before the buffer is touched, so a value that fails to convert leaves
    // both the buffer and the modified flag as they were.
    m_buffer[field] = convert(field, value);
    m_bufferModified = true;
    if (!m_batchDepth)
        Q_EMIT rowChanged(m_cursor);
}

void Table::edit()
{
    checkActive();
    // On a line already in edit or insert this does nothing. In browse mode it needs a current
    // row, and the buffer starts as a copy of that row's values.
    if (m_state != State::Browse)
        return;
    checkNotEmpty();
    m_buffer = m_rows[size_t(m_view[size_t(m_cursor)])].values;
    m_bufferModified = false;
    setState(State::Edit);
}

qsizetype Table::seqIndexOf(int physical) const
{
    // Returns seq().size() when the row is not in table order.
    const std::vector<int> &order = seq();
    return std::find(order.begin(), order.end(), physical) - order.begin();
}

const std::vector<int> &Table::seq() const
{
    // post() records follower links rather than inserting into m_seq at once, and the first read
    // threads them in: each head is followed by its chain of newer images. E.g. seq [0,1] with
    // follower 0→2 becomes [0,2,1], and the links are then cleared.
    if (!m_followersPending)
        return m_seq;
    std::vector<int> out;
    out.reserve(m_rows.size());
    for (int head : m_seq) {
        for (int p = head; p >= 0; p = size_t(p) < m_follower.size() ? m_follower[size_t(p)] : -1)
            out.push_back(p);
    }
    m_seq = std::move(out);
    m_follower.assign(m_rows.size(), -1);
    m_followersPending = false;
    return m_seq;
}

int Table::rankOf(int physical) const
{
    // Ranks are rebuilt from the whole table order only after being invalidated, then read in
    // constant time.
    if (!m_rankValid) {
        const std::vector<int> &order = seq();
        m_rank.assign(m_rows.size(), 0);
        for (size_t i = 0; i < order.size(); ++i)
            m_rank[size_t(order[i])] = int(i);
        m_rankValid = true;
    }
    return m_rank[size_t(physical)];
}

void Table::orderChanged()
{
    // Drops follower links without threading them in, so it is called only once m_seq already
    // lists every row.
    m_follower.assign(m_rows.size(), -1);
    m_followersPending = false;
    m_rankValid = false;
}

void Table::insert()
{
    checkActive();
    checkBrowseMode();
    // With no current row, the new line goes to the end of table order. Otherwise it takes the
    // current row's place in both the view and table order, pushing that row down.
    if (m_cursor < 0) {
        startInsert(0, qsizetype(seq().size()));
        return;
    }
    startInsert(m_cursor, seqIndexOf(m_view[size_t(m_cursor)]));
}

void Table::append()
{
    checkActive();
    checkBrowseMode();
    // The line goes to the end of both the view and table order whatever the sort; post() then
    // moves it into place.
    startInsert(recordCount(), qsizetype(seq().size()));
}

void Table::startInsert(int viewPos, qsizetype seqPos)
{
    // The new line is a physical row at once, but only the buffer holds its values until post.
    // m_pending names it so that packets and cancel can skip or remove it. seq() runs before
    // m_seq.insert because seqPos assumes a flat order.
    m_currentBeforeInsert = currentPhysical();
    const int p = int(m_rows.size());
    m_rows.push_back({RowState::Inserted, nulls(fieldCount())});
    seq();
    m_seq.insert(m_seq.begin() + seqPos, p);
    m_follower.push_back(-1);
    m_rankValid = false;
    if (!m_batchDepth)
        Q_EMIT aboutToInsertRow(viewPos);
    m_view.insert(m_view.begin() + viewPos, p);
    m_pending = p;
    m_buffer = nulls(fieldCount());
    m_bufferModified = false;
    m_cursor = viewPos;
    setState(State::Insert);
    if (!m_batchDepth)
        Q_EMIT rowInserted(viewPos);
    if (!m_batchDepth)
        Q_EMIT currentChanged();
}

void Table::post()
{
    checkActive();
    if (m_state == State::Insert) {
        // The history step brackets the change and ends as failed when an exception leaves post. A
        // failure is detected by comparing the count of uncaught exceptions with the count at
        // entry.
        const bool began = beginStep(u"Добавление строки"_s, {}, m_currentBeforeInsert);
        const int uncaught = std::uncaught_exceptions();
        const auto end = qScopeGuard([&] {
            if (began)
                endStep(std::uncaught_exceptions() == uncaught);
        });
        const int p = m_pending;
        // The pending row takes the buffer and is logged as inserted; placePosted then moves it to
        // its sort and filter position.
        m_rows[size_t(p)].values = m_buffer;
        m_log.push_back({p, -1, ChangeKind::Insert});
        m_pending = -1;
        m_changed = true;
        setState(State::Browse);
        placePosted(p);
        if (!m_batchDepth)
            Q_EMIT currentChanged();
    } else if (m_state == State::Edit) {
        const int p = m_view[size_t(m_cursor)];
        PacketRow &old = m_rows[size_t(p)];
        // An edit that changed nothing, or only rewrote equal values, closes without a log entry
        // or a history step.
        if (!m_bufferModified || m_buffer == old.values) {
            setState(State::Browse);
            if (!m_batchDepth)
                Q_EMIT rowChanged(m_cursor);
            return;
        }
        const bool began = beginStep(u"Изменение строки"_s, {}, p);
        const int uncaught = std::uncaught_exceptions();
        const auto end = qScopeGuard([&] {
            if (began)
                endStep(std::uncaught_exceptions() == uncaught);
        });
        // The old values stay put and are flagged Original. The new values become a new physical
        // row that follows the old one in table order and replaces it in the view. An image of an
        // inserted row keeps the Inserted flag.
        const int q = int(m_rows.size());
        const quint8 newState = (old.state & RowState::Inserted) | RowState::Modified;
        old.state |= RowState::Original;
        m_rows.push_back({newState, m_buffer});
        m_follower.resize(m_rows.size(), -1);
        m_follower[size_t(p)] = q;
        m_followersPending = true;
        if (m_rankValid) // the new image stands where the old one stood
            m_rank.push_back(m_rank[size_t(p)]);
        m_log.push_back({q, p, ChangeKind::Modify});
        m_view[size_t(m_cursor)] = q;
        m_changed = true;
        setState(State::Browse);
        placePosted(q);
    }
}

// Moves a freshly posted line to where the sort order and the filter put it.
void Table::placePosted(int physical)
{
    // A line that fails the filter leaves the view, and the cursor goes to the row that took its
    // place, or to the last row.
    const int row = m_cursor;
    if (!passesFilter(physical)) {
        if (!m_batchDepth)
            Q_EMIT aboutToRemoveRow(row);
        m_view.erase(m_view.begin() + row);
        m_cursor = std::min(row, recordCount() - 1);
        if (!m_batchDepth)
            Q_EMIT rowRemoved(row);
        return;
    }
    // Without a sort, the line stays where it was edited or inserted.
    const int target = m_sortIndex >= 0 ? sortedPosition(physical, row) : row;
    if (target == row) {
        if (!m_batchDepth)
            Q_EMIT rowChanged(row);
        return;
    }
    if (!m_batchDepth)
        Q_EMIT aboutToRemoveRow(row);
    m_view.erase(m_view.begin() + row);
    if (!m_batchDepth)
        Q_EMIT rowRemoved(row);
    if (!m_batchDepth)
        Q_EMIT aboutToInsertRow(target);
    m_view.insert(m_view.begin() + target, physical);
    m_cursor = target;
    if (!m_batchDepth)
        Q_EMIT rowInserted(target);
}

void Table::cancel()
{
    checkActive();
    if (m_state == State::Insert) {
        // Settle the table before telling the views: a view may move the
        // cursor while the line is being removed.
        const int row = m_cursor;
        const int pending = m_pending;
        m_pending = -1;
        m_buffer.clear();
        setState(State::Browse);
        if (!m_batchDepth)
            Q_EMIT aboutToRemoveRow(row);
        m_view.erase(m_view.begin() + row);
        const qsizetype at = seqIndexOf(pending);
        m_seq.erase(m_seq.begin() + at);
        m_rows.pop_back(); // the pending line is always the newest physical row
        // This also invalidates ranks that still counted the removed row.
        orderChanged();
        m_cursor = std::min(row, recordCount() - 1);
        if (!m_batchDepth)
            Q_EMIT rowRemoved(row);
        if (!m_batchDepth)
            Q_EMIT currentChanged();
    } else if (m_state == State::Edit) {
        // Cancelling an edit only drops the buffer; the physical row was never written.
        m_buffer.clear();
        setState(State::Browse);
        if (!m_batchDepth)
            Q_EMIT rowChanged(m_cursor);
    }
}

void Table::remove()
{
    checkActive();
    // Removing an unposted insert is the same as cancelling it; an open edit is cancelled before
    // its row is deleted.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    checkNotEmpty();
    const int row = m_cursor;
    const int p = m_view[size_t(row)];
    const bool began = beginStep(u"Удаление строки"_s, {}, p);
    const int uncaught = std::uncaught_exceptions();
    const auto end = qScopeGuard([&] {
        if (began)
            endStep(std::uncaught_exceptions() == uncaught);
    });
    // A delete only flags the physical row and logs it, so cancelUpdates can restore it.
    m_rows[size_t(p)].state |= RowState::Deleted;
    m_log.push_back({p, -1, ChangeKind::Delete});
    m_changed = true;
    if (!m_batchDepth)
        Q_EMIT aboutToRemoveRow(row);
    m_view.erase(m_view.begin() + row);
    m_cursor = std::min(row, recordCount() - 1);
    if (!m_batchDepth)
        Q_EMIT rowRemoved(row);
    if (!m_batchDepth)
        Q_EMIT currentChanged();
}

Table::Batch::Batch(Table &t, const QString &name, std::shared_ptr<StepLink> link)
    : m_table(t), m_step(t, name.isEmpty() ? u"Изменение строк"_s : name, std::move(link))
{
    // Nested batches share one depth count. Only the outermost batch emits aboutToReset here, and
    // reset, stateChanged and currentChanged when it ends; the per-row signals in between are
    // suppressed.
    if (t.m_batchDepth++ == 0)
        Q_EMIT t.aboutToReset();
}

Table::Batch::~Batch()
{
    if (--m_table.m_batchDepth > 0)
        return;
    Q_EMIT m_table.reset();
    Q_EMIT m_table.stateChanged();
    Q_EMIT m_table.currentChanged();
}

void Table::setShownValues(int field, const QList<QVariant> &values, const QString &stepName)
{
    checkBrowseMode();
    // values holds one entry per shown row, in view order; a size mismatch throws before anything
    // changes.
    if (field < 0 || field >= fieldCount() || values.size() != recordCount())
        throw RanvekoError(u"Invalid argument"_s);
    Batch batch(*this, stepName);
    const int current = m_cursor;
    // while the lines are written they keep their rows, whatever the sort
    // and the filter would make of their new values
    const int sortIndex = std::exchange(m_sortIndex, -1);
    const bool filtered = std::exchange(m_filtered, false);
    const auto restore = qScopeGuard([&] {
        m_sortIndex = sortIndex;
        m_filtered = filtered;
        resetView(current >= 0 && current < recordCount() ? m_view[size_t(current)] : -1);
    });
    // Each value is converted first, so a row that already holds it is skipped without an edit.
    // Changed rows are edited and posted one by one. The guard restores sort and filter even when
    // a conversion throws, and rebuilds the view once, keeping the cursor on the current line's
    // new image.
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant value = convert(field, values[row]);
        if (m_rows[size_t(m_view[size_t(row)])].values.at(field) == value)
            continue;
        setCursor(row, false);
        edit();
        setValue(field, value);
        post();
    }
}

void Table::postEdits()
{
    // Asks attached editors to commit, then posts or drops the open line as checkBrowseMode does;
    // on a closed table only the signal goes out.
    Q_EMIT editorsCommitRequested();
    if (isActive())
        checkBrowseMode();
}

void Table::checkBrowseMode()
{
    // An insert nothing was written into is dropped rather than posted, so moving away from an
    // untouched new line leaves no empty row.
    if (m_state == State::Insert && !m_bufferModified)
        cancel();
    else if (m_state != State::Browse && m_state != State::Inactive)
        post();
}

namespace {

// Keeps the visible rows of `seq` as plain rows in that order.
std::vector<PacketRow> compactRows(std::vector<PacketRow> &rows, const std::vector<int> &seq, std::vector<int> &remap)
{
    // Values are moved out of rows, so the caller must replace the source vector with the result.
    // remap sends each old physical index to its new one, or to -1 for a row that is not visible.
    std::vector<PacketRow> out;
    out.reserve(seq.size());
    remap.assign(rows.size(), -1);
    for (int p : seq) {
        PacketRow &r = rows[size_t(p)];
        if (!RowState::visible(r.state))
            continue;
        remap[size_t(p)] = int(out.size());
        out.push_back({0, std::move(r.values)});
    }
    return out;
}

} // namespace

void Table::mergeChangeLog()
{
    checkActive();
    checkBrowseMode();
    // Nothing is done when there is no log, no physical row hidden from the view and no filtering.
    if (m_log.empty() && m_rows.size() == m_view.size() && !m_filtered)
        return;
    std::vector<int> remap;
    // Afterwards the visible rows are plain originals in table order, with physical index equal to
    // table position, and the view keeps its order through remap. m_generation advances and
    // m_open, when set, is marked broken, because any physical index held from before is now
    // stale.
    m_rows = compactRows(m_rows, seq(), remap);
    m_seq.resize(m_rows.size());
    for (size_t i = 0; i < m_seq.size(); ++i)
        m_seq[i] = int(i);
    orderChanged();
    for (int &p : m_view)
        p = remap[size_t(p)];
    m_log.clear();
    m_mergedSinceSync = true;
    ++m_generation;
    if (m_open)
        m_open->broken = true;
}

void Table::cancelUpdates()
{
    checkActive();
    if (m_state != State::Browse)
        cancel();
    if (m_log.empty())
        return;
    clearHistory();
    // Walks the log newest first: inserted rows and new images become Unused, deleted rows lose
    // their flag and originals lose Original. The rows are then compacted as in mergeChangeLog.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        switch (it->kind) {
        case ChangeKind::Insert:
            m_rows[size_t(it->current)].state = RowState::Unused;
            break;
        case ChangeKind::Delete:
            m_rows[size_t(it->current)].state &= quint8(~RowState::Deleted);
            break;
        case ChangeKind::Modify:
            m_rows[size_t(it->current)].state = RowState::Unused;
            m_rows[size_t(it->original)].state &= quint8(~RowState::Original);
            break;
        }
    }
    std::vector<int> remap;
    m_rows = compactRows(m_rows, seq(), remap);
    m_seq.resize(m_rows.size());
    for (size_t i = 0; i < m_seq.size(); ++i)
        m_seq[i] = int(i);
    orderChanged();
    m_log.clear();
    // Back to what was loaded or written, unless that had pending changes.
    m_changed = !(m_logEmptyAtSync && !m_mergedSinceSync);
    resetView(-1);
}

void Table::setSortField(const QString &fieldName)
{
    // The name is resolved first, so an unknown field throws before any edit is posted or the sort
    // changes.
    const int index = fieldName.isEmpty() ? -1 : field(fieldName);
    postEdits();
    m_sortField = fieldName;
    m_sortIndex = index;
    if (isActive())
        resetView(m_cursor >= 0 ? m_view[size_t(m_cursor)] : -1);
}

void Table::setFilterText(const QString &text)
{
    // While filtering is on, the new text is parsed before anything changes, so a bad expression
    // throws and the old filter stays; blank text clears the filter. With filtering off, the text
    // is only stored, to be parsed by setFiltered or open.
    if (m_filtered) {
        std::optional<FilterExpression> parsed;
        if (!text.trimmed().isEmpty())
            parsed.emplace(text, m_fields);
        postEdits();
        m_filter = std::move(parsed);
        m_filterText = text;
        if (isActive())
            resetView(m_cursor >= 0 ? m_view[size_t(m_cursor)] : -1);
        return;
    }
    m_filterText = text;
}

void Table::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    std::optional<FilterExpression> parsed;
    if (filtered && !m_filterText.trimmed().isEmpty())
        parsed.emplace(m_filterText, m_fields);
    postEdits();
    m_filter = std::move(parsed);
    m_filtered = filtered;
    if (isActive())
        resetView(m_cursor >= 0 ? m_view[size_t(m_cursor)] : -1);
}

bool Table::passesFilter(int physical) const
{
    // Without a parsed expression, every row passes.
    return !m_filtered || !m_filter || m_filter->matches(m_rows[size_t(physical)].values);
}

int Table::compareRows(int a, int b) const
{
    const QVariant &va = m_rows[size_t(a)].values.at(m_sortIndex);
    const QVariant &vb = m_rows[size_t(b)].values.at(m_sortIndex);
    // NULL sorts before any value and ties with another NULL. String columns compare with
    // compareText on the stored QString; others compare as doubles. m_sortIndex must be a valid
    // field.
    if (va.isNull() || vb.isNull())
        return va.isNull() == vb.isNull() ? 0 : (va.isNull() ? -1 : 1);
    if (m_fields[m_sortIndex].type == FieldType::String)
        return TextCompare::compareText(*static_cast<const QString *>(va.constData()),
                                        *static_cast<const QString *>(vb.constData()));
    return TextCompare::compareNumbers(va.toDouble(), vb.toDouble());
}

// Where a line goes among the shown lines other than `skipRow`: by its sort
// value and, among equal values, by table order, just where rebuildView
// would put it, so that a later rebuild moves nothing.
int Table::sortedPosition(int physical, int skipRow) const
{
    // Binary search over the view with skipRow left out: mid maps to view row mid, or mid+1 once
    // past skipRow. hi starts at the count of other rows, so the result may be after all of them.
    // E.g. view [a,c,b,d] with the posted b at skipRow 2 gives 1.
    const auto before = [&](int a, int b) {
        const int c = compareRows(a, b);
        return c != 0 ? c < 0 : rankOf(a) < rankOf(b);
    };
    int lo = 0, hi = recordCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int at = mid < skipRow ? mid : mid + 1;
        if (before(m_view[size_t(at)], physical))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void Table::rebuildView()
{
    // The view holds visible rows that pass the filter, in table order. A numeric sort is stable,
    // so equal values keep table order, which sortedPosition reproduces through ranks.
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int p : seq()) {
        if (RowState::visible(m_rows[size_t(p)].state) && passesFilter(p))
            m_view.push_back(p);
    }
    if (m_sortIndex < 0)
        return;
    const int f = m_sortIndex;
    if (m_fields[f].type == FieldType::String) {
        // A specification repeats its names a lot: sort the distinct texts
        // (one collation key each, the full comparison only for equal keys),
        // then place the lines by the rank of their text, keeping the order
        // of equal ones. NULL comes first.
        const size_t n = m_view.size();
        // The keys are views into the stored strings, so m_rows must not change while the hash is
        // in use.
        QHash<QStringView, int> ids;
        ids.reserve(qsizetype(n));
        std::vector<const QString *> distinct;
        std::vector<int> idOf(n, -1);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = m_rows[size_t(m_view[i])].values.at(f);
            if (v.isNull())
                continue;
            const QString *text = static_cast<const QString *>(v.constData());
            auto it = ids.find(QStringView(*text));
            if (it == ids.end()) {
                it = ids.insert(QStringView(*text), int(distinct.size()));
                distinct.push_back(text);
            }
            idOf[i] = *it;
        }
        std::vector<std::pair<QString, int>> keyed(distinct.size());
        for (size_t d = 0; d < distinct.size(); ++d)
            keyed[d] = {TextCompare::sortKey(*distinct[d]), int(d)};
        std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
            // Keys compare by raw code units; only when two keys tie does compareText decide.
            const int c = QtPrivate::compareStrings(a.first, b.first, Qt::CaseSensitive);
            if (c != 0)
                return c < 0;
            return TextCompare::compareText(*distinct[size_t(a.second)], *distinct[size_t(b.second)]) < 0;
        });
        // counting sort by rank; slot 0 holds the NULLs
        std::vector<int> start(distinct.size() + 2, 0);
        std::vector<int> rank(distinct.size());
        // Ranks start at 1, leaving slot 0 for NULL; start[k+1] counts the lines of rank k, and
        // the prefix sums turn counts into first positions. E.g. values [b,NULL,a,b] give a=1 and
        // b=2, and the view becomes [NULL,a,b,b] with the two b lines in their old order.
        for (size_t r = 0; r < keyed.size(); ++r)
            rank[size_t(keyed[r].second)] = int(r) + 1;
        for (size_t i = 0; i < n; ++i)
            ++start[size_t(idOf[i] < 0 ? 0 : rank[size_t(idOf[i])]) + 1];
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        std::vector<int> sorted(n);
        for (size_t i = 0; i < n; ++i)
            sorted[size_t(start[size_t(idOf[i] < 0 ? 0 : rank[size_t(idOf[i])])]++)] = m_view[i];
        m_view = std::move(sorted);
    } else {
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return compareRows(a, b) < 0; });
    }
}

// Rebuilds the view and puts the cursor back on keepPhysical if it is still shown, otherwise on
// the first row or -1; passing -1 lands on the first row.
void Table::resetView(int keepPhysical)
{
    if (!m_batchDepth)
        Q_EMIT aboutToReset();
    rebuildView();
    const auto it = std::find(m_view.begin(), m_view.end(), keepPhysical);
    m_cursor = it != m_view.end() ? int(it - m_view.begin()) : (m_view.empty() ? -1 : 0);
    if (!m_batchDepth)
        Q_EMIT reset();
    if (!m_batchDepth)
        Q_EMIT currentChanged();
}

// Without the log, only visible rows go out, in table order with cleared state, and never the
// pending insert. With the log, every physical row but the pending one goes out with its state,
// and log indices are renumbered to these positions. E.g. seq [0,2,1] sends physical rows 0,1,2 to
// positions 0,2,1.
DataPacket Table::packet(bool withLog) const
{
    DataPacket pk;
    pk.fields = m_fields;
    if (!withLog) {
        pk.rows.reserve(m_rows.size());
        for (int p : seq()) {
            const PacketRow &r = m_rows[size_t(p)];
            if (p != m_pending && RowState::visible(r.state))
                pk.rows.push_back({0, r.values});
        }
        return pk;
    }
    // Rows go out in table order, so that an inserted line keeps its place;
    // the log refers to positions in that order.
    std::vector<int> pos(m_rows.size(), -1);
    pk.rows.reserve(m_rows.size());
    for (int p : seq()) {
        if (p == m_pending)
            continue;
        pos[size_t(p)] = int(pk.rows.size());
        pk.rows.push_back(m_rows[size_t(p)]);
    }
    pk.changeLog.reserve(m_log.size());
    for (const ChangeEntry &c : m_log)
        pk.changeLog.push_back({pos[size_t(c.current)], c.original < 0 ? -1 : pos[size_t(c.original)], c.kind});
    return pk;
}

namespace {

// For each of `fields`, the packet field that holds its values.
std::vector<int> mapFields(const FieldList &fields, const FieldList &packetFields)
{
    // Matching is by name, case-insensitive. A missing column throws, and types must match
    // exactly, except that an integer packet column may feed a real one.
    std::vector<int> map;
    map.reserve(size_t(fields.size()));
    for (const FieldDef &f : fields) {
        int j = -1;
        for (int k = 0; k < packetFields.size(); ++k) {
            if (packetFields[k].name.compare(f.name, Qt::CaseInsensitive) == 0) {
                j = k;
                break;
            }
        }
        if (j < 0)
            throw RanvekoError(u"Field '%1' not found"_s.arg(f.name));
        const FieldType t = packetFields[j].type;
        const bool fits = t == f.type || (f.type == FieldType::Double && t == FieldType::Integer);
        if (!fits)
            throw RanvekoError(u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(f.name, typeName(f.type),
                                                                                           typeName(t)));
        map.push_back(j);
    }
    return map;
}

void checkChangeLog(const std::vector<ChangeEntry> &log, int rows)
{
    // Every index must fall within the packet's rows, and a modify needs an original distinct from
    // its current row.
    for (const ChangeEntry &c : log) {
        const bool ok = c.current >= 0 && c.current < rows && c.original >= -1 && c.original < rows
                        && (c.kind == ChangeKind::Insert || c.kind == ChangeKind::Delete
                            || (c.kind == ChangeKind::Modify && c.original >= 0 && c.original != c.current));
        if (!ok)
            throw RanvekoError(u"Invalid change log"_s);
    }
}

// The row's values in the order of `fields`, each as its column keeps it.
void fitRow(PacketRow &r, const FieldList &fields, const std::vector<int> &map, bool identity)
{
    // Reorders the values through the map unless it is the identity. It then reduces strings that
    // would not fit and turns non-double values in real columns into doubles.
    const int count = int(fields.size());
    if (!identity) {
        QList<QVariant> v(count);
        for (int i = 0; i < count; ++i)
            v[i] = r.values.at(map[size_t(i)]);
        r.values = std::move(v);
    }
    for (int i = 0; i < count; ++i) {
        QVariant &v = r.values[i];
        const FieldDef &f = fields[i];
        if (v.isNull())
            continue;
        if (f.type == FieldType::String) {
            const QString *s = static_cast<const QString *>(v.constData());
            if (!fitsColumn(*s, f.width))
                v = Cp1251::fit(*s, f.width);
        } else if (f.type == FieldType::Double && v.typeId() != QMetaType::Double) {
            v = v.toDouble();
        }
    }
}

// Table order: record order, with each modified image at the place of the
// first row of its chain.
std::vector<int> tableOrder(const std::vector<ChangeEntry> &log, int n)
{
    // Each original is followed by its first modify chain, heads in record order. E.g. 3 rows and
    // a log entry modifying 0 into 2 give [0,2,1]. Only the first modify per original and per
    // image counts, and placed stops a chain that loops.
    std::vector<int> nextImage(size_t(n), -1);
    std::vector<char> isImage(size_t(n), 0);
    for (const ChangeEntry &c : log) {
        if (c.kind == ChangeKind::Modify && nextImage[size_t(c.original)] < 0 && !isImage[size_t(c.current)]) {
            nextImage[size_t(c.original)] = c.current;
            isImage[size_t(c.current)] = 1;
        }
    }
    std::vector<int> seq;
    seq.reserve(size_t(n));
    std::vector<char> placed(size_t(n), 0);
    for (int p = 0; p < n; ++p) {
        if (isImage[size_t(p)])
            continue;
        for (int q = p; q >= 0 && !placed[size_t(q)]; q = nextImage[size_t(q)]) {
            placed[size_t(q)] = 1;
            seq.push_back(q);
        }
    }
    for (int p = 0; p < n; ++p) {
        if (!placed[size_t(p)])
            seq.push_back(p); // part of a cycle: keep it rather than lose it
    }
    return seq;
}

} // namespace

DataPacket Table::packetWithEdit() const
{
    // Like packet(true), but a modified unposted line is added as if posted, so the snapshot shows
    // what is being typed.
    DataPacket pk = packet(true);
    if (!isActive() || m_state == State::Browse || !m_bufferModified || m_cursor < 0)
        return pk;
    // An insert's row goes to its place in table order, and every logged index at or after that
    // place shifts up by one.
    if (m_state == State::Insert) {
        // in table order, where the line stands
        const std::vector<int> &order = seq();
        int at = 0;
        for (int p : order) {
            if (p == m_pending)
                break;
            ++at;
        }
        pk.rows.insert(pk.rows.begin() + at, {RowState::Inserted, m_buffer});
        for (ChangeEntry &c : pk.changeLog) {
            if (c.current >= at)
                ++c.current;
            if (c.original >= at)
                ++c.original;
        }
        pk.changeLog.push_back({at, -1, ChangeKind::Insert});
        return pk;
    }
    // at counts the rows before p in table order, skipping the pending insert, which gives p's
    // packet position; the new image is appended at the end and logged as modifying it.
    const int p = m_view[size_t(m_cursor)];
    if (m_buffer == m_rows[size_t(p)].values)
        return pk;
    int at = 0;
    for (int q : seq()) {
        if (q == p)
            break;
        if (q != m_pending)
            ++at;
    }
    PacketRow &old = pk.rows[size_t(at)];
    const quint8 state = (old.state & RowState::Inserted) | RowState::Modified;
    old.state |= RowState::Original;
    pk.rows.push_back({state, m_buffer});
    pk.changeLog.push_back({int(pk.rows.size()) - 1, at, ChangeKind::Modify});
    return pk;
}

void Table::loadPacket(DataPacket pk)
{
    // Every check and all reshaping happen on the packet before any member changes, so a rejected
    // packet leaves the table as it was.
    PacketLimits::checkRowWidths(pk);
    // Map the packet's fields onto ours before touching anything; a table
    // without fields of its own takes the packet's.
    const FieldList fields = m_fields.isEmpty() ? pk.fields : m_fields;
    PacketLimits::checkFields(fields);
    const std::vector<int> map = mapFields(fields, pk.fields);
    const int n = int(pk.rows.size());
    checkChangeLog(pk.changeLog, n);

    // identity means the packet's columns are ours, in the same order, so fitRow need not rebuild
    // each row.
    bool identity = map.size() == size_t(pk.fields.size());
    for (size_t i = 0; identity && i < map.size(); ++i)
        identity = map[i] == int(i);
    for (PacketRow &r : pk.rows)
        fitRow(r, fields, map, identity);
    std::vector<int> seq = tableOrder(pk.changeLog, n);

    clearHistory();
    // A load counts as a sync: m_changed is cleared, and m_logEmptyAtSync records whether the
    // loaded data carried pending changes, for cancelUpdates.
    ++m_syncs;
    const bool wasActive = isActive();
    // An open table stays open with the new rows: any pending edit or insert is abandoned by
    // forcing Browse, and the view is rebuilt with the cursor on the first row.
    if (wasActive) {
        setState(State::Browse);
        if (!m_batchDepth)
            Q_EMIT aboutToReset();
    }
    m_fields = fields;
    m_rows = std::move(pk.rows);
    m_seq = std::move(seq);
    orderChanged();
    m_log = std::move(pk.changeLog);
    m_pending = -1;
    m_buffer.clear();
    m_hasData = true;
    m_changed = false;
    m_logEmptyAtSync = m_log.empty();
    m_mergedSinceSync = false;
    if (wasActive) {
        rebuildView();
        m_cursor = m_view.empty() ? -1 : 0;
        if (!m_batchDepth)
            Q_EMIT reset();
        if (!m_view.empty())
            if (!m_batchDepth)
                Q_EMIT currentChanged();
    }
}

void Table::loadFromFile(const QString &path)
{
    loadPacket(TableFile::read(path));
}

void Table::saveToFile(const QString &path, FileForm form, bool withLog)
{
    TableFile::write(path, packet(withLog), form);
    // Only a write to the bound file counts as a sync. A save without the log records that the
    // file holds no pending changes.
    if (path == m_fileName) {
        ++m_syncs;
        m_changed = false;
        m_logEmptyAtSync = !withLog || m_log.empty();
        m_mergedSinceSync = false;
    }
}

void Table::saveMerged(const QString &path)
{
    checkActive();
    checkBrowseMode();
    // Writes the visible rows as XML without a log, then merges the log in memory so the table
    // matches what was written, whatever the path.
    TableFile::write(path, packet(false), FileForm::Xml);
    mergeChangeLog();
    if (path == m_fileName) {
        ++m_syncs;
        m_changed = false;
        m_logEmptyAtSync = true;
        m_mergedSinceSync = false;
    }
}
