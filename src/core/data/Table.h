#pragma once

#include "DataPacket.h"
#include "FilterExpression.h"

#include <QObject>
#include <memory>
#include <optional>

class QUndoStack;
class StepLink;
struct StepData;

// An in-memory table with the semantics of the client-dataset library: typed
// fields, a cursor over the shown lines, browse/edit/insert states, a change
// log, one sort field, a filter expression and a bound file written back
// when the table is closed.
class Table : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Table(const QString &objectName, QObject *parent = nullptr);
    ~Table() override;

    // Structure; only while the table is closed.
    void setFields(FieldList fields);
    const FieldList &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(QStringView name) const; // -1 when missing; case ignored
    int field(QStringView name) const;      // throws "Field '%s' not found"

    // Bound file and life cycle.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);
    static FileForm formForName(const QString &fileName);
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void open();
    void close();
    void createDataSet(); // empty table with the current fields, opened

    // Shown lines and the cursor.
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cursor + 1; } // 0 when there is no line
    int currentRow() const { return m_cursor; } // -1 when there is no line
    void first();
    void last();
    void next();
    void prior();
    void setRecNo(int recNo);
    bool eof() const { return m_cursor < 0 || m_cursor == recordCount() - 1; }

    // Values of the current line (the edit buffer while editing).
    QVariant value(int field) const;
    QVariant value(QStringView name) const { return value(this->field(name)); }
    QString text(QStringView name) const { return value(name).toString(); }
    // Value of any shown line, for views.
    QVariant valueAt(int row, int field) const;
    void setValue(int field, const QVariant &value);
    void setValue(QStringView name, const QVariant &value) { setValue(this->field(name), value); }

    // Editing.
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove(); // delete the current line
    void checkBrowseMode(); // post a started edit, drop an untouched insert
    // What any view of this table is still typing reaches the line, which is
    // then posted: every window's text counts before a command, whichever
    // window runs it.
    void postEdits();
    bool isModified() const { return m_bufferModified; }
    // Sets `field` of every shown line to values[row] as one batch named
    // `stepName`. Each value goes to the line shown at that row when the
    // call starts, even when the sort or the filter depends on the field;
    // the lines take their new places at the end.
    void setShownValues(int field, const QList<QVariant> &values, const QString &stepName);

    // The changes of one command, whatever their number, are one step of the
    // table's history under `name`. Steps of several tables made with one
    // link are undone and redone together. A command that fails leaves the
    // table as the step found it and no step behind.
    class Step
    {
    public:
        explicit Step(Table &t, const QString &name, std::shared_ptr<StepLink> link = {});
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        Table &m_table;
        bool m_began;
        int m_uncaught;
    };
    static std::shared_ptr<StepLink> newLink();

    // Groups the changes of one command: while the outermost batch lasts the
    // views hear nothing, then once of the whole, as a reset, so a batch
    // of any size costs them one update. A batch is one step.
    class Batch
    {
    public:
        explicit Batch(Table &t, const QString &name = {}, std::shared_ptr<StepLink> link = {});
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Table &m_table;
        Step m_step;
    };

    // Undo history, kept by the tables a user edits. Loading or closing the
    // table starts it anew; saving keeps it.
    void keepHistory();
    QUndoStack *history() const { return m_history; }
    bool canUndo() const;
    bool canRedo() const;
    // A line still being edited is given up first; that alone is the undo.
    void undo();
    void redo();
    void clearHistory();

    // Change log.
    int changeCount() const { return int(m_log.size()); }
    bool isChanged() const { return m_changed; }
    // Loaded content whose change log holds what the bound file lacks (a
    // recovered copy): written back as a change would be, and giving the
    // changes up leaves the file as it is.
    void markChanged()
    {
        m_changed = true;
        m_logEmptyAtSync = true;
        m_mergedSinceSync = false;
    }
    void mergeChangeLog();
    void cancelUpdates();

    // One sort field (empty for the order of insertion) and a filter.
    QString sortField() const { return m_sortField; }
    void setSortField(const QString &fieldName);
    QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool filtered);

    // Content as a data packet, with or without the change log.
    DataPacket packet(bool withLog) const;
    // With the log, and a line still being edited counted as posted: what a
    // copy kept against a crash holds.
    DataPacket packetWithEdit() const;
    void loadPacket(DataPacket packet);
    void loadFromFile(const QString &path);
    void saveToFile(const QString &path, FileForm form, bool withLog);
    // Write the lines alone, then merge the log: a failed write leaves the
    // pending changes where they were.
    void saveMerged(const QString &path);

Q_SIGNALS:
    void aboutToReset();
    void reset();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    // The current line moved, a line was inserted, appended or deleted, or a
    // table with lines was opened.
    void currentChanged();
    void stateChanged();
    void activeChanged(bool active);
    // Views with an open cell editor hand its text to the line now.
    void editorsCommitRequested();

private:
    struct ViewSort;
    struct OpenStep;
    friend class TableStep;

    bool beginStep(const QString &name, std::shared_ptr<StepLink> link, int curBefore);
    void endStep(bool commit) noexcept;
    std::unique_ptr<StepData> takeStep(const OpenStep &open);
    void rollBack(size_t rowsBefore, size_t logBefore, StepData *keep);
    void undoStep(StepData &d);
    void redoStep(StepData &d);
    void applyLines(const StepData &d, bool undo);
    void showAfterStep(int physical, int fallbackRow);
    int currentPhysical() const;

    void checkActive() const;
    void checkNotEmpty() const;
    QVariant convert(int field, const QVariant &value) const;
    void rebuildView();
    void resetView(int keepPhysical);
    void setCursor(int row, bool notify = true);
    bool passesFilter(int physical) const;
    int sortedPosition(int physical, int skipRow) const;
    int compareRows(int a, int b) const;
    qsizetype seqIndexOf(int physical) const;
    const std::vector<int> &seq() const; // settled table order
    int rankOf(int physical) const;
    void orderChanged(); // after m_seq or m_rows were replaced
    void placePosted(int physical);
    void startInsert(int viewPos, qsizetype seqPos);
    void setState(State s);
    void clearData();

    FieldList m_fields;
    QString m_fileName;
    State m_state = State::Inactive;
    bool m_hasData = false; // a packet in memory that open() can show

    std::vector<PacketRow> m_rows; // physical rows, record order
    // Table order over all physical rows. A posted edit's new image belongs
    // right after the old one; it waits in m_follower until the order is
    // read, so that editing every line of a large table stays linear.
    mutable std::vector<int> m_seq;
    mutable std::vector<int> m_follower; // per physical row: its new image, or -1
    mutable bool m_followersPending = false;
    mutable std::vector<int> m_rank; // per physical row: its place in table order
    mutable bool m_rankValid = false;
    std::vector<int> m_view;       // shown rows, in shown order
    std::vector<ChangeEntry> m_log;
    int m_cursor = -1;
    int m_batchDepth = 0;
    bool m_changed = false;
    bool m_logEmptyAtSync = true; // the file holds no pending changes
    bool m_mergedSinceSync = false;

    QList<QVariant> m_buffer;
    bool m_bufferModified = false;
    int m_pending = -1; // physical row of an insert not yet posted

    QString m_sortField;
    int m_sortIndex = -1;
    QString m_filterText;
    bool m_filtered = false;
    std::optional<FilterExpression> m_filter;

    QUndoStack *m_history = nullptr;
    std::unique_ptr<OpenStep> m_open;
    int m_stepDepth = 0;
    int m_currentBeforeInsert = -1; // physical row current when an insert began
    quint64 m_generation = 0; // bumped when physical rows are renumbered
    quint64 m_syncs = 0;      // loads and saves of the bound file
};
