/*
 * Qt Test cases for RecoveryStore: a store watches tables and writes a copy of their unsaved
 * changes, as a .packet file and a .json index, into its own session folder under a shared root,
 * emitting written with the table name once it has done so. A later store's crashed() lists the
 * items left by sessions that ended without finish, along with messages for damaged copies, and
 * the static restore applies an item's packet to a table, binding it to the original file. Saving,
 * dropping changes, a successful write-back, finish and discard remove copies; a failed
 * write-back, a crash or a kill leaves them for the next start. The last case restores a document
 * through VedazDocument.
 */
#include "core/common/Error.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/document/Recovery.h"
#include "core/document/VedazDocument.h"
#include "TempFolders.h"
#include "TestTables.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A category list bound to `path` and written there: nothing unsaved.
std::unique_ptr<Table> savedList(const QString &path, const QStringList &names)
{
    // makeTable comes from TestTables; the names are appended and posted before the table is
    // bound.
    auto t = makeTable(u"CDKat"_s, Schemas::kat());
    for (const QString &n : names) {
        t->append();
        t->setValue(u"NameKat", n);
        t->post();
    }
    // Bound to the path before the save, so a later close or save targets that file.
    t->setFileName(path);
    t->saveMerged(path);
    return t;
}

// Appends and posts one line, which is one change for the watching store.
void addLine(Table &t, const QString &name)
{
    t.append();
    t.setValue(u"NameKat", name);
    t.post();
}

// Waits until the store has written `count` copies in all.
bool waitWritten(QSignalSpy &spy, int count)
{
    // Waits again as long as signals keep arriving; a single 5000 ms wait that sees no new signal
    // returns false.
    while (spy.count() < count) {
        if (!spy.wait(5000))
            return false;
    }
    return true;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstRecovery : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for all the cases; init clears the recovery root and the original file
    // between them.
    QTemporaryDir m_dir;
    QString root() const { return m_dir.filePath(u"recovery"_s); }
    QString original() const { return m_dir.filePath(u"Kategorii.xml"_s); }

    // The sessions left in the recovery folder, this store's excepted.
    QStringList sessionsBeside(const RecoveryStore &store) const
    {
        // Lists every session folder under the root and takes out the store's own, matched by the
        // folder's last path component.
        QStringList out = QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        out.removeAll(QFileInfo(store.sessionFolder()).fileName());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // whatever a store does by default stays out of the user's folders
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // Removes sessions left by earlier cases, so each crashed() sees only what the current
        // case produced.
        QDir(root()).removeRecursively();
        QFile::remove(original());
    }

    // edit picks the changes made before the crash, lines is the restored column, and changes is
    // the change count the copy reports.
    void copyOffersTheChanges_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("changes");
        QTest::newRow("added") << u"add"_s << QStringList{u"Краны"_s, u"Насосы"_s, u"Фильтры"_s} << 1;
        QTest::newRow("edited") << u"edit"_s << QStringList{u"Задвижки"_s, u"Насосы"_s} << 1;
        QTest::newRow("deleted") << u"delete"_s << QStringList{u"Насосы"_s} << 1;
        QTest::newRow("several") << u"all"_s << QStringList{u"Задвижки"_s, u"Фильтры"_s} << 3;
        // An inserted line renamed twice, "Затворы" to "Клапаны" to "Вентили": one insert and two
        // posted edits count as three changes.
        QTest::newRow("inserted between, edited twice") << u"twice"_s
                                                        << QStringList{u"Краны"_s, u"Вентили"_s, u"Насосы"_s} << 3;
        // Enter alone leaves the line in edit: the copy holds it all the same
        QTest::newRow("edited, line not left") << u"typed"_s << QStringList{u"Задвижки"_s, u"Насосы"_s} << 1;
        QTest::newRow("inserted, line not left") << u"typed new"_s
                                                 << QStringList{u"Краны"_s, u"Вентили"_s, u"Насосы"_s} << 1;
    }
    // What a program that ended without finishing left is listed by the next
    // store and restored as it was, changed and bound to its file.
    void copyOffersTheChanges()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, lines);
        QFETCH(int, changes);
        const QStringList before{u"Краны"_s, u"Насосы"_s};
        // The lower bound for the copy's time, one second before any change is made.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        {
            RecoveryStore crashed(root());
            // No delay: the copy is written as soon as the event loop runs.
            crashed.setDelay(0);
            auto t = savedList(original(), before);
            // Watching starts after the saved lines are in the file, so only the later edits
            // count; "CDKat" names the copy and the written signal, "Категории" is the label
            // offered to the user.
            crashed.watch(*t, u"CDKat"_s, u"Категории"_s);
            QSignalSpy written(&crashed, &RecoveryStore::written);
            if (edit == u"add")
                addLine(*t, u"Фильтры"_s);
            if (edit == u"edit" || edit == u"all") {
                t->first();
                t->edit();
                t->setValue(u"NameKat", u"Задвижки"_s);
                t->post();
            }
            if (edit == u"delete") {
                t->first();
                t->remove();
            }
            if (edit == u"twice") {
                t->setRecNo(2);
                t->insert();
                t->setValue(u"NameKat", u"Затворы"_s);
                t->post();
                for (const QString &name : {u"Клапаны"_s, u"Вентили"_s}) {
                    t->setRecNo(2);
                    t->edit();
                    t->setValue(u"NameKat", name);
                    t->post();
                }
            }
            if (edit == u"typed") {
                t->first();
                t->edit();
                t->setValue(u"NameKat", u"Задвижки"_s);
            }
            if (edit == u"typed new") {
                t->setRecNo(2);
                t->insert();
                t->setValue(u"NameKat", u"Вентили"_s);
            }
            if (edit == u"all") {
                addLine(*t, u"Фильтры"_s);
                t->setRecNo(2);
                t->remove();
            }
            // The signal carries the name the table was watched under.
            QVERIFY(waitWritten(written, 1));
            QCOMPARE(written.first().first().toString(), u"CDKat"_s);
            // the table is dropped without being written back, as by a crash
            t->setFileName(QString());
        }
        // The store above was destroyed without finish, so its session counts as crashed for a new
        // store on the same root.
        RecoveryStore next(root());
        const RecoveryStore::Found found = next.crashed();
        QCOMPARE(found.damaged, QStringList());
        QCOMPARE(found.items.size(), 1);
        const RecoveryStore::Item &item = found.items.first();
        QCOMPARE(item.label, u"Категории"_s);
        QCOMPARE(item.original, original());
        QCOMPARE(item.changes, changes);
        QVERIFY(item.time >= start && item.time <= QDateTime::currentDateTime());

        {
            // the changes given up ("Нет" at the end), the file stays as it is
            QFile file(original());
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = file.readAll();
            // a rewrite of the same bytes shows in the time
            const QDateTime stamp(QDate(2020, 1, 2), QTime(3, 4, 5));
            QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
            file.close();
            auto dropped = makeTable(u"CDKat"_s, Schemas::kat());
            // Restoring and then dropping the changes must leave the original file untouched in
            // both bytes and time.
            RecoveryStore::restore(*dropped, *item.packet, item.original);
            dropped->cancelUpdates();
            QCOMPARE(column(*dropped, u"NameKat"), before);
            dropped->close();
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            QCOMPARE(file.fileTime(QFileDevice::FileModificationTime), stamp);
        }
        auto restored = makeTable(u"CDKat"_s, Schemas::kat());
        // The restored table shows the crashed lines, is bound to the original file and carries
        // the same number of pending changes.
        RecoveryStore::restore(*restored, *item.packet, item.original);
        QCOMPARE(column(*restored, u"NameKat"), lines);
        QCOMPARE(restored->fileName(), original());
        QVERIFY(restored->isChanged());
        QCOMPARE(restored->changeCount(), changes);
        // closed, it is written back to its file like any changed table
        restored->close();
        // The fresh table is closed before it is bound to the file and opened on it.
        auto reread = makeTable(u"CDKat"_s, Schemas::kat());
        reread->close();
        reread->setFileName(original());
        reread->open();
        QCOMPARE(column(*reread, u"NameKat"), lines);
        // dropping the changes gives back what the file held before them
        reread->cancelUpdates();
        QCOMPARE(column(*reread, u"NameKat"), before);
    }

    // Changes made one after another wait for the delay and reach the
    // folder together, in one copy, soon after it.
    void changesWaitForTheDelay()
    {
        RecoveryStore store(root());
        // A delay of 1500 ms: changes made within it are gathered into one copy.
        store.setDelay(1500);
        auto t = makeTable(u"CDKat"_s, Schemas::kat());
        store.watch(*t, u"CDKat"_s, u"Категории"_s);
        QSignalSpy written(&store, &RecoveryStore::written);
        QElapsedTimer clock;
        clock.start();
        for (const QString &n : {u"Краны"_s, u"Насосы"_s, u"Фильтры"_s})
            addLine(*t, n);
        // Well inside the delay no index file has been written yet.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(store.sessionFolder() + u"/CDKat.json"_s));
        QVERIFY(waitWritten(written, 1));
        // The first copy arrives no earlier than 1000 ms and within a loose upper margin past the
        // delay.
        QVERIFY2(clock.elapsed() >= 1000 && clock.elapsed() < 1500 + 3000, qPrintable(QString::number(clock.elapsed())));
        // A further wait shows no second copy follows the first.
        QTest::qWait(300);
        QCOMPARE(written.count(), 1);
        const QByteArray index = bytesOf(store.sessionFolder() + u"/CDKat.json"_s);
        // The one index counts all three added lines.
        QVERIFY2(index.contains("\"changes\": 3"), index.constData());
    }

    void restoreKeepsTheTablesOrder_data()
    {
        // sort and filter set the target table's view, shown is the visible column after restore,
        // and withLog selects whether the packet carries its change log.
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("withLog");
        const QStringList all{u"Фильтры"_s, u"Краны"_s, u"Насосы"_s};
        QTest::newRow("plain") << QString() << QString() << all << true;
        QTest::newRow("sorted") << u"NameKat"_s << QString() << QStringList{u"Краны"_s, u"Насосы"_s, u"Фильтры"_s}
                                << true;
        QTest::newRow("filtered") << QString() << u"NameKat <> 'Краны'"_s << QStringList{u"Фильтры"_s, u"Насосы"_s}
                                  << true;
        QTest::newRow("without a log") << QString() << QString() << all << false;
        QTest::newRow("sorted, without a log") << u"NameKat"_s << QString()
                                               << QStringList{u"Краны"_s, u"Насосы"_s, u"Фильтры"_s} << false;
    }
    // A sorted or filtered table gets every restored line and keeps its view.
    void restoreKeepsTheTablesOrder()
    {
        QFETCH(QString, sort);
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QFETCH(bool, withLog);
        // The source adds lines in an unsorted order, so sorting and filtering visibly change what
        // is shown.
        auto source = makeTable(u"CDKat"_s, Schemas::kat());
        for (const QString &n : {u"Фильтры"_s, u"Краны"_s, u"Насосы"_s})
            addLine(*source, n);
        auto t = makeTable(u"CDKat"_s, Schemas::kat());
        // The target already has a line of its own; after the restore only the source's three
        // lines remain.
        addLine(*t, u"Старое"_s);
        t->setSortField(sort);
        t->setFilterText(filter);
        t->setFiltered(!filter.isEmpty());
        // An empty original leaves the restored table unbound.
        RecoveryStore::restore(*t, source->packet(withLog), QString());
        QCOMPARE(column(*t, u"NameKat"), shown);
        // The change count is only compared when the packet carries the log.
        if (withLog)
            QCOMPARE(t->changeCount(), 3);
        QCOMPARE(t->sortField(), sort);
        QCOMPARE(t->isFiltered(), !filter.isEmpty());
        QVERIFY(t->isChanged());
        QVERIFY(t->fileName().isEmpty());
        // With sort and filter removed the lines appear in the source's order.
        t->setFiltered(false);
        t->setSortField(QString());
        QCOMPARE(column(*t, u"NameKat"), (QStringList{u"Фильтры"_s, u"Краны"_s, u"Насосы"_s}));
    }

    // A copy the table refuses leaves the table as it was, bound to its file.
    void restoreRefusesAForeignCopy()
    {
        // A hand-made packet with the category fields and one row; restore rejects it with a
        // RanvekoError.
        DataPacket foreign;
        foreign.fields = Schemas::kat();
        foreign.rows.push_back({0, {}});
        auto t = savedList(original(), {u"Краны"_s});
        bool refused = false;
        try {
            RecoveryStore::restore(*t, foreign, QString());
        } catch (const RanvekoError &) {
            refused = true;
        }
        QVERIFY(refused);
        // After the refusal the table keeps its file binding, its line and its unchanged state.
        QCOMPARE(t->fileName(), original());
        QCOMPARE(column(*t, u"NameKat"), QStringList{u"Краны"_s});
        QVERIFY(!t->isChanged());
    }

    void copyGoesWhenNotNeeded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << u"save"_s;
        QTest::newRow("changes dropped") << u"cancel"_s;
        QTest::newRow("written back") << u"close"_s;
        QTest::newRow("clean exit") << u"finish"_s;
    }
    // A save, dropped changes, the write-back and the normal end remove the
    // copy: the next start offers nothing.
    void copyGoesWhenNotNeeded()
    {
        QFETCH(QString, how);
        QString folder;
        {
            RecoveryStore store(root());
            store.setDelay(0);
            // Taken now, because the folder is checked again after the store is destroyed.
            folder = store.sessionFolder();
            auto t = savedList(original(), {u"Краны"_s});
            store.watch(*t, u"CDKat"_s, u"Категории"_s);
            QSignalSpy written(&store, &RecoveryStore::written);
            addLine(*t, u"Насосы"_s);
            QVERIFY(waitWritten(written, 1));
            // Each watched table leaves two files in the session folder: the packet and its index.
            QVERIFY(QFileInfo::exists(folder + u"/CDKat.packet"_s));
            QVERIFY(QFileInfo::exists(folder + u"/CDKat.json"_s));
            if (how == u"save")
                t->saveMerged(original());
            else if (how == u"cancel")
                t->cancelUpdates();
            else if (how == u"close")
                t->close();
            else {
                // the tables are written back first, then the store ends
                t->close();
                store.finish();
            }
            // QTRY retries while the events run that remove the copy.
            QTRY_VERIFY(!QFileInfo::exists(folder + u"/CDKat.json"_s));
            QVERIFY(!QFileInfo::exists(folder + u"/CDKat.packet"_s));
            // finish removes the session folder as a whole.
            if (how == u"finish")
                QVERIFY(!QFileInfo::exists(folder));
        }
        RecoveryStore next(root());
        const RecoveryStore::Found found = next.crashed();
        QCOMPARE(found.items.size(), 0);
        QCOMPARE(found.damaged, QStringList());
        // The new store's own session goes on finish, so the root holds no session folders at all.
        next.finish();
        QCOMPARE(QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void unsavedAtTheEnd_data()
    {
        // bound says whether the table is bound to a file whose write-back fails; kept is how many
        // copies the next start finds.
        QTest::addColumn<bool>("bound");
        QTest::addColumn<int>("kept");
        QTest::newRow("write-back failed") << true << 1;
        QTest::newRow("unbound, dropped by the program") << false << 0;
    }
    // At the normal end a table whose write-back failed is kept for the next
    // start; an unbound one has nothing to write back and its copy goes.
    void unsavedAtTheEnd()
    {
        QFETCH(bool, bound);
        QFETCH(int, kept);
        // A path inside a folder that does not exist, so writing the table there fails.
        const QString unwritable = m_dir.filePath(u"missing/Kategorii.xml"_s);
        {
            RecoveryStore store(root());
            auto t = makeTable(u"CDKat"_s, Schemas::kat());
            store.watch(*t, u"CDKat"_s, u"Категории"_s);
            addLine(*t, u"Насосы"_s);
            if (bound) {
                t->setFileName(unwritable);
                bool failed = false;
                try {
                    t->close();
                } catch (const RanvekoError &) {
                    failed = true;
                }
                QVERIFY(failed);
            }
            // long before the delay is over
            store.finish();
            // Unbound, so destroying the table does not try the failing write-back again.
            t->setFileName(QString());
        }
        RecoveryStore next(root());
        const RecoveryStore::Found found = next.crashed();
        QCOMPARE(found.items.size(), kept);
        if (kept) {
            // The kept copy carries the one added line and the file the table was bound to.
            QCOMPARE(found.items.first().changes, 1);
            QCOMPARE(found.items.first().original, unwritable);
        }
    }

    void answeredCopiesGo_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("restored or refused") << true;
        QTest::newRow("left for later") << false;
    }
    // An answered copy goes with its session; one left unanswered is offered
    // again at the next start.
    void answeredCopiesGo()
    {
        QFETCH(bool, refused);
        {
            RecoveryStore crashed(root());
            auto t = makeTable(u"CDKat"_s, Schemas::kat());
            crashed.watch(*t, u"CDKat"_s, u"Категории"_s);
            addLine(*t, u"Насосы"_s);
            // Writes the copy at once, without waiting for the delay.
            crashed.flush();
        }
        {
            RecoveryStore next(root());
            const RecoveryStore::Found found = next.crashed();
            QCOMPARE(found.items.size(), 1);
            // Only a discarded item is treated as answered; one not discarded stays for the third
            // store.
            if (refused)
                next.discard(found.items.first());
            next.finish();
        }
        RecoveryStore third(root());
        QCOMPARE(third.crashed().items.size(), refused ? 0 : 1);
        // The crashed session folder is gone once its item was discarded and stays otherwise.
        QCOMPARE(sessionsBeside(third).size(), refused ? 0 : 1);
    }

    void damagedCopyIsReportedAndKept_data()
    {
        // file names which of the copy's two files gets overwritten, and bytes what it is
        // overwritten with.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("packet garbage") << u"CDKat.packet"_s << QByteArray("not a packet");
        QTest::newRow("packet empty") << u"CDKat.packet"_s << QByteArray();
        QTest::newRow("index garbage") << u"CDKat.json"_s << QByteArray("{\"label\": ");
        QTest::newRow("index without count") << u"CDKat.json"_s
                                             << QByteArray(R"({"label": "Категории", "time": "2024-01-01T10:00:00"})");
        QTest::newRow("index a list") << u"CDKat.json"_s << QByteArray("[1, 2]");
    }
    // A damaged copy is named in a message, offered as nothing and kept as
    // it is, start after start; the other copies of its session still come.
    void damagedCopyIsReportedAndKept()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QString path;
        {
            // Two tables watched in one session, so the undamaged one can still be offered.
            RecoveryStore crashed(root());
            auto kat = makeTable(u"CDKat"_s, Schemas::kat());
            auto base = makeTable(u"CDSBase"_s, Schemas::base());
            crashed.watch(*kat, u"CDKat"_s, u"Категории"_s);
            crashed.watch(*base, u"CDSBase"_s, u"База"_s);
            addLine(*kat, u"Насосы"_s);
            base->append();
            base->setValue(u"Name", u"Кран"_s);
            base->post();
            crashed.flush();
            path = crashed.sessionFolder() + u'/' + file;
        }
        // Overwrites the chosen file of the category copy after the session has ended.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        // Two starts in a row: the damaged copy is reported both times, while the undamaged "База"
        // is offered on the first start, discarded, and absent on the second.
        for (int start = 0; start < 2; ++start) {
            RecoveryStore next(root());
            const RecoveryStore::Found found = next.crashed();
            QCOMPARE(found.damaged.size(), 1);
            QVERIFY2(found.damaged.first().contains(QDir::toNativeSeparators(path)),
                     qPrintable(found.damaged.first()));
            if (start == 0) {
                QCOMPARE(found.items.size(), 1);
                QCOMPARE(found.items.first().label, u"База"_s);
                next.discard(found.items.first());
            } else {
                QCOMPARE(found.items.size(), 0);
            }
            next.finish();
            // After finish the damaged file still holds exactly the bytes written into it.
            QCOMPARE(bytesOf(path), bytes);
        }
    }

    // Two running programs write beside each other and neither takes the
    // other's copies for a crashed program's; once one is gone without
    // finishing, the other offers what it left.
    void runningStoresKeepApart()
    {
        // Held by a pointer so it can be destroyed mid-case without finish, as a crash would end
        // it.
        auto first = std::make_unique<RecoveryStore>(root());
        RecoveryStore second(root());
        QVERIFY(first->sessionFolder() != second.sessionFolder());
        auto a = makeTable(u"CDKat"_s, Schemas::kat());
        auto b = makeTable(u"CDKat"_s, Schemas::kat());
        first->watch(*a, u"CDKat"_s, u"Первая"_s);
        second.watch(*b, u"CDKat"_s, u"Вторая"_s);
        addLine(*a, u"Насосы"_s);
        addLine(*b, u"Краны"_s);
        first->flush();
        second.flush();
        // While both stores are running neither lists the other's copy as crashed.
        QCOMPARE(first->crashed().items.size(), 0);
        QCOMPARE(second.crashed().items.size(), 0);
        QVERIFY(QFileInfo::exists(first->sessionFolder() + u"/CDKat.packet"_s));
        QVERIFY(QFileInfo::exists(second.sessionFolder() + u"/CDKat.packet"_s));
        // Destroying the first store without finish leaves its session as crashed for the second.
        first.reset();
        const RecoveryStore::Found found = second.crashed();
        QCOMPARE(found.items.size(), 1);
        QCOMPARE(found.items.first().label, u"Первая"_s);
        // a third start while the second is offering them does not see them again
        RecoveryStore third(root());
        QCOMPARE(third.crashed().items.size(), 0);
    }

    // A program killed outright (as by a power cut) after its change was
    // written: the next start offers that change.
    void killedProgramsChangeIsOffered()
    {
        QProcess child;
        // Runs a helper program with the root and original path; it prints "written" once its
        // change has been copied.
        child.start(QStringLiteral(RANVEKO_RECOVERY_CHILD), {root(), original()});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QByteArray out;
        // Reads output until the line appears or 10 seconds pass without any output.
        while (!out.contains("written\n") && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        QCOMPARE(out, QByteArray("written\n"));
        // Killed outright, so the helper's store never finishes and reports a crash exit.
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        RecoveryStore next(root());
        const RecoveryStore::Found found = next.crashed();
        QCOMPARE(found.damaged, QStringList());
        QCOMPARE(found.items.size(), 1);
        const RecoveryStore::Item &item = found.items.first();
        QCOMPARE(item.label, u"Категории"_s);
        QCOMPARE(item.original, original());
        QCOMPARE(item.changes, 1);
        // Restoring the killed program's copy gives the one line it had written.
        auto t = makeTable(u"CDKat"_s, Schemas::kat());
        RecoveryStore::restore(*t, *item.packet, item.original);
        QCOMPARE(column(*t, u"NameKat"), QStringList{u"Задвижки"_s});
    }

    void documentIsRestoredChanged_data()
    {
        QTest::addColumn<QString>("original");
        // original is passed to the restore; bound is the file name the table is expected to get;
        // "FILE" is replaced by a path in the case's own folder.
        QTest::addColumn<QString>("bound");
        // FILE: a file in the test's own folder
        QTest::newRow("saved file") << u"FILE"_s << u"FILE"_s;
        QTest::newRow("new document") << VedazDocument::NewName << VedazDocument::NewName;
        QTest::newRow("never named") << QString() << QString();
    }
    // The restored specification is the document, bound to its file and
    // with its changes to save.
    void documentIsRestoredChanged()
    {
        QFETCH(QString, original);
        QFETCH(QString, bound);
        // Place comes from TempFolders and provides the folder, store and folders the documents
        // use.
        Place place;
        if (original == u"FILE") {
            original = place.dir.filePath(u"Котельная.sxml"_s);
            bound = original;
        }
        auto table = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
        VedazDocument doc(*table, place.store, place.folders);
        auto crashed = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
        for (const QString &name : {u"Котёл"_s, u"Насос"_s}) {
            crashed->append();
            crashed->setValue(u"Name", name);
            crashed->post();
        }
        // Restores a packet with its log into the document under the given original name.
        doc.restore(crashed->packet(true), original);
        QCOMPARE(table->fileName(), bound);
        QCOMPARE(column(*table, u"Name"), (QStringList{u"Котёл"_s, u"Насос"_s}));
        QVERIFY(doc.hasUnsavedChanges());
        QVERIFY(doc.readOnlyFile().isEmpty());
        // Only an absolute file name is held, so that a second document reports it as held
        // elsewhere.
        if (QFileInfo(bound).isAbsolute()) {
            // held like an opened file
            auto otherTable = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
            VedazDocument other(*otherTable, place.store, place.folders);
            QVERIFY(other.heldElsewhere(bound).has_value());
        }
        // nothing is written back at the end of the test
        table->setFileName(QString());
    }
};

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TstRecovery)
#include "tst_recovery.moc"
