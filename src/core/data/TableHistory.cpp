/*
 * Records the changes of one command as an undo step and replays them. A Step guard opens a step
 * through beginStep, noting the sizes of rows and log, the generation, the sync count and the
 * current line; nested guards only add depth. When the outermost guard ends, endStep either rolls
 * the table back after a throw or, if the log grew, builds a StepData with takeStep and pushes a
 * TableStep. Undo and redo first try the physical form, moving the exact rows and log entries out
 * or back, when the table still has the sizes and generation the step left; otherwise applyLines
 * remakes the step by shown-line places as ordinary log changes. Steps sharing a StepLink take
 * their partners along while those are next on their own stacks.
 */
#include "TableHistory.h"

#include "core/common/Error.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUndoStack>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcHistory, "ranveko.history")

} // namespace

TableStep::TableStep(Table &t, const QString &name, std::unique_ptr<StepData> data, std::shared_ptr<StepLink> link)
    : QUndoCommand(name), m_table(t), m_data(std::move(data)), m_link(std::move(link))
{
    // Registered so partners() can reach this step; the destructor takes it out again so the link
    // never holds a destroyed step.
    if (m_link)
        m_link->steps.push_back(this);
}

TableStep::~TableStep()
{
    if (m_link)
        std::erase(m_link->steps, this);
}

void TableStep::undo()
{
    m_table.undoStep(*m_data);
    partners(true);
}

void TableStep::redo()
{
    // QUndoStack::push calls redo at once, but the command has already made the changes, so that
    // first call does nothing.
    if (m_fresh) {
        m_fresh = false;
        return;
    }
    m_table.redoStep(*m_data);
    partners(false);
}

void TableStep::partners(bool undo)
{
    // busy stops the recursion: a partner's own undo calls partners() again and would otherwise
    // turn back to this step's table.
    if (!m_link || m_link->busy)
        return;
    m_link->busy = true;
    // Loops over a copy, so the link's list may change during the partners' undo or redo without
    // breaking the loop.
    const std::vector<TableStep *> steps = m_link->steps;
    for (TableStep *other : steps) {
        if (other == this || !other->m_table.m_history)
            continue;
        QUndoStack &s = *other->m_table.m_history;
        // only while the partner is its table's next step: later changes of
        // that table are not undone behind the user's back
        const int at = undo ? s.index() - 1 : s.index();
        if (at >= 0 && at < s.count() && s.command(at) == other) {
            if (undo)
                s.undo();
            else
                s.redo();
        }
    }
    m_link->busy = false;
}

std::shared_ptr<StepLink> Table::newLink()
{
    return std::make_shared<StepLink>();
}

Table::Step::Step(Table &t, const QString &name, std::shared_ptr<StepLink> link)
    : m_table(t), m_began(false), m_uncaught(std::uncaught_exceptions())
{
    // an edit in progress is a step of its own, taken before this one
    if (t.m_history && t.isActive() && t.m_stepDepth == 0)
        t.checkBrowseMode();
    // The current line is taken before anything changes. m_began is false without history or while
    // inactive, and then the destructor does nothing.
    m_began = t.beginStep(name, std::move(link), t.currentPhysical());
}

Table::Step::~Step()
{
    if (m_began)
        m_table.endStep(std::uncaught_exceptions() == m_uncaught);
}

void Table::keepHistory()
{
    if (!m_history)
        m_history = new QUndoStack(this);
}

bool Table::canUndo() const
{
    // A line with typed values counts as undoable even with an empty history, because undo() gives
    // it up.
    return isActive() && ((m_state != State::Browse && m_bufferModified) || (m_history && m_history->canUndo()));
}

bool Table::canRedo() const
{
    return isActive() && m_history && m_history->canRedo();
}

void Table::undo()
{
    if (!isActive())
        return;
    if (m_state != State::Browse) {
        const bool typed = m_bufferModified;
        cancel();
        // An untouched edit or insert is dropped quietly, and the undo goes on to the history.
        if (typed)
            return;
    }
    if (m_history)
        m_history->undo();
}

void Table::redo()
{
    if (!isActive() || !m_history)
        return;
    // Redo replays in browse state, so any edit is given up first, typed or not.
    if (m_state != State::Browse)
        cancel();
    m_history->redo();
}

void Table::clearHistory()
{
    // Marks an open step broken, so endStep pushes nothing onto the history just cleared.
    if (m_open)
        m_open->broken = true;
    if (m_history)
        m_history->clear();
}

int Table::currentPhysical() const
{
    if (m_cursor < 0 || size_t(m_cursor) >= m_view.size())
        return -1;
    const int p = m_view[size_t(m_cursor)];
    // The pending insert line is not yet a row of the table, so it gives no line to return to.
    return p == m_pending ? -1 : p;
}

bool Table::beginStep(const QString &name, std::shared_ptr<StepLink> link, int currentBefore)
{
    if (!m_history || !isActive())
        return false;
    // Only the outermost step records anything; its name and link are the ones kept.
    if (m_stepDepth++ > 0)
        return true;
    auto o = std::make_unique<OpenStep>();
    o->name = name;
    o->link = std::move(link);
    // an insert's pending line is always the newest row
    o->rowsBefore = m_pending >= 0 ? size_t(m_pending) : m_rows.size();
    o->logBefore = m_log.size();
    o->generation = m_generation;
    o->syncs = m_syncs;
    o->changedBefore = m_changed;
    o->currentBefore = currentBefore;
    o->rowBefore = m_cursor;
    m_open = std::move(o);
    return true;
}

void Table::endStep(bool commit) noexcept
{
    if (--m_stepDepth > 0)
        return;
    const std::unique_ptr<OpenStep> o = std::move(m_open);
    // A generation change means rows were renumbered during the step, so its physical form is
    // void; the step is then dropped without a trace, as it is when broken or the table closed.
    if (!o || o->broken || o->generation != m_generation || !isActive())
        return;
    try {
        // A failed command: its rows and log entries go, and the changed flag and current line are
        // put back as the step found them.
        if (!commit) {
            if (m_state != State::Browse)
                cancel();
            rollBack(o->rowsBefore, o->logBefore, nullptr);
            m_changed = o->changedBefore;
            showAfterStep(o->currentBefore, o->rowBefore);
            return;
        }
        // A command that logged nothing leaves no step.
        if (m_log.size() == o->logBefore)
            return;
        m_history->push(new TableStep(*this, o->name, takeStep(*o), o->link));
    } catch (const std::exception &e) {
        // a history that no longer matches the table is worse than none
        qCWarning(lcHistory) << "step of" << objectName() << "dropped:" << e.what();
        if (m_history)
            m_history->clear();
    }
}

// Both forms of what the step changed. One pass over the table order finds
// every line's place before and after the step.
std::unique_ptr<StepData> Table::takeStep(const OpenStep &o)
{
    // The sizes kept here are what undoStep and redoStep check before taking the fast physical
    // path.
    auto d = std::make_unique<StepData>();
    d->generation = m_generation;
    d->rowsBefore = o.rowsBefore;
    d->rowsAfter = m_pending >= 0 ? size_t(m_pending) : m_rows.size();
    d->logBefore = o.logBefore;
    d->logAfter = m_log.size();
    d->changedBefore = o.changedBefore;
    d->syncsBefore = o.syncs;
    d->currentBefore = o.currentBefore;
    d->currentAfter = currentPhysical();
    d->rowBefore = o.rowBefore;
    d->rowAfter = m_cursor;

    const int oldRows = int(o.rowsBefore);
    QHash<int, int> nextImage; // old row -> its image made by this step
    QHash<int, int> hidden;    // old rows this step deleted or replaced -> place before
    // A Delete entry hides its current row; a Modify entry hides the original and makes current
    // its new image. Values of hidden stay -1 until the walk below finds their place before.
    for (size_t i = o.logBefore; i < m_log.size(); ++i) {
        const ChangeEntry &c = m_log[i];
        if (c.kind == ChangeKind::Delete && c.current < oldRows)
            hidden.insert(c.current, -1);
        else if (c.kind == ChangeKind::Modify) {
            nextImage.insert(c.original, c.current);
            if (c.original < oldRows)
                hidden.insert(c.original, -1);
        }
    }
    QHash<int, int> shownAt; // new rows shown after the step -> place after
    int before = 0;
    int after = 0;
    // One walk of the table order counts shown lines before and after the step. Example: rows
    // 0,1,2 and an edit of row 1 giving row 3, order 0,1,3,2: row 1 is hidden at place 1, row 3 is
    // shown at place 1, and they pair below as one change at 1→1.
    for (int p : seq()) {
        if (p == m_pending)
            continue;
        const bool shown = RowState::visible(m_rows[size_t(p)].state);
        const bool wasShown = p < oldRows && (shown || hidden.contains(p));
        if (p == d->currentBefore && wasShown)
            d->lineBefore = before;
        if (p == d->currentAfter && shown)
            d->lineAfter = after;
        if (wasShown && !shown)
            hidden[p] = before;
        else if (shown && p >= oldRows)
            shownAt.insert(p, after);
        before += wasShown ? 1 : 0;
        after += shown ? 1 : 0;
    }
    // a line whose last image still shows was changed, not taken away
    QHash<int, int> pairedNew;
    for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) {
        int image = it.key();
        // Follows a line edited more than once in the step, say 1→3→4, to its last image.
        while (nextImage.contains(image))
            image = nextImage.value(image);
        if (image == it.key() || !shownAt.contains(image))
            continue;
        d->changed.push_back({it.value(), shownAt.value(image), m_rows[size_t(it.key())].values,
                              m_rows[size_t(image)].values});
        pairedNew.insert(image, 0);
    }
    for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) {
        int image = it.key();
        while (nextImage.contains(image))
            image = nextImage.value(image);
        // A hidden line with no shown last image was deleted; a shown new row left unpaired was
        // added.
        if (!pairedNew.contains(image))
            d->removed.push_back({it.value(), m_rows[size_t(it.key())].values});
    }
    for (auto it = shownAt.cbegin(); it != shownAt.cend(); ++it) {
        if (!pairedNew.contains(it.key()))
            d->added.push_back({it.value(), m_rows[size_t(it.key())].values});
    }
    const auto byPlace = [](const StepData::Line &a, const StepData::Line &b) { return a.at < b.at; };
    // Sorted by place, so applyLines can merge each list in a single pass over the order.
    std::sort(d->removed.begin(), d->removed.end(), byPlace);
    std::sort(d->added.begin(), d->added.end(), byPlace);
    std::sort(d->changed.begin(), d->changed.end(),
              [](const StepData::Change &a, const StepData::Change &b) { return a.before < b.before; });
    return d;
}

// Takes the rows and log entries from `rowsBefore`/`logBefore` on back out of
// the table, kept in `keep` when given.
void Table::rollBack(size_t rowsBefore, size_t logBefore, StepData *keep)
{
    // Walking the step's entries backwards clears the Deleted and Original marks they set on rows
    // that existed before it.
    for (size_t i = m_log.size(); i-- > logBefore;) {
        const ChangeEntry &c = m_log[i];
        if (c.kind == ChangeKind::Delete && size_t(c.current) < rowsBefore)
            m_rows[size_t(c.current)].state &= quint8(~RowState::Deleted);
        else if (c.kind == ChangeKind::Modify && size_t(c.original) < rowsBefore)
            m_rows[size_t(c.original)].state &= quint8(~RowState::Original);
    }
    const std::vector<int> &order = seq();
    std::vector<int> kept;
    kept.reserve(rowsBefore);
    if (keep)
        keep->placed.clear();
    // Rows made by the step leave the order; keep records their index in the full order, so redo
    // can put each back in the same place.
    for (size_t i = 0; i < order.size(); ++i) {
        if (size_t(order[i]) < rowsBefore)
            kept.push_back(order[i]);
        else if (keep)
            keep->placed.emplace_back(int(i), order[i]);
    }
    m_seq = std::move(kept);
    if (keep) {
        // The step's rows are moved out, not copied; the table then shrinks to its earlier size.
        keep->rowsOut.assign(std::make_move_iterator(m_rows.begin() + qsizetype(rowsBefore)),
                             std::make_move_iterator(m_rows.end()));
        keep->logOut.assign(m_log.begin() + qsizetype(logBefore), m_log.end());
    }
    m_rows.resize(rowsBefore);
    m_log.resize(logBefore);
    orderChanged();
}

void Table::undoStep(StepData &d)
{
    checkActive();
    if (m_state != State::Browse)
        cancel();
    // The fast path only holds while the table is exactly as the step left it.
    if (d.generation == m_generation && m_rows.size() == d.rowsAfter && m_log.size() == d.logAfter) {
        rollBack(d.rowsBefore, d.logBefore, &d);
        // After a load or save since the step, the old changed flag no longer describes the bound
        // file, so the table counts as changed.
        m_changed = m_syncs == d.syncsBefore ? d.changedBefore : true;
        showAfterStep(d.currentBefore, d.rowBefore);
        return;
    }
    applyLines(d, true);
}

void Table::redoStep(StepData &d)
{
    checkActive();
    if (m_state != State::Browse)
        cancel();
    if (d.generation == m_generation && m_rows.size() == d.rowsBefore && m_log.size() == d.logBefore
        && d.rowsOut.size() == d.rowsAfter - d.rowsBefore) {
        for (const ChangeEntry &c : d.logOut) {
            if (c.kind == ChangeKind::Delete && size_t(c.current) < d.rowsBefore)
                m_rows[size_t(c.current)].state |= RowState::Deleted;
            else if (c.kind == ChangeKind::Modify && size_t(c.original) < d.rowsBefore)
                m_rows[size_t(c.original)].state |= RowState::Original;
        }
        m_rows.insert(m_rows.end(), std::make_move_iterator(d.rowsOut.begin()), std::make_move_iterator(d.rowsOut.end()));
        m_log.insert(m_log.end(), d.logOut.begin(), d.logOut.end());
        // Emptied so that a later redo cannot put the same rows in twice.
        d.rowsOut.clear();
        d.logOut.clear();
        const std::vector<int> &order = seq();
        std::vector<int> merged;
        merged.reserve(order.size() + d.placed.size());
        size_t k = 0;
        for (int p : order) {
            // placed is in rising order of index in the full order, so each row goes in once
            // merged reaches that index.
            while (k < d.placed.size() && size_t(d.placed[k].first) == merged.size())
                merged.push_back(d.placed[k++].second);
            merged.push_back(p);
        }
        while (k < d.placed.size())
            merged.push_back(d.placed[k++].second);
        m_seq = std::move(merged);
        d.placed.clear();
        orderChanged();
        m_changed = true;
        showAfterStep(d.currentAfter, d.rowAfter);
        return;
    }
    applyLines(d, false);
}

// The step by its lines, made with ordinary changes of the log: the table
// no longer has the step's rows (a save renumbered them).
void Table::applyLines(const StepData &d, bool undo)
{
    const std::vector<StepData::Line> &drop = undo ? d.added : d.removed;
    const std::vector<StepData::Line> &put = undo ? d.removed : d.added;
    const int cursorLine = undo ? d.lineBefore : d.lineAfter;
    const std::vector<int> order = seq();
    std::vector<int> out;
    out.reserve(order.size() + put.size() + d.changed.size());
    size_t di = 0, ci = 0, pi = 0;
    int from = 0; // place among the lines now
    int to = 0;   // place among the lines made
    int cursor = -1;
    // Adds the put lines due at the current place among the lines made; with `all` it adds
    // whatever is left at the end.
    const auto putDue = [&](bool all) {
        while (pi < put.size() && (all || put[pi].at == to)) {
            const int q = int(m_rows.size());
            m_rows.push_back({RowState::Inserted, put[pi].values});
            m_log.push_back({q, -1, ChangeKind::Insert});
            out.push_back(q);
            if (to == cursorLine)
                cursor = q;
            ++to;
            ++pi;
        }
    };
    for (int p : order) {
        // Hidden rows keep their place in the order but count as no line.
        if (!RowState::visible(m_rows[size_t(p)].state)) {
            out.push_back(p);
            continue;
        }
        putDue(false);
        const int changedAt = ci < d.changed.size() ? (undo ? d.changed[ci].after : d.changed[ci].before) : -1;
        // Drop places count the lines as they are now (from); a changed line is matched by its
        // place now, after the step for undo and before it for redo.
        if (di < drop.size() && drop[di].at == from) {
            m_rows[size_t(p)].state |= RowState::Deleted;
            m_log.push_back({p, -1, ChangeKind::Delete});
            out.push_back(p);
            ++di;
        } else if (changedAt == from) {
            // The new image keeps the Inserted bit of the row it replaces and adds Modified.
            const quint8 state = (m_rows[size_t(p)].state & RowState::Inserted) | RowState::Modified;
            m_rows[size_t(p)].state |= RowState::Original;
            const int q = int(m_rows.size());
            m_rows.push_back({state, undo ? d.changed[ci].oldValues : d.changed[ci].newValues});
            m_log.push_back({q, p, ChangeKind::Modify});
            out.push_back(p);
            out.push_back(q);
            if (to == cursorLine)
                cursor = q;
            ++to;
            ++ci;
        } else {
            out.push_back(p);
            if (to == cursorLine)
                cursor = p;
            ++to;
        }
        ++from;
    }
    putDue(true);
    m_seq = std::move(out);
    orderChanged();
    ++m_generation; // the physical form of every step is void now
    m_changed = true;
    // The cursor is found by its line place; the row number is the fallback when that line is
    // gone.
    showAfterStep(cursor, undo ? d.rowBefore : d.rowAfter);
}

void Table::showAfterStep(int physical, int fallbackRow)
{
    // Inside a batch the views hear nothing here; the batch's own reset covers the step.
    if (!m_batchDepth)
        Q_EMIT aboutToReset();
    rebuildView();
    const auto it = physical >= 0 ? std::find(m_view.begin(), m_view.end(), physical) : m_view.end();
    if (it != m_view.end())
        m_cursor = int(it - m_view.begin());
    else
        m_cursor = m_view.empty() ? -1 : std::clamp(fallbackRow, 0, recordCount() - 1);
    if (!m_batchDepth) {
        Q_EMIT reset();
        Q_EMIT stateChanged();
        Q_EMIT currentChanged();
    }
}
