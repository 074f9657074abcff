#pragma once

#include "core/data/DataPacket.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

class QLockFile;
class Table;

// Copies of the tables' unsaved changes, so that a killed program (or a power
// cut) loses at most the last few seconds of work. Each running copy of the
// program writes into a folder of its own under the recovery folder, locked
// for as long as it runs; a folder whose lock has no live owner was left by a
// program that did not end normally, and what it holds is offered back.
//
// A copy is two files per table: "<key>.packet" (the table with its change
// log, in the binary form) and "<key>.json" (original file, label, time,
// number of changes), the packet always written before its index.
class RecoveryStore : public QObject
{
    Q_OBJECT

public:
    // The most a change waits before its copy is written.
    static constexpr int DefaultDelayMs = 30'000;

    struct Item
    {
        QString folder; // the session folder that holds it
        QString key;
        QString label;
        QString original; // the table's file when the copy was made; empty when unbound
        QDateTime time;
        int changes = 0;
        std::shared_ptr<const DataPacket> packet;

        QString packetPath() const;
        QString indexPath() const;
    };
    struct Found
    {
        QList<Item> items;     // oldest first
        QStringList damaged;   // one message per copy that cannot be read, naming its file
    };

    // "recovery" under the user's application data folder.
    static QString defaultRoot();

    // Creates this run's session folder under `root` and locks it. Throws
    // RanvekoError when no folder can be made there.
    explicit RecoveryStore(const QString &root, QObject *parent = nullptr);
    // Waits for a write in flight; what was written stays for the next start,
    // as after a crash, unless finish() ran.
    ~RecoveryStore() override;

    QString root() const { return m_root; }
    QString sessionFolder() const { return m_folder; }
    void setDelay(int ms);
    int delay() const { return m_delay; }

    // Keeps copies of `t` under `key` (letters, digits, '_'; unique in this
    // store) while it has unsaved changes; the copy is removed once it has none.
    void watch(Table &t, const QString &key, const QString &label);
    // Writes every watched table with unsaved changes now and waits for it.
    void flush();
    // The normal end, after the tables were written back: a bound table
    // still unsaved (its write-back failed) is written and kept for the next
    // start; everything else goes, the session folder with it when nothing
    // is kept.
    void finish();

    // The copies left by sessions whose program is gone. The sessions read
    // are held by this store until finish(), so that another copy of the
    // program starting meanwhile does not offer them a second time.
    Found crashed();
    // Drops a copy offered by crashed() (restored, or refused by the user).
    void discard(const Item &item);

    // Replaces the content of `t` by the packet and leaves it changed, so
    // that it is written back wherever the table is normally written; the
    // packet's change log is kept. Binds `t` to `original` when not empty.
    static void restore(Table &t, const DataPacket &packet, const QString &original);

Q_SIGNALS:
    void written(const QString &key);
    // A copy could not be written; said once until a write succeeds again.
    void writeFailed(const QString &message);

private:
    struct Entry;

    void changed(Entry &e);
    void tick();
    void startWrite(Entry &e);
    void writeDone(Entry &e);
    void wait(Entry &e);
    void removeCopy(Entry &e);
    void releaseClaims();
    static bool unsaved(const Table *t);

    QString m_root;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    int m_delay = DefaultDelayMs;
    QTimer m_timer;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<QString, std::unique_ptr<QLockFile>> m_claimed; // crashed sessions being offered
    bool m_finished = false;
};
