#include "Profiles.h"

#include "core/common/Error.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"

#include <QFileInfo>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace Profiles {

namespace {

struct Memory
{
    explicit Memory(SettingsStore &s) : store(s) {}
    SettingsStore &store;
    QString written; // the profile last remembered or restored: only a move from it is written
    bool queued = false;
};

void writeCurrent(const Table &t, Memory &m)
{
    m.queued = false;
    if (!t.isActive() || t.isEmpty() || t.state() != Table::State::Browse)
        return;
    const QString now = rememberedText(t);
    if (now == m.written)
        return;
    try {
        m.store.writeString(Registry::ProgramKey, CurProf, now);
        m.written = now;
    } catch (const RanvekoError &) {
        // Remembering is a convenience: the next change tries again.
    }
}

// A reload passes through the first profile before it returns to the current
// one, so a move is written once the command that made it is over. A posted
// change is written at once: at the end of the program no event follows it.
void remember(Table &t, const std::shared_ptr<Memory> &m)
{
    auto later = [&t, m] {
        if (m->queued)
            return;
        m->queued = true;
        QMetaObject::invokeMethod(&t, [&t, m] {
            if (m->queued)
                writeCurrent(t, *m);
        }, Qt::QueuedConnection);
    };
    QObject::connect(&t, &Table::currentChanged, &t, later);
    QObject::connect(&t, &Table::reset, &t, later);
    QObject::connect(&t, &Table::rowChanged, &t, [&t, m] { writeCurrent(t, *m); });
}

} // namespace

QString locate(const Folders &folders)
{
    const QString inUserFolder = folders.userDataFolder() + FileName;
    if (QFileInfo(inUserFolder).isFile())
        return inUserFolder;
    return folders.GetPathBase(FileName);
}

void open(Table &CDSShtamp, const Folders &folders)
{
    CDSShtamp.close();
    TableFile::openOwn(CDSShtamp, locate(folders));
}

void openAtStart(Table &CDSShtamp, const Folders &folders, SettingsStore &store)
{
    QString stored;
    try {
        stored = store.readString(Registry::ProgramKey, CurProf).value_or(QString());
    } catch (const RanvekoError &) {
        // a value of the wrong type is as good as none: the first profile
    }
    // The failure is reported once the remembering is in place: a damaged
    // file leaves an empty table that the user goes on to fill.
    std::optional<RanvekoError> failed;
    try {
        open(CDSShtamp, folders);
    } catch (const RanvekoError &e) {
        failed = e;
    }
    if (!failed && !stored.isEmpty())
        CDSShtamp.setRecNo(rememberedPosition(CDSShtamp, stored));
    // Starting writes nothing, not even over a value that is missing or
    // names a profile that is gone: only the user's move does.
    auto memory = std::make_shared<Memory>(store);
    memory->written = rememberedText(CDSShtamp);
    remember(CDSShtamp, memory);
    if (failed)
        throw *failed;
}

void reload(Table &CDSShtamp, const Folders &folders)
{
    int at = 1;
    if (CDSShtamp.isActive()) {
        CDSShtamp.checkBrowseMode(); // a name being typed reaches the file
        at = CDSShtamp.recNo();
    }
    open(CDSShtamp, folders);
    CDSShtamp.setRecNo(at <= CDSShtamp.recordCount() ? at : 1);
}

void save(Table &CDSShtamp, const Folders &folders)
{
    CDSShtamp.checkBrowseMode();
    const QString path = locate(folders);
    CDSShtamp.setFileName(path);
    CDSShtamp.saveMerged(path);
}

QString rememberedText(const Table &CDSShtamp)
{
    if (!CDSShtamp.isActive() || CDSShtamp.isEmpty())
        return {};
    return QString::number(CDSShtamp.recNo()) + u':' + CDSShtamp.text(u"NameProf");
}

int rememberedPosition(const Table &CDSShtamp, const QString &remembered)
{
    const qsizetype colon = remembered.indexOf(u':');
    bool ok = false;
    const int at = colon > 0 ? remembered.left(colon).toInt(&ok) : 0;
    if (!ok)
        return 1;
    const QString name = remembered.mid(colon + 1);
    const int nameField = CDSShtamp.field(u"NameProf");
    auto nameAt = [&](int recNo) { return CDSShtamp.valueAt(recNo - 1, nameField).toString(); };
    if (at >= 1 && at <= CDSShtamp.recordCount() && nameAt(at) == name)
        return at;
    // The file changed under the remembered position: follow the name, but
    // only when it points at one profile.
    int found = 0;
    for (int r = 1; r <= CDSShtamp.recordCount(); ++r) {
        if (nameAt(r) != name)
            continue;
        if (found)
            return 1;
        found = r;
    }
    return found ? found : 1;
}

} // namespace Profiles
