/*
 * Exercises the base, specification, category, template and profile data handling: transfers and
 * mark, delete and move commands, name grouping, where the base file is looked up and saved,
 * window counting in BaseSession, category clipboard commands and their file, handling of damaged
 * data files, and the single-owner lock on each data file. The helpers in the anonymous namespace
 * build open tables from compact "mark:name" strings and read them back the same way, so most
 * data-driven rows compare plain strings. OwnFile and DataFile wrap each kind of data file
 * together with the code that loads and writes it, so one test body can run for every kind. Each
 * test makes its own Place, so settings and folders live in a fresh temporary directory.
 */
#include "core/base/BaseCommands.h"
#include "core/base/BaseFile.h"
#include "core/base/BaseSession.h"
#include "core/base/Categories.h"
#include "core/data/DataPacketXml.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/document/Grouping.h"
#include "core/profiles/Profiles.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "core/templates/TemplateStore.h"
#include "ExpectError.h"
#include "FileBytes.h"
#include "TempFolders.h"
#include "TestTables.h"
#include "FileSizeLimit.h"
#include "StaleLock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// "Y:Кран" is a line marked "Y" named Кран; the category is "К" + the name.
std::unique_ptr<Table> base(const QStringList &lines)
{
    // section(u':', 1) takes everything after the first colon, so "Y:Кран 15" gives Otm "Y", Name
    // "Кран 15" and category "К" followed by that name.
    auto t = makeTable(u"CDSBase"_s, Schemas::base());
    for (const QString &l : lines) {
        t->append();
        t->setValue(u"Otm", l.section(u':', 0, 0));
        t->setValue(u"Kategoria", u"К"_s + l.section(u':', 1));
        t->setValue(u"Name", l.section(u':', 1));
        t->post();
    }
    return t;
}

// NRec runs 1..lines and names run s1..sN, so the existing lines are easy to tell from appended
// ones such as "4:a".
std::unique_ptr<Table> spec(int lines)
{
    auto t = makeTable(u"CDSVedaz"_s, Schemas::vedaz());
    for (int i = 1; i <= lines; ++i) {
        t->append();
        t->setValue(u"NRec", i);
        t->setValue(u"Name", u"s%1"_s.arg(i));
        t->post();
    }
    return t;
}

std::unique_ptr<Table> kat(const QStringList &names)
{
    auto t = makeTable(u"CDKat"_s, Schemas::kat());
    for (const QString &n : names) {
        t->append();
        t->setValue(u"NameKat", n);
        t->post();
    }
    return t;
}

// "mark:name" for every shown line
QString baseLines(const Table &t)
{
    // Reads columns by position, which assumes Otm is field 0 and Name is field 2 of
    // Schemas::base. recordCount counts only the lines the grouping leaves shown.
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, 0).toString() + u':' + t.valueAt(r, 2).toString();
    return out.join(u',');
}

// "NRec:Name" for the lines from `from` on
QString specLines(const Table &t, int from = 0)
{
    // Columns 0 and 1 are taken as NRec and Name. Passing the old line count as `from` compares
    // just the lines a transfer appended.
    QStringList out;
    for (int r = from; r < t.recordCount(); ++r)
        out << t.valueAt(r, 0).toString() + u':' + t.valueAt(r, 1).toString();
    return out.join(u',');
}

// Reads the file with TableFile::read, apart from any Table, so it shows what is on disk. Rows
// come from the packet, so a logged change record counts as a row.
QStringList namesInFile(const QString &path, int field)
{
    QStringList out;
    for (const PacketRow &r : TableFile::read(path).rows)
        out << r.values.at(field).toString();
    return out;
}

// One of the product's own data files in the user data folder, used the way
// the program uses it; each call gives the message of the error it raised,
// empty when none.
class OwnFile
{
public:
    // Templates need both tables and a TemplateStore over them. The other template file is copied
    // sound from the installation, so a load fails only on the damaged one. The profiles table is
    // given fields but, unlike the others, is not opened here.
    OwnFile(const QString &kind, Place &p) : m_kind(kind), m_p(p)
    {
        if (kind == u"list" || kind == u"lines") {
            m_list = makeTable(u"CDMainShab"_s, Schemas::mainShab());
            m_lines = makeTable(u"CDShab"_s, Schemas::shabLines());
            m_store.emplace(*m_list, *m_lines);
            // the other template file is a sound one, from the installation
            const QString other = kind == u"list" ? TemplateStore::LinesFile : TemplateStore::ListFile;
            QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/") + other, p.install() + other);
        } else if (kind == u"base") {
            m_table = makeTable(u"CDSBase"_s, Schemas::base());
        } else if (kind == u"categories") {
            m_table = makeTable(u"CDKat"_s, Schemas::kat());
        } else {
            m_table = std::make_unique<Table>(u"CDSShtamp"_s);
            m_table->setFields(Schemas::shtamp());
        }
    }

    // Any kind not named falls through to the profiles file.
    static QString path(const QString &kind, const Place &p)
    {
        const QString name = kind == u"list"         ? TemplateStore::ListFile
                             : kind == u"lines"      ? TemplateStore::LinesFile
                             : kind == u"base"       ? BaseFile::FileName
                             : kind == u"categories" ? Categories::FileName
                                                     : Profiles::FileName;
        return p.user() + name;
    }
    // For template kinds the table is the store's list or lines table; for the rest it is m_table.
    Table &table() { return m_kind == u"list" ? *m_list : m_kind == u"lines" ? *m_lines : *m_table; }
    // A text field the user types into.
    int textField() { return table().fieldCount() > 1 ? 1 : 0; }
    // Appends one line with the text in textField and posts it, giving the table one change to
    // write.
    void type(const QString &text)
    {
        table().append();
        table().setValue(textField(), text);
        table().post();
    }

    // TemplateStore::load reports errors as a list instead of throwing, so they are joined by
    // newlines to match the single message that failure() returns for the other kinds.
    QString load()
    {
        if (m_store)
            return m_store->load(m_p.folders).join(u'\n');
        return failure([&] {
            if (m_kind == u"base")
                BaseFile::reload(*m_table, m_p.folders);
            else if (m_kind == u"categories")
                Categories::load(*m_table, m_p.folders);
            else
                Profiles::reload(*m_table, m_p.folders);
        });
    }
    // The user's save command.
    QString save()
    {
        return failure([&] {
            if (m_store)
                m_store->save(m_p.folders);
            else if (m_kind == u"base")
                BaseFile::quickSave(*m_table, m_p.folders);
            else if (m_kind == u"categories")
                Categories::save(*m_table, m_p.folders);
            else
                Profiles::save(*m_table, m_p.folders);
        });
    }
    // The end of the program; the categories reach their file only by the save.
    QString end()
    {
        // For the other kinds, closing the table is what writes the file, so bindFilled runs on
        // the store before the template tables close.
        if (m_kind == u"categories")
            return save();
        return failure([&] {
            if (m_store)
                m_store->bindFilled();
            table().close();
        });
    }

private:
    // Only a RanvekoError is turned into its message; any other exception leaves the lambda and
    // fails the test.
    static QString failure(const std::function<void()> &run)
    {
        try {
            run();
        } catch (const RanvekoError &e) {
            return e.message();
        }
        return {};
    }

    QString m_kind;
    // A reference, so the Place must outlive the OwnFile.
    Place &m_p;
    std::unique_ptr<Table> m_table;
    std::unique_ptr<Table> m_list;
    std::unique_ptr<Table> m_lines;
    // Engaged only for "list" and "lines"; its presence is how load, save and end tell the
    // template kinds apart.
    std::optional<TemplateStore> m_store;
};

QStringList keptCopies(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + u".damaged-*"_s}, QDir::Files);
}

// The file's path as the error messages show it: quoted, with native separators.
QString shown(const QString &path)
{
    return u"Файл \""_s + QDir::toNativeSeparators(path) + u'"';
}


// One of the four data files in a user folder that has them all, with the
// owner that reads it and writes it back.
struct DataFile
{
    // Declared first, so the Place exists before the members that use its folders.
    Place p;
    QString which;
    QString path;
    std::unique_ptr<Table> table;
    std::unique_ptr<Table> lines; // the templates' second table
    std::unique_ptr<BaseSession> base;
    std::unique_ptr<TemplateStore> templates;
    // Filled by Categories::load and Categories::save when the categories file is the one tested;
    // the other kinds keep their owner in base or templates.
    OwnedFile categories;
    // The table whose changes belong in `path`; for the template lines this is `lines`, not
    // `table`.
    Table *edited = nullptr;

    explicit DataFile(const QString &name) : which(name)
    {
        // All four shipped files go to the user folder, each made writable by its owner, so every
        // kind opens its own file and also finds the files beside it.
        for (const QString &f : {BaseFile::FileName, Categories::FileName, TemplateStore::ListFile,
                                 TemplateStore::LinesFile}) {
            QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/") + f, p.user() + f);
            QFile::setPermissions(p.user() + f, QFile::ReadOwner | QFile::WriteOwner);
        }
        if (which == u"base") {
            path = p.user() + BaseFile::FileName;
            table = makeTable(u"CDSBase"_s, Schemas::base());
            base = std::make_unique<BaseSession>(*table);
            edited = table.get();
        } else if (which == u"categories") {
            path = p.user() + Categories::FileName;
            table = makeTable(u"CDKat"_s, Schemas::kat());
            edited = table.get();
        } else {
            path = p.user() + (which == u"template list" ? TemplateStore::ListFile : TemplateStore::LinesFile);
            table = makeTable(u"CDMainShab"_s, Schemas::mainShab());
            lines = makeTable(u"CDShab"_s, Schemas::shabLines());
            templates = std::make_unique<TemplateStore>(*table, *lines);
            edited = which == u"template list" ? table.get() : lines.get();
        }
    }
    // True when the file was opened. A template load counts as failed when it reports any error or
    // the ask was declined.
    bool open(const OwnedFile::Ask &ask)
    {
        if (base)
            return base->join(p.folders, ask);
        if (templates) {
            bool declined = false;
            const QStringList errors = templates->load(p.folders, ask, &declined);
            return errors.isEmpty() && !declined;
        }
        return Categories::load(*table, p.folders, &categories, ask);
    }
    void write()
    {
        if (base)
            base->quickSave(p.folders);
        else if (templates)
            templates->save(p.folders);
        else
            Categories::save(*table, p.folders, &categories);
    }
    // The owner record for `path`, from whichever object opened it.
    const OwnedFile &file() const
    {
        if (base)
            return base->file();
        if (templates)
            return which == u"template list" ? templates->listFile() : templates->linesFile();
        return categories;
    }
    // The owner lets the file go as the program does: the last base window
    // leaves, the data module's tables close at the end.
    void close()
    {
        // Base and templates are released first, then the owners are reset and the categories file
        // released, so that any lock this copy took is gone once close returns.
        if (base)
            base->leave();
        if (templates) {
            templates->bindFilled();
            table->close();
            lines->close();
        }
        base.reset();
        templates.reset();
        categories.release();
    }
};

} // namespace

// Each *_data slot supplies the rows for the slot of the same name without the suffix.
class TstBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transfer_data();
    void transfer();
    void transferCopiesEveryColumn();
    void transferNeedsAnOpenSpecification();
    void markCommands_data();
    void markCommands();
    void moves_data();
    void moves();
    void grouping_data();
    void grouping();
    void baseFileLookup();
    void baseFileNotFound();
    void failedWriteKeepsFileAndChanges();
    void sharedTableClosesWithTheLastWindow();
    void failedWriteOnLeaveKeepsTheTable();
    void categoryCommands_data();
    void categoryCommands();
    void categoriesFile();
    void oneOwnerPerDataFile_data();
    void oneOwnerPerDataFile();
    void damagedOwnFileIsKeptBeside_data();
    void damagedOwnFileIsKeptBeside();
    void damagedOwnFileThatCannotBeKeptIsLeftAlone_data();
    void damagedOwnFileThatCannotBeKeptIsLeftAlone();
};

void TstBase::transfer_data()
{
    QTest::addColumn<QStringList>("baseRows");
    QTest::addColumn<int>("specCount");
    QTest::addColumn<int>("current"); // the specification's current line, 1-based
    QTest::addColumn<QString>("group"); // a name prefix to group the base by
    QTest::addColumn<QString>("appended");

    // In `appended`, numbering follows the current line, not the line count: with ten lines and
    // the third current, the new lines are numbered 4, 5 and 6 yet sit after the tenth.
    const QStringList three{u"Y:a"_s, u"Y:b"_s, u"Y:c"_s};
    // With no current line, numbering starts at 1; only a and c carry the mark, so they become 1
    // and 2.
    QTest::newRow("empty specification") << QStringList{u"Y:a"_s, u"N:b"_s, u"Y:c"_s} << 0 << 0 << QString()
                                         << u"1:a,2:c"_s;
    QTest::newRow("last line current") << three << 3 << 3 << QString() << u"4:a,5:b,6:c"_s;
    QTest::newRow("middle line current") << three << 10 << 3 << QString() << u"4:a,5:b,6:c"_s;
    // Only a mark of exactly "Y" counts: "y", an empty mark and "YY" are skipped.
    QTest::newRow("only an exact Y") << QStringList{u"y:a"_s, u"N:b"_s, u":c"_s, u"Y:d"_s, u"YY:e"_s} << 2 << 2
                                     << QString() << u"3:d"_s;
    QTest::newRow("nothing marked") << QStringList{u"N:a"_s, u":b"_s} << 2 << 1 << QString() << QString();
    // The prefix "Кр" hides "Клапан" and "Кран 20" is not marked, so two of the four lines are
    // transferred.
    QTest::newRow("grouping on") << QStringList{u"Y:Кран 15"_s, u"Y:Клапан"_s, u"N:Кран 20"_s, u"Y:Кран 25"_s} << 1
                                 << 1 << u"Кр"_s << u"2:Кран 15,3:Кран 25"_s;
}

void TstBase::transfer()
{
    QFETCH(QStringList, baseRows);
    QFETCH(int, specCount);
    QFETCH(int, current);
    QFETCH(QString, group);
    QFETCH(QString, appended);
    auto b = base(baseRows);
    auto s = spec(specCount);
    // The empty specification gets no setRecNo, so it has no current line.
    if (current > 0)
        s->setRecNo(current);
    if (!group.isEmpty())
        Grouping::apply(*b, u"Name"_s, group);
    // Taken before the transfer, to show that the transfer changes no mark in the base.
    const QString marksBefore = baseLines(*b);

    const int count = BaseCommands::transfer(*b, *s);

    QCOMPARE(specLines(*s, specCount), appended);
    // The count equals the number of comma-separated entries in `appended`, or zero when it is
    // empty.
    QCOMPARE(count, appended.isEmpty() ? 0 : int(appended.count(u',')) + 1);
    // Each transferred line adds one change to the specification on top of the ones made while
    // building it.
    QCOMPARE(s->changeCount(), specCount + count);
    QCOMPARE(baseLines(*b), marksBefore); // marks stay
    QCOMPARE(b->recNo(), b->recordCount()); // the base ends on its last shown line
    if (count > 0)
        QCOMPARE(s->recNo(), s->recordCount()); // the last appended line is current
}

void TstBase::transferCopiesEveryColumn()
{
    auto b = base({u"Y:x"_s});
    // Every column besides the mark, category and name is filled with its own name plus "1", so a
    // column copied into the wrong field would show.
    const QStringList fields{u"Tip"_s, u"Cod"_s, u"Zavod"_s, u"EdIzm"_s, u"Kolvo"_s, u"MassaEd"_s, u"Prim"_s};
    b->edit();
    for (const QString &f : fields)
        b->setValue(f, f + u"1"_s);
    b->post();
    auto s = spec(0);
    BaseCommands::transfer(*b, *s);
    QCOMPARE(s->text(u"Name"), u"x"_s);
    for (const QString &f : fields)
        QCOMPARE(s->text(f), f + u"1"_s);
}

void TstBase::transferNeedsAnOpenSpecification()
{
    auto b = base({u"Y:x"_s});
    Table s(u"CDSVedaz"_s);
    s.setFields(Schemas::vedaz()); // never opened
    // The error text is the one the table raises for a closed dataset; transfer does not turn it
    // into a message of its own.
    EXPECT_ERROR([&] { BaseCommands::transfer(*b, s); }, u"Cannot perform this operation on a closed dataset"_s);
    // A closed base returns 0 without touching the specification.
    b->close(); // a closed base does nothing
    QCOMPARE(BaseCommands::transfer(*b, *spec(0)), 0);
}

void TstBase::markCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sortField");
    QTest::addColumn<QString>("groupField");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("after"); // every line, grouping lifted

    // The lines as built: "y" and the empty mark are not "Y", so only "Клапан" counts as marked.
    const QString all = u"N:Кран 1,Y:Клапан,y:Кран 2,:Кран 3"_s;
    QTest::newRow("mark all") << "mark" << QString() << QString() << QString() << u"Y:Кран 1,Y:Клапан,Y:Кран 2,Y:Кран 3"_s;
    QTest::newRow("unmark all") << "unmark" << QString() << QString() << QString() << u"N:Кран 1,N:Клапан,N:Кран 2,N:Кран 3"_s;
    // The "Кр" prefix hides "Клапан", which is marked already, so marking gives the same result as
    // marking all.
    QTest::newRow("mark grouped") << "mark" << QString() << "Name" << "Кр" << u"Y:Кран 1,Y:Клапан,Y:Кран 2,Y:Кран 3"_s;
    // "Клапан" is hidden by the prefix and keeps its "Y".
    QTest::newRow("unmark grouped") << "unmark" << QString() << "Name" << "Кр" << u"N:Кран 1,Y:Клапан,N:Кран 2,N:Кран 3"_s;
    // Grouping on the mark with "N" shows only "Кран 1"; the lines with "y" and no mark are not
    // shown and keep their marks.
    QTest::newRow("mark grouped by the mark") << "mark" << QString() << "Otm" << "N" << u"Y:Кран 1,Y:Клапан,y:Кран 2,:Кран 3"_s;
    // Marking changes the sort key while the command runs, yet every line must still be reached
    // exactly once.
    QTest::newRow("mark sorted by the mark") << "mark" << "Otm" << QString() << QString()
                                             << u"Y:Кран 1,Y:Клапан,Y:Кран 2,Y:Кран 3"_s;
    QTest::newRow("unmark sorted by the mark") << "unmark" << "Otm" << QString() << QString()
                                               << u"N:Кран 1,N:Клапан,N:Кран 2,N:Кран 3"_s;
    QTest::newRow("delete") << "delete" << QString() << QString() << QString() << u"N:Кран 1,y:Кран 2,:Кран 3"_s;
    QTest::newRow("delete grouped") << "delete" << QString() << "Name" << "Кл" << u"N:Кран 1,y:Кран 2,:Кран 3"_s;
    // The prefix shows the three "Кран" lines, none marked "Y", so nothing is deleted even though
    // "Клапан" is marked.
    QTest::newRow("delete grouped, none shown marked") << "delete" << QString() << "Name" << "Кр" << all;
}

// The grouping is lifted and the sort cleared before reading back, so `after` lists every line in
// the order they were added.
void TstBase::markCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, sortField);
    QFETCH(QString, groupField);
    QFETCH(QString, group);
    QFETCH(QString, after);
    auto b = base({u"N:Кран 1"_s, u"Y:Клапан"_s, u"y:Кран 2"_s, u":Кран 3"_s});
    b->setSortField(sortField);
    if (!groupField.isEmpty())
        Grouping::apply(*b, groupField, group);
    if (command == u"mark")
        BaseCommands::setMarks(*b, true);
    else if (command == u"unmark")
        BaseCommands::setMarks(*b, false);
    else
        BaseCommands::deleteMarked(*b);
    Grouping::lift(*b);
    b->setSortField(QString());
    QCOMPARE(baseLines(*b), after);
    // No line may be left in edit or insert mode after a command.
    QCOMPARE(b->state(), Table::State::Browse);

    // an empty table changes nothing
    auto empty = base({});
    BaseCommands::setMarks(*empty, true);
    BaseCommands::deleteMarked(*empty);
    QCOMPARE(empty->changeCount(), 0);
}

void TstBase::moves_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("currentAfter");

    // The moved line comes out with an empty mark wherever it moves; moving the first line up or
    // the last down changes nothing.
    QTest::newRow("last up") << 5 << true << u"Y:a,Y:b,Y:c,:e,Y:d"_s << 4;
    QTest::newRow("middle up") << 3 << true << u"Y:a,:c,Y:b,Y:d,Y:e"_s << 2;
    QTest::newRow("first up") << 1 << true << u"Y:a,Y:b,Y:c,Y:d,Y:e"_s << 1;
    QTest::newRow("first down") << 1 << false << u"Y:b,:a,Y:c,Y:d,Y:e"_s << 2;
    QTest::newRow("fourth down") << 4 << false << u"Y:a,Y:b,Y:c,Y:e,:d"_s << 5;
    QTest::newRow("last down") << 5 << false << u"Y:a,Y:b,Y:c,Y:d,Y:e"_s << 5;
}

void TstBase::moves()
{
    QFETCH(int, current);
    QFETCH(bool, up);
    QFETCH(QString, after);
    QFETCH(int, currentAfter);
    auto b = base({u"Y:a"_s, u"Y:b"_s, u"Y:c"_s, u"Y:d"_s, u"Y:e"_s});
    b->setRecNo(current);
    // Taken from the line about to move, then compared on whichever line is current afterwards,
    // which must be the moved one.
    const QString category = b->text(u"Kategoria");
    up ? BaseCommands::moveUp(*b) : BaseCommands::moveDown(*b);
    QCOMPARE(baseLines(*b), after);
    QCOMPARE(b->recNo(), currentAfter);
    QCOMPARE(b->text(u"Kategoria"), category); // the category travels with the line

    auto empty = base({});
    BaseCommands::moveUp(*empty);
    BaseCommands::moveDown(*empty);
    QCOMPARE(empty->changeCount(), 0);
}

void TstBase::grouping_data()
{
    QTest::addColumn<QString>("filtr");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // With no column chosen, the text is ignored and every line stays shown.
    QTest::newRow("no column chosen yet") << QString() << u"Кл"_s << u"N:O'Neil 1,N:Кран,N:ONeil,N:O'Neil 2"_s;
    // The apostrophe is matched literally: "O'N" finds both "O'Neil" lines but not "ONeil".
    QTest::newRow("an apostrophe") << u"Name"_s << u"O'N"_s << u"N:O'Neil 1,N:O'Neil 2"_s;
    QTest::newRow("only an apostrophe") << u"Name"_s << u"'"_s << QString();
    // "o'" does not match "O'", so the prefix match is case-sensitive.
    QTest::newRow("case counts") << u"Name"_s << u"o'"_s << QString();
}

// The same grouping rule serves the base and the specification.
void TstBase::grouping()
{
    QFETCH(QString, filtr);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    auto b = base({u"N:O'Neil 1"_s, u"N:Кран"_s, u"N:ONeil"_s, u"N:O'Neil 2"_s});
    // Current is set to the third line first. Afterwards it must be the first shown line, or 0
    // when nothing is shown.
    b->setRecNo(3);
    Grouping::apply(*b, filtr, text);
    QCOMPARE(baseLines(*b), shown);
    QCOMPARE(b->recNo(), shown.isEmpty() ? 0 : 1);
    // typing on after a click on a cell filters as usual
    Grouping::apply(*b, u"Name"_s, u"Кр"_s);
    QCOMPARE(baseLines(*b), u"N:Кран"_s);
}

void TstBase::baseFileLookup()
{
    Place p;
    // The base file exists only in the installation folder here; the user folder has none yet.
    QVERIFY(QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_baza.xml"),
                        p.install() + BaseFile::FileName));
    QFile::setPermissions(p.install() + BaseFile::FileName, QFile::ReadOwner | QFile::WriteOwner);
    // The shipped bytes are kept to prove later that writing never touches the installed file.
    const QByteArray shipped = [&] {
        QFile f(p.install() + BaseFile::FileName);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto b = makeTable(u"CDSBase"_s, Schemas::base());

    // only in the installation folder
    QCOMPARE(BaseFile::locate(p.folders), p.install() + BaseFile::FileName);
    BaseFile::reload(*b, p.folders);
    QCOMPARE(b->fileName(), p.install() + BaseFile::FileName);
    const int lines = b->recordCount();
    QVERIFY(lines > 10);

    // One added line, then a quick save, rebinds the table to the user's copy and clears the
    // change log.
    BaseCommands::add(*b);
    BaseFile::quickSave(*b, p.folders);
    const QString own = p.user() + BaseFile::FileName;
    QCOMPARE(b->fileName(), own);
    QCOMPARE(b->changeCount(), 0);
    QCOMPARE(namesInFile(own, 2).size(), lines + 1);

    // a later close writes the user's file; the shipped one stays as it was
    b->edit();
    b->setValue(u"Name", u"после сохранения"_s);
    b->post();
    b->close();
    QCOMPARE(namesInFile(own, 2).size(), lines + 2); // the modified image rides in the change log
    QFile f(p.install() + BaseFile::FileName);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), shipped);

    // from now on the user's file is found first
    QCOMPARE(BaseFile::locate(p.folders), own);
    // The file carries the later edit as a logged change, so a reload has lines + 1 rows and one
    // change.
    BaseFile::reload(*b, p.folders);
    QCOMPARE(b->recordCount(), lines + 1);
    QCOMPARE(b->changeCount(), 1);
}

void TstBase::baseFileNotFound()
{
    Place p;
    auto b = base({u"Y:kept"_s});
    // A failing reload names the installation path in its message and leaves the table open with
    // its old content.
    EXPECT_ERROR([&] { BaseFile::reload(*b, p.folders); },
                 u"Недоступна база данных, переустановка программы поможет исправить ошибку ("_s + p.install()
                     + BaseFile::FileName + u")"_s);
    QVERIFY(b->isActive()); // the window still works on what the table held
    QCOMPARE(baseLines(*b), u"Y:kept"_s);
    // With the installation setting removed, locate fails for that reason instead of reporting a
    // missing file.
    p.store.deleteValue(Registry::ProgramKey, Registry::Path_BaseInstal);
    EXPECT_ERROR([&] { BaseFile::locate(p.folders); }, u"Нет переменной Path_BaseInstal"_s);
}

void TstBase::failedWriteKeepsFileAndChanges()
{
    Place p;
    const QString bound = p.user() + BaseFile::FileName;
    auto b = base({u"N:a"_s, u"N:b"_s});
    // The log is merged before the first save, so the two marks set next are the only changes.
    b->mergeChangeLog();
    BaseFile::saveTo(*b, bound);
    BaseCommands::setMarks(*b, true);
    QCOMPARE(b->changeCount(), 2);

    const QString nowhere = p.dir.filePath(u"missing/folder/baza.xml"_s);
    // Saving into a folder that does not exist throws and keeps the table bound to its old file,
    // with its changes and the old marks on disk.
    QVERIFY_THROWS_EXCEPTION(RanvekoError, BaseFile::saveTo(*b, nowhere));
    QCOMPARE(b->fileName(), bound);
    QCOMPARE(b->changeCount(), 2);
    QCOMPARE(namesInFile(bound, 0), (QStringList{u"N"_s, u"N"_s}));

    // the user data folder that cannot take the file: quick save fails alike
    p.store.writeString(Registry::ProgramKey, Registry::Path_BaseUser, p.dir.filePath(u"missing/"_s));
    QVERIFY_THROWS_EXCEPTION(RanvekoError, BaseFile::quickSave(*b, p.folders));
    QCOMPARE(b->fileName(), bound);
    QCOMPARE(b->changeCount(), 2);

    auto k = kat({u"A"_s});
    // Categories save through the same broken user folder and also keep their one unsaved change.
    QVERIFY_THROWS_EXCEPTION(RanvekoError, Categories::save(*k, p.folders));
    QCOMPARE(k->changeCount(), 1);
}

void TstBase::sharedTableClosesWithTheLastWindow()
{
    Place p;
    QVERIFY(QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/ranveko_vedaz_baza.xml"), p.user() + BaseFile::FileName));
    QFile::setPermissions(p.user() + BaseFile::FileName, QFile::ReadOwner | QFile::WriteOwner);
    auto b = makeTable(u"CDSBase"_s, Schemas::base());
    BaseSession session(*b);
    // BaseShow is false until a window has joined.
    QVERIFY(!session.BaseShow());
    session.join(p.folders);
    const int lines = b->recordCount();
    b->append();
    b->setValue(u"Name", u"typed in the first window"_s);
    // The second join posts the line still being appended in the first window.
    session.join(p.folders); // a second window: what was typed is posted, not lost
    QCOMPARE(b->recordCount(), lines + 1);
    b->last();
    b->edit();
    b->setValue(u"Name", u"typed in the second"_s);
    // Leaving with one window still open keeps the table open and the pending edit in place.
    session.leave();
    QVERIFY(b->isActive());
    QVERIFY(session.BaseShow());
    QCOMPARE(b->text(u"Name"), u"typed in the second"_s);
    // The last leave closes the table, which writes the user's file with the posted edit.
    session.leave();
    QVERIFY(!b->isActive());
    QVERIFY(!session.BaseShow());
    QCOMPARE(namesInFile(p.user() + BaseFile::FileName, 2).last(), u"typed in the second"_s);
    // The window count does not go below zero.
    session.leave(); // one leave too many changes nothing
    QCOMPARE(session.windows(), 0);
}

void TstBase::failedWriteOnLeaveKeepsTheTable()
{
    Place p;
    auto b = base({u"Y:a"_s});
    b->setFileName(p.dir.filePath(u"missing/baza.xml"_s));
    BaseSession session(*b);
    // The join throws because no base file is found, but it still counts the window.
    QVERIFY_THROWS_EXCEPTION(RanvekoError, session.join(p.folders)); // nothing found: still counts
    QCOMPARE(session.windows(), 1);
    // A leave whose write fails keeps the window counted and the table open with its data.
    QVERIFY_THROWS_EXCEPTION(RanvekoError, session.leave());
    QCOMPARE(session.windows(), 1);
    QVERIFY(b->isActive());
    QCOMPARE(baseLines(*b), u"Y:a"_s);
    // Once the table points at a writable path, the same leave closes the table and writes the
    // file.
    b->setFileName(p.user() + BaseFile::FileName);
    session.leave();
    QVERIFY(!session.BaseShow());
    QCOMPARE(namesInFile(p.user() + BaseFile::FileName, 2), QStringList{u"a"_s});
}

void TstBase::categoryCommands_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("commands"); // "name current", current 1-based
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("Namekat");

    const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
    // Pasting with an empty clipboard inserts an empty line before the current one.
    QTest::newRow("paste before any copy") << abc << QStringList{u"paste 2"_s}
                                           << QStringList{u"A"_s, QString(), u"B"_s, u"C"_s} << QString();
    // Cutting A leaves B, C; pasting with C current puts A before C.
    QTest::newRow("cut then paste") << abc << QStringList{u"cut 1"_s, u"paste 2"_s}
                                    << QStringList{u"B"_s, u"A"_s, u"C"_s} << u"A"_s;
    QTest::newRow("copy then paste") << abc << QStringList{u"copy 3"_s, u"paste 1"_s}
                                     << QStringList{u"C"_s, u"A"_s, u"B"_s, u"C"_s} << u"C"_s;
    QTest::newRow("delete the first") << abc << QStringList{u"delete 1"_s} << QStringList{u"B"_s, u"C"_s} << QString();
    QTest::newRow("delete the second") << abc << QStringList{u"delete 2"_s} << QStringList{u"A"_s, u"C"_s}
                                       << QString();
    QTest::newRow("cut on an empty list") << QStringList() << QStringList{u"cut 0"_s, u"delete 0"_s} << QStringList()
                                          << QString();
    QTest::newRow("paste on an empty list") << QStringList() << QStringList{u"paste 0"_s} << QStringList{QString()}
                                            << QString();
    // add appends at the end whatever the current line is; insert puts an empty line before the
    // current one.
    QTest::newRow("add and insert") << abc << QStringList{u"add 1"_s, u"insert 1"_s}
                                    << QStringList{QString(), u"A"_s, u"B"_s, u"C"_s, QString()} << QString();
}

void TstBase::categoryCommands()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, after);
    auto k = kat(before);
    // The clipboard, carried by reference from one command of a row to the next; QTEST compares
    // its final value with the Namekat column.
    QString Namekat;
    for (const QString &c : commands) {
        // A current of 0 leaves the current line where it is, as on an empty list.
        const int current = c.section(u' ', 1).toInt();
        if (current > 0)
            k->setRecNo(current);
        const QString name = c.section(u' ', 0, 0);
        if (name == u"copy")
            Categories::copy(*k, Namekat);
        else if (name == u"cut")
            Categories::cut(*k, Namekat);
        else if (name == u"paste")
            Categories::paste(*k, Namekat);
        else if (name == u"delete")
            Categories::remove(*k);
        else if (name == u"add")
            Categories::add(*k);
        else
            Categories::insert(*k);
    }
    QCOMPARE(Categories::names(*k), after);
    QTEST(Namekat, "Namekat");
    QCOMPARE(k->state(), Table::State::Browse);
}

void TstBase::categoriesFile()
{
    Place p;
    const QString own = p.user() + Categories::FileName;
    auto k = kat({});

    // a fresh user: the shipped list, no error, and saving writes the user's file
    QVERIFY(QFile::copy(QStringLiteral(RANVEKO_INSTALL_DATA "/Kategorii.xml"), p.install() + Categories::FileName));
    Categories::load(*k, p.folders);
    const QStringList shipped = Categories::names(*k);
    QVERIFY(shipped.size() > 3);
    Categories::add(*k);
    // A save writes the user's own file, not the shipped one, and clears the change log.
    Categories::save(*k, p.folders);
    QCOMPARE(k->changeCount(), 0);
    QCOMPARE(namesInFile(own, 0), shipped + QStringList{QString()});

    // the user's file comes first
    QFile::remove(p.install() + Categories::FileName);
    auto again = kat({u"old"_s});
    Categories::load(*again, p.folders);
    QCOMPARE(Categories::names(*again), shipped + QStringList{QString()});

    // a damaged file says so and leaves the list as it was
    QFile bad(own);
    QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("<DATAPACKET><METADATA");
    bad.close();
    auto damaged = kat({u"kept"_s});
    // A damaged user file throws and leaves the earlier content in the table.
    QVERIFY_THROWS_EXCEPTION(RanvekoError, Categories::load(*damaged, p.folders));
    QCOMPARE(Categories::names(*damaged), QStringList{u"kept"_s});

    // nowhere at all: an empty list, and the first save creates the file
    QFile::remove(own);
    auto none = kat({});
    // With no file anywhere, load gives an empty list without error.
    Categories::load(*none, p.folders);
    QCOMPARE(Categories::names(*none), QStringList());
    Categories::paste(*none, u"Новая"_s);
    Categories::save(*none, p.folders);
    QCOMPARE(namesInFile(own, 0), QStringList{u"Новая"_s});
}

void TstBase::damagedOwnFileIsKeptBeside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("damage");
    // Five kinds by three kinds of damage give fifteen rows.
    for (const char *kind : {"list", "lines", "base", "categories", "profiles"}) {
        for (const char *damage : {"truncated", "garbage", "specification"})
            QTest::addRow("%s, %s", kind, damage) << QString::fromLatin1(kind) << QString::fromLatin1(damage);
    }
}

void TstBase::damagedOwnFileIsKeptBeside()
{
    QFETCH(QString, kind);
    QFETCH(QString, damage);
    Place p;
    OwnFile file(kind, p);
    const QString path = OwnFile::path(kind, p);
    const FieldList fields = file.table().fields();
    const int text = file.textField();
    QByteArray bytes;
    if (damage == u"garbage") {
        static const char garbage[] = "\x01\xff\xfe garbage \0 <DATAPACKET";
        // The length is explicit because the text holds a NUL; sizeof minus one drops only the
        // terminator, keeping the inner NUL.
        bytes = QByteArray(garbage, sizeof garbage - 1);
    } else {
        // "truncated" is a sound packet of the file's own fields cut in half; "specification" is a
        // whole packet of the vedaz fields, so the reader fails on the first field it expects.
        auto sound = makeTable(u"sound"_s, damage == u"truncated" ? fields : Schemas::vedaz());
        sound->append();
        sound->setValue(damage == u"truncated" ? text : 1, u"строка"_s);
        sound->post();
        bytes = DataPacketXml::write(sound->packet(false), DataPacketXml::Encoding::Plain1251);
        if (damage == u"truncated")
            bytes.truncate(bytes.size() / 2);
    }
    writeBytes(path, bytes);

    const QString message = file.load();
    const QStringList kept = keptCopies(path);
    // Exactly one copy is kept, named after the file with a "-YYYY-MM-DD" style suffix.
    QCOMPARE(kept.size(), 1);
    QVERIFY2(QRegularExpression(u"^"_s + QRegularExpression::escape(QFileInfo(path).fileName())
                                + u"\\.damaged-\\d{4}-\\d{2}-\\d{2}$"_s)
                 .match(kept.constFirst())
                 .hasMatch(),
             qPrintable(kept.constFirst()));
    const QString copy = QFileInfo(path).dir().filePath(kept.constFirst());
    const QString head = shown(path) + u" не прочитан: "_s;
    const QString tail = u".\nЕго копия сохранена как \""_s + QDir::toNativeSeparators(copy) + u"\"."_s;
    QVERIFY2(message.startsWith(head) && message.endsWith(tail), qPrintable(message));
    if (damage == u"specification")
        QCOMPARE(message, head + u"Field '%1' not found"_s.arg(fields.constFirst().name) + tail);
    // The kept copy holds the damaged bytes unchanged; the table itself is open and empty.
    QCOMPARE(contents(copy), bytes);
    QVERIFY(file.table().isActive());
    QVERIFY(file.table().isEmpty());

    // the base is read again at every opening of its window: one copy still
    {
        // A second load of the same damaged file gives the same message, adds no copy and leaves
        // the file as it was.
        OwnFile again(kind, p);
        QCOMPARE(again.load(), message);
    }
    QCOMPARE(keptCopies(path), kept);
    QCOMPARE(contents(path), bytes);

    // what the user typed since replaces the damaged file; the copy stays
    file.type(u"после сбоя"_s);
    QCOMPARE(file.end(), QString());
    QCOMPARE(namesInFile(path, text), QStringList{u"после сбоя"_s});
    QCOMPARE(contents(copy), bytes);
    QCOMPARE(keptCopies(path), kept);
}

void TstBase::damagedOwnFileThatCannotBeKeptIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"list", "lines", "base", "categories", "profiles"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TstBase::damagedOwnFileThatCannotBeKeptIsLeftAlone()
{
    QFETCH(QString, kind);
    Place p;
    // 18 bytes repeated 4096 times gives 73728 bytes, more than the 16384-byte limit below, so no
    // copy of the damaged file can be written.
    const QByteArray bytes = QByteArray("not a data packet ").repeated(4096);
    const QString path = OwnFile::path(kind, p);
    writeBytes(path, bytes);
    const QString refused = shown(path) + u" не перезаписан: он не был прочитан, а его копию сохранить не удалось ("_s;
    {
        // A full disk stops the copy where a read-only folder would not stop
        // root. It outlives the tables, whose last close would write.
        const FileSizeLimit full(16 * 1024);
        OwnFile file(kind, p);
        // The message must say the file was not read and will be left as it is; no copy exists and
        // the table stays unbound.
        const QString message = file.load();
        QVERIFY2(message.startsWith(shown(path) + u" не прочитан: "_s)
                     && message.endsWith(u"поэтому файл оставлен как есть и перезаписан не будет."_s),
                 qPrintable(message));
        QVERIFY(keptCopies(path).isEmpty());
        QVERIFY(file.table().isActive());
        QVERIFY(file.table().isEmpty());
        QCOMPARE(file.table().fileName(), QString());

        file.type(u"после сбоя"_s);
        const QString atEnd = file.end();
        // The end may report the refusal or nothing at all, but either way the damaged bytes must
        // stay on disk.
        QVERIFY2(atEnd.isEmpty() || atEnd.startsWith(refused), qPrintable(atEnd));
        QCOMPARE(contents(path), bytes);
        // a table still bound with the line tries once more as it goes
        if (!file.table().fileName().isEmpty() && file.table().isChanged())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"не перезаписан: он не был прочитан"_s));
    }
    QCOMPARE(contents(path), bytes);

    // Held in an optional so the limit can be lifted in the middle of the test.
    std::optional<FileSizeLimit> full(std::in_place, 16 * 1024);
    OwnFile file(kind, p);
    QVERIFY(file.load().endsWith(u"перезаписан не будет."_s));
    file.type(u"после сбоя"_s);
    // An explicit save is refused with the same message while no copy can be made.
    const QString refusal = file.save();
    QVERIFY2(refusal.startsWith(refused), qPrintable(refusal));
    QCOMPARE(contents(path), bytes);
    QVERIFY(keptCopies(path).isEmpty());

    // room again: the save keeps the copy first, then writes
    full.reset();
    QCOMPARE(file.save(), QString());
    const QStringList kept = keptCopies(path);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(QFileInfo(path).dir().filePath(kept.constFirst())), bytes);
    QCOMPARE(namesInFile(path, file.textField()), QStringList{u"после сбоя"_s});
}

void TstBase::oneOwnerPerDataFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("situation"); // held (by another running copy), gone (a killed copy's lock), written
    // Four files by three situations give twelve rows.
    for (const QString &file : {u"base"_s, u"categories"_s, u"template list"_s, u"template lines"_s}) {
        QTest::addRow("%s held by another copy", qPrintable(file)) << file << u"held"_s;
        QTest::addRow("%s with a stale lock", qPrintable(file)) << file << u"gone"_s;
        QTest::addRow("%s written by another program", qPrintable(file)) << file << u"written"_s;
    }
}

// A data file held by another running copy is asked about and, read only,
// never written; a stale lock is taken over without a word; a file another
// program wrote after it was read here is told apart.
void TstBase::oneOwnerPerDataFile()
{
    QFETCH(QString, file);
    QFETCH(QString, situation);
    DataFile d(file);
    // A second FileOwner in this process acts as the other running copy.
    FileOwner otherCopy;
    if (situation == u"held")
        QVERIFY(otherCopy.hold(d.path, false));
    else if (situation == u"gone")
        leaveStaleLock(d.path);
    // A failed QVERIFY inside a helper returns only from the helper, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;

    QStringList asked;
    // The ask records the file and the holder's host and answers read-only. It must run only when
    // the file is held, and the holder is this machine, since the other copy is this process.
    QVERIFY(d.open([&asked](const QString &path, const FileOwner::Holder &holder) {
        asked << path + u' ' + holder.host;
        return std::optional(OwnedFile::Access::ReadOnly);
    }));
    QCOMPARE(asked, situation == u"held" ? QStringList{d.path + u' ' + QSysInfo::machineHostName()} : QStringList());
    // readOnlyFile names the path only when the file was opened read-only.
    QCOMPARE(d.file().readOnlyFile(), situation == u"held" ? d.path : QString());
    // while open, the file is this copy's unless it is read only
    QCOMPARE(FileOwner().holderOf(d.path).has_value(), true);

    const QByteArray before = contents(d.path);
    QVERIFY(!before.isEmpty());
    // A blank appended line gives the edited table one change to write.
    d.edited->append();
    d.edited->post();
    const int changes = d.edited->changeCount();
    if (situation == u"held") {
        // Writing a read-only file is refused with this message, keeps the changes in the table,
        // does not write when the tables close, and leaves the other copy's lock in place.
        EXPECT_ERROR([&] { d.write(); }, u"Файл \"%1\" открыт только для чтения: его держит другая копия программы. "
                                         u"Изменения в него не записаны, они остаются здесь."_s
                                             .arg(QDir::toNativeSeparators(d.path)));
        QCOMPARE(d.edited->changeCount(), changes); // the changes stay here
        d.close();
        QCOMPARE(contents(d.path), before); // nor written when the table closes
        QVERIFY(QFile::exists(FileOwner::lockPath(d.path))); // the other copy's lock stays
        return;
    }
    if (situation == u"written") {
        // changedOnDisk turns true once another program appends even one byte after the file was
        // read.
        QVERIFY(!d.file().changedOnDisk(d.path));
        QFile other(d.path);
        QVERIFY(other.open(QIODevice::Append));
        other.write("\n");
        other.close();
        QVERIFY(d.file().changedOnDisk(d.path));
    }
    // The write still goes ahead, and afterwards this copy's own write no longer counts as a
    // change on disk.
    d.write();
    QVERIFY(contents(d.path) != before);
    QVERIFY(!d.file().changedOnDisk(d.path)); // what this copy wrote is no change of another program
    d.close();
    // Closing releases this copy's lock, so the lock file is gone.
    QVERIFY(!QFile::exists(FileOwner::lockPath(d.path)));
}

// Runs the tests with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TstBase)
#include "tst_base.moc"
