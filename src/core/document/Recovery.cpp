#include "Recovery.h"

#include "core/common/Error.h"
#include "core/common/ReadFile.h"
#include "core/common/SaveFile.h"
#include "core/data/DataPacketBinary.h"
#include "core/data/Table.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

const QString LockName = u"session.lock"_s;
const QString PacketSuffix = u".packet"_s;
const QString IndexSuffix = u".json"_s;
// A recovery copy never outgrows the tables it was made from; a bigger file
// is someone else's.
constexpr qint64 MaxCopySize = qint64(1) << 30;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

std::unique_ptr<QLockFile> makeLock(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + u'/' + LockName);
    // A live program keeps its lock however old; only a dead owner frees it.
    lock->setStaleLockTime(0);
    return lock;
}

// Runs on a worker thread: the packet's values are shared with the table's,
// so nothing here may touch the table, nor the damaged-file bookkeeping of
// TableFile that the GUI thread uses.
QString writeCopy(const QString &packetPath, const QString &indexPath, const DataPacket &packet,
                  const QByteArray &index)
{
    try {
        SaveFile::save(packetPath, DataPacketBinary::write(packet));
        SaveFile::save(indexPath, index);
        return {};
    } catch (const RanvekoError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QStringList copyFiles(const QString &folder)
{
    return QDir(folder).entryList({u"*"_s + PacketSuffix, u"*"_s + IndexSuffix}, QDir::Files);
}

} // namespace

struct RecoveryStore::Entry
{
    QPointer<Table> table;
    QString key;
    QString label;
    bool dirty = false;
    QElapsedTimer since; // the first change not in a copy yet
    bool inFlight = false;
    bool hasCopy = false;
    bool failReported = false;
    QFutureWatcher<QString> watcher;
};

QString RecoveryStore::Item::packetPath() const
{
    return folder + u'/' + key + PacketSuffix;
}

QString RecoveryStore::Item::indexPath() const
{
    return folder + u'/' + key + IndexSuffix;
}

QString RecoveryStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u"/recovery"_s;
}

RecoveryStore::RecoveryStore(const QString &root, QObject *parent) : QObject(parent), m_root(QDir::cleanPath(root))
{
    if (!QDir().mkpath(m_root))
        throw RanvekoError(u"Не удалось создать папку восстановления \"%1\"."_s.arg(native(m_root)));
    // The process id tells the folder's program apart from the other running
    // copies, the time from an earlier program that had the same id; a
    // number follows when both repeat (two stores of one process).
    const QString stem = QString::number(QCoreApplication::applicationPid()) + u'-'
                         + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss-zzz"_s);
    QDir rootDir(m_root);
    for (int n = 1; n <= 100 && !m_lock; ++n) {
        const QString name = n == 1 ? stem : stem + u'-' + QString::number(n);
        if (!rootDir.mkdir(name))
            continue;
        auto lock = makeLock(rootDir.filePath(name));
        // another start may have taken the unlocked folder for a crashed one
        if (lock->tryLock(0)) {
            m_folder = rootDir.filePath(name);
            m_lock = std::move(lock);
        }
    }
    if (!m_lock)
        throw RanvekoError(u"Не удалось создать папку восстановления в \"%1\"."_s.arg(native(m_root)));
    m_timer.callOnTimeout(this, &RecoveryStore::tick);
    setDelay(DefaultDelayMs);
}

RecoveryStore::~RecoveryStore()
{
    m_timer.stop();
    for (auto &e : m_entries)
        e->watcher.waitForFinished();
    releaseClaims();
}

void RecoveryStore::setDelay(int ms)
{
    m_delay = std::max(0, ms);
    // The tick also notices a save (tables say nothing when written), so it
    // runs often; each tick only reads a few flags per table.
    m_timer.start(std::clamp(m_delay / 10, 10, 1000));
}

bool RecoveryStore::unsaved(const Table *t)
{
    return t && t->isActive()
           && (t->isChanged() || t->changeCount() > 0 || (t->state() != Table::State::Browse && t->isModified()));
}

void RecoveryStore::watch(Table &t, const QString &key, const QString &label)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_]+$"_s);
    if (!plain.match(key).hasMatch())
        throw RanvekoError(u"Недопустимое имя копии \"%1\"."_s.arg(key));
    for (const auto &e : m_entries) {
        if (e->key == key)
            throw RanvekoError(u"Копия \"%1\" уже ведётся."_s.arg(key));
    }
    auto entry = std::make_unique<Entry>();
    Entry &e = *entry;
    e.table = &t;
    e.key = key;
    e.label = label;
    connect(&e.watcher, &QFutureWatcherBase::finished, this, [this, &e] { writeDone(e); });
    const auto mark = [this, &e] { changed(e); };
    connect(&t, &Table::rowChanged, this, mark);
    connect(&t, &Table::rowInserted, this, mark);
    connect(&t, &Table::rowRemoved, this, mark);
    connect(&t, &Table::reset, this, mark);
    m_entries.push_back(std::move(entry));
    changed(e);
}

void RecoveryStore::changed(Entry &e)
{
    if (e.dirty)
        return;
    e.dirty = true;
    e.since.start();
}

void RecoveryStore::tick()
{
    if (m_finished)
        return;
    for (auto &p : m_entries) {
        Entry &e = *p;
        if (e.inFlight)
            continue;
        if (!unsaved(e.table)) {
            // saved, cancelled or closed (written back): the copy has served
            e.dirty = false;
            if (e.hasCopy)
                removeCopy(e);
            continue;
        }
        // changes that came without a signal (a table restored or changed before it was watched)
        if (!e.hasCopy && !e.dirty)
            changed(e);
        if (e.dirty && e.since.elapsed() + m_timer.interval() >= m_delay)
            startWrite(e);
    }
}

void RecoveryStore::startWrite(Entry &e)
{
    Table &t = *e.table;
    // taken here, on the GUI thread: a copy of shared values, cheap at any size
    // a line still being edited counts: Enter alone does not post it
    DataPacket packet = t.packetWithEdit();
    QJsonObject index{{u"label"_s, e.label},
                      {u"original"_s, t.fileName()},
                      {u"time"_s, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                      {u"changes"_s, int(packet.changeLog.size())}};
    const QString stem = m_folder + u'/' + e.key;
    e.dirty = false;
    e.inFlight = true;
    e.watcher.setFuture(QtConcurrent::run(writeCopy, stem + PacketSuffix, stem + IndexSuffix, std::move(packet),
                                          QJsonDocument(index).toJson(QJsonDocument::Indented)));
}

void RecoveryStore::writeDone(Entry &e)
{
    // handled by wait() already, or the signal of a write before the one now running
    if (!e.inFlight || !e.watcher.isFinished())
        return;
    e.inFlight = false;
    const QString error = e.watcher.result();
    if (error.isEmpty()) {
        e.hasCopy = true;
        e.failReported = false;
        Q_EMIT written(e.key);
        return;
    }
    // tried again at the next tick; said once, not at every attempt
    changed(e);
    if (!e.failReported) {
        e.failReported = true;
        Q_EMIT writeFailed(u"Копия для восстановления (%1) не записана: %2"_s.arg(e.label, error));
    }
}

void RecoveryStore::wait(Entry &e)
{
    if (!e.inFlight)
        return;
    e.watcher.waitForFinished();
    writeDone(e);
}

void RecoveryStore::flush()
{
    for (auto &p : m_entries) {
        Entry &e = *p;
        wait(e);
        if (unsaved(e.table)) {
            startWrite(e);
            wait(e);
        }
    }
}

void RecoveryStore::removeCopy(Entry &e)
{
    const QString stem = m_folder + u'/' + e.key;
    // the index first: a packet without its index is never offered
    QFile::remove(stem + IndexSuffix);
    QFile::remove(stem + PacketSuffix);
    e.hasCopy = false;
}

void RecoveryStore::finish()
{
    if (m_finished)
        return;
    m_timer.stop();
    bool kept = false;
    for (auto &p : m_entries) {
        Entry &e = *p;
        wait(e);
        // A bound table still changed is one whose write-back failed. An
        // unbound one has no write-back: the program drops its changes at
        // the end, and so does its copy.
        if (unsaved(e.table) && !e.table->fileName().isEmpty()) {
            startWrite(e);
            wait(e);
            kept = kept || e.hasCopy;
        } else if (e.hasCopy) {
            removeCopy(e);
        }
    }
    m_finished = true;
    releaseClaims();
    m_lock->unlock();
    if (!kept && copyFiles(m_folder).isEmpty())
        QDir(m_folder).removeRecursively();
}

RecoveryStore::Found RecoveryStore::crashed()
{
    Found found;
    QDir rootDir(m_root);
    const QStringList sessions = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : sessions) {
        const QString folder = rootDir.filePath(name);
        if (folder == m_folder)
            continue;
        if (!m_claimed.count(folder)) {
            auto lock = makeLock(folder);
            if (!lock->tryLock(0))
                continue; // its program runs, or another start is offering it
            m_claimed[folder] = std::move(lock);
        }
        for (const QString &file : QDir(folder).entryList({u"*"_s + IndexSuffix}, QDir::Files, QDir::Name)) {
            Item item;
            item.folder = folder;
            item.key = file.chopped(IndexSuffix.size());
            try {
                const QJsonDocument doc = QJsonDocument::fromJson(ReadFile::read(item.indexPath(), 1 << 20));
                const QJsonObject o = doc.object();
                item.label = o.value(u"label"_s).toString();
                item.original = o.value(u"original"_s).toString();
                item.time = QDateTime::fromString(o.value(u"time"_s).toString(), Qt::ISODateWithMs);
                item.changes = o.value(u"changes"_s).toInt(-1);
                if (!doc.isObject() || item.label.isEmpty() || !item.time.isValid() || item.changes < 0) {
                    found.damaged << u"Файл восстановления \"%1\" повреждён и оставлен как есть."_s.arg(
                        native(item.indexPath()));
                    continue;
                }
            } catch (const RanvekoError &e) {
                found.damaged << u"Файл восстановления \"%1\" не прочитан: %2"_s.arg(native(item.indexPath()),
                                                                                    e.message());
                continue;
            }
            try {
                item.packet = std::make_shared<const DataPacket>(
                    DataPacketBinary::read(ReadFile::read(item.packetPath(), MaxCopySize)));
            } catch (const RanvekoError &e) {
                found.damaged << u"Файл восстановления \"%1\" (%2) повреждён и оставлен как есть: %3"_s.arg(
                    native(item.packetPath()), item.label, e.message());
                continue;
            }
            found.items << item;
        }
    }
    std::stable_sort(found.items.begin(), found.items.end(),
                     [](const Item &a, const Item &b) { return a.time < b.time; });
    return found;
}

void RecoveryStore::discard(const Item &item)
{
    QFile::remove(item.indexPath());
    QFile::remove(item.packetPath());
}

void RecoveryStore::releaseClaims()
{
    for (auto &[folder, lock] : m_claimed) {
        // a session with nothing left to offer goes; one with copies kept
        // (skipped or damaged) stays for the next start
        const bool empty = copyFiles(folder).isEmpty();
        lock->unlock();
        if (empty)
            QDir(folder).removeRecursively();
    }
    m_claimed.clear();
}

namespace {

void load(Table &t, DataPacket pk)
{
    t.loadPacket(std::move(pk));
    if (!t.isActive())
        t.open();
}

} // namespace

void RecoveryStore::restore(Table &t, const DataPacket &packet, const QString &original)
{
    if (t.isActive())
        t.checkBrowseMode();
    const QString before = t.fileName();
    try {
        // unbound while opened, so that open() does not read the file instead
        t.setFileName(QString());
        load(t, packet);
    } catch (...) {
        // a packet the table refuses leaves it as it was
        t.setFileName(before);
        throw;
    }
    // the copy differs from the file it came from: it is written back as any change is
    t.markChanged();
    if (!original.isEmpty())
        t.setFileName(original);
}
