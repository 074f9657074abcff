// Any bytes as the settings file. A file the store refuses is left as it
// was; otherwise every value reads with its own type, a value set reads back
// the same, and the file the store wrote reads again with nothing else changed.
#include "core/common/Error.h"
#include "core/shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    check(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void readAll(const SettingsStore &store, const QList<SettingsStore::Key> &keys)
{
    for (const auto &k : keys) {
        for (const auto &v : k.values) {
            if (v.type == SettingsStore::Type::Integer)
                check(store.readInteger(k.path, v.name) == v.number);
            else if (v.type == SettingsStore::Type::String)
                check(store.readString(k.path, v.name) == v.text);
            else
                check(store.valueExists(k.path, v.name));
        }
    }
}

bool sameValue(const SettingsStore::Value &a, const SettingsStore::Value &b)
{
    return a.name == b.name && a.type == b.type && a.text == b.text && a.number == b.number;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every write syncs the file to disk; in memory that costs nothing.
    static QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/fuzz_settings-XXXXXX"_s
                                                         : QDir::tempPath() + u"/fuzz_settings-XXXXXX"_s);
    const QString path = dir.filePath(u"hkcu.reg"_s);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    }
    SettingsStore store(path);
    QList<SettingsStore::Key> before;
    try {
        before = store.keys();
    } catch (const RanvekoError &) {
        try {
            store.writeString(u"SoftWare\\Ranveko"_s, u"x"_s, u"y"_s);
            std::abort(); // a file that cannot be read was written over
        } catch (const RanvekoError &) {
        }
        check(contents(path) == bytes);
        return 0;
    }
    readAll(store, before);

    const QString key = before.isEmpty() ? u"SoftWare\\Ranveko\\Ranveko_Spech"_s : before.first().path;
    const QString name = before.isEmpty() || before.first().values.isEmpty() ? u"Fuzz"_s
                                                                              : before.first().values.last().name;
    const QString text = QString::fromUtf8(bytes.left(64));
    store.writeString(key, name, text);
    check(store.readString(key, name) == text);

    const QList<SettingsStore::Key> after = store.keys();
    readAll(store, after);
    check(after.size() == std::max<qsizetype>(before.size(), 1));
    for (qsizetype k = 0; k < before.size(); ++k) {
        check(after[k].path == before[k].path);
        const auto &was = before[k].values;
        const auto &now = after[k].values;
        check(now.size() == was.size() + (k == 0 && was.isEmpty() ? 1 : 0));
        for (qsizetype v = 0; v < was.size(); ++v) {
            if (k == 0 && v == was.size() - 1)
                check(now[v].name == was[v].name && now[v].type == SettingsStore::Type::String && now[v].text == text);
            else
                check(sameValue(now[v], was[v]));
        }
    }
    return 0;
}
