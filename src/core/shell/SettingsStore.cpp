#include "SettingsStore.h"

#include "core/common/Error.h"
#include "core/common/ReadFile.h"
#include "core/common/SaveFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = u"HKEY_CURRENT_USER"_s;
constexpr int kLockTimeoutMs = 10000;
// Far above what the program writes; a file this large is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

QString normalKey(const QString &key)
{
    QString k = key;
    while (k.startsWith(u'\\'))
        k.remove(0, 1);
    while (k.endsWith(u'\\'))
        k.chop(1);
    return k;
}

bool sameKey(const QString &a, const QString &b)
{
    return normalKey(a).compare(normalKey(b), Qt::CaseInsensitive) == 0;
}

// Backslash and quote are escaped as exported registry files escape them; a
// line break, which such files cannot hold in a string, is written as \n or
// \r, so that every value stays on its one line and reads back unchanged.
QString quoted(const QString &s)
{
    QString out = u"\""_s;
    for (QChar c : s) {
        if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\\' || c == u'"')
            out += u'\\' + c;
        else
            out += c;
    }
    return out + u'"';
}

// Reads a quoted string starting at `pos`; returns false when it is not one.
bool unquote(const QString &line, qsizetype &pos, QString &out)
{
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'\\') {
            if (++pos >= line.size())
                return false;
            const QChar e = line[pos];
            out += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e;
        } else if (c == u'"') {
            ++pos;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// UTF-16 may hold a half of a surrogate pair, which UTF-8 cannot: read it as
// the replacement character that our own write would make of it, so that a
// value reads the same before and after the file is rewritten.
QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// Opens a key the way the registry does: a path that differs only in case
// is the same key, and it keeps the spelling it was created with.
SettingsStore::Key &openKey(QList<SettingsStore::Key> &keys, const QString &path)
{
    for (SettingsStore::Key &k : keys) {
        if (sameKey(k.path, path))
            return k;
    }
    keys.append({normalKey(path), {}});
    return keys.last();
}

// Sets a value the way the registry does: the data replaces that of a value
// whose name differs only in case, and the name keeps its first spelling.
void setValue(SettingsStore::Key &key, const SettingsStore::Value &value)
{
    for (SettingsStore::Value &v : key.values) {
        if (v.name.compare(value.name, Qt::CaseInsensitive) == 0) {
            const QString keepName = v.name;
            v = value;
            v.name = keepName;
            return;
        }
    }
    key.values.append(value);
}

// Reads the file construct by construct, as save() writes them: the header
// line, a section for each key, a line for each value.
class SettingsParser
{
public:
    SettingsParser(const QString &filePath, const QByteArray &bytes) : m_filePath(filePath)
    {
        // We write UTF-8; the registry editor exports UTF-16 with a byte order mark.
        QStringDecoder decode(QStringDecoder::encodingForData(bytes).value_or(QStringConverter::Utf8));
        m_lines = withoutLoneSurrogates(decode(bytes)).split(u'\n');
    }

    QList<SettingsStore::Key> parse()
    {
        for (m_at = 0; m_at < m_lines.size(); ++m_at) {
            const QString line = m_lines[m_at].trimmed();
            if (isHeaderOrBlank(line))
                continue;
            if (line.startsWith(u'['))
                readKey(line);
            else
                readValue(line);
        }
        return std::move(m_keys);
    }

private:
    static bool isHeaderOrBlank(const QString &line)
    {
        return line.isEmpty() || line.startsWith(u';') || line.startsWith(u"Windows Registry Editor"_s)
               || line == u"REGEDIT4";
    }

    // [HKEY_CURRENT_USER\path]
    void readKey(const QString &line)
    {
        if (!line.endsWith(u']'))
            throw damaged(m_at);
        QString path = line.mid(1, line.size() - 2);
        if (path.compare(kRoot, Qt::CaseInsensitive) == 0 || path.startsWith(kRoot + u'\\', Qt::CaseInsensitive))
            path = path.mid(kRoot.size());
        // A section that repeats a key, in any case, adds to that key, as
        // importing the file into the registry would.
        m_current = &openKey(m_keys, path);
    }

    // "name"=data, or @=data for the key's default value, whose name is empty
    void readValue(const QString &line)
    {
        if (!m_current)
            throw damaged(m_at);
        SettingsStore::Value v;
        qsizetype pos = 0;
        if (line.startsWith(u'@'))
            pos = 1;
        else if (!unquote(line, pos, v.name))
            throw damaged(m_at);
        if (pos >= line.size() || line[pos] != u'=')
            throw damaged(m_at);
        const QString data = line.mid(pos + 1);
        if (data.startsWith(u"dword:"_s))
            readInteger(data, v);
        else if (data.startsWith(u"hex"_s))
            readOther(data, v);
        else
            readString(data, v);
        setValue(*m_current, v);
    }

    // dword:0000002a
    void readInteger(const QString &data, SettingsStore::Value &v) const
    {
        bool ok = false;
        const QString hex = data.mid(6);
        v.type = SettingsStore::Type::Integer;
        v.number = qint32(hex.toUInt(&ok, 16));
        if (!ok || hex.size() != 8)
            throw damaged(m_at);
    }

    // Binary, expandable, multi-string and 64-bit values: kept as written so
    // that a rewrite of the file loses none of them. Their data goes on over
    // the next line after a closing "\".
    void readOther(const QString &data, SettingsStore::Value &v)
    {
        const qsizetype first = m_at;
        v.type = SettingsStore::Type::Other;
        v.text = data;
        while (v.text.endsWith(u'\\') && m_at + 1 < m_lines.size()) {
            v.text.chop(1);
            v.text += m_lines[++m_at].trimmed();
        }
        static const QRegularExpression hexData(u"^hex(\\([0-9a-fA-F]{1,8}\\))?:([0-9a-fA-F]{2}(,[0-9a-fA-F]{2})*)?$"_s);
        if (!hexData.match(v.text).hasMatch())
            throw damaged(first);
    }

    // "text", the whole rest of the line
    void readString(const QString &data, SettingsStore::Value &v) const
    {
        qsizetype pos = 0;
        if (!unquote(data, pos, v.text) || pos != data.size())
            throw damaged(m_at);
    }

    RanvekoError damaged(qsizetype line) const
    {
        return RanvekoError(u"The settings file \"%1\" is damaged at line %2"_s.arg(QDir::toNativeSeparators(m_filePath))
                                .arg(line + 1));
    }

    const QString &m_filePath;
    QStringList m_lines;
    qsizetype m_at = 0;
    QList<SettingsStore::Key> m_keys;
    SettingsStore::Key *m_current = nullptr; // the key of the last section
};

} // namespace

SettingsStore::SettingsStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/RanveKO/hkcu.reg"_s;
}

QList<SettingsStore::Key> SettingsStore::load() const
{
    if (!QFile::exists(m_filePath))
        return {};
    return SettingsParser(m_filePath, ReadFile::read(m_filePath, kMaxFileSize)).parse();
}

void SettingsStore::save(const QList<Key> &keys) const
{
    QString text = u"Windows Registry Editor Version 5.00\n"_s;
    for (const Key &k : keys) {
        text += u"\n["_s + kRoot + u"\\"_s + k.path + u"]\n"_s;
        for (const Value &v : k.values) {
            text += (v.name.isEmpty() ? u"@"_s : quoted(v.name)) + u'=';
            if (v.type == Type::Integer)
                text += u"dword:"_s + u"%1"_s.arg(quint32(v.number), 8, 16, QLatin1Char('0'));
            else if (v.type == Type::Other)
                text += v.text;
            else
                text += quoted(v.text);
            text += u'\n';
        }
    }
    SaveFile::save(m_filePath, text.toUtf8());
}

const SettingsStore::Value *SettingsStore::find(const QList<Key> &keys, const QString &key, const QString &name)
{
    for (const Key &k : keys) {
        if (!sameKey(k.path, key))
            continue;
        for (const Value &v : k.values) {
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        }
    }
    return nullptr;
}

bool SettingsStore::valueExists(const QString &key, const QString &name) const
{
    const QList<Key> keys = load();
    return find(keys, key, name) != nullptr;
}

std::optional<QString> SettingsStore::readString(const QString &key, const QString &name) const
{
    const QList<Key> keys = load();
    const Value *v = find(keys, key, name);
    if (!v)
        return std::nullopt;
    if (v->type != Type::String)
        throw RanvekoError(u"Invalid data type for '%1'"_s.arg(name));
    return v->text;
}

std::optional<qint32> SettingsStore::readInteger(const QString &key, const QString &name) const
{
    const QList<Key> keys = load();
    const Value *v = find(keys, key, name);
    if (!v)
        return std::nullopt;
    if (v->type != Type::Integer)
        throw RanvekoError(u"Invalid data type for '%1'"_s.arg(name));
    return v->number;
}

QString SettingsStore::readString(const QString &key, const QString &name, const QString &fallback) const
{
    return readString(key, name).value_or(fallback);
}

qint32 SettingsStore::readInteger(const QString &key, const QString &name, qint32 fallback) const
{
    return readInteger(key, name).value_or(fallback);
}

void SettingsStore::write(const QString &key, const QList<Value> &values)
{
    if (key.contains(u'\n'))
        throw RanvekoError(u"The key name '%1' holds a line break"_s.arg(key));
    update([&](QList<Key> &keys) {
        Key &target = openKey(keys, key);
        for (const Value &value : values)
            setValue(target, value);
        return true;
    });
}

void SettingsStore::writeString(const QString &key, const QString &name, const QString &value)
{
    write(key, QList<Value>{{name, Type::String, value, 0}});
}

void SettingsStore::writeInteger(const QString &key, const QString &name, qint32 value)
{
    write(key, QList<Value>{{name, Type::Integer, {}, value}});
}

void SettingsStore::writeIntegers(const QString &key, const QList<std::pair<QString, qint32>> &values)
{
    QList<Value> all;
    for (const auto &[name, number] : values)
        all.append({name, Type::Integer, {}, number});
    write(key, all);
}

bool SettingsStore::deleteValue(const QString &key, const QString &name)
{
    return update([&](QList<Key> &keys) {
        for (Key &k : keys) {
            if (!sameKey(k.path, key))
                continue;
            for (qsizetype i = 0; i < k.values.size(); ++i) {
                if (k.values[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                    k.values.removeAt(i);
                    return true;
                }
            }
        }
        return false;
    });
}

// Another program (a second editor, the command-line tool) may write the file
// between our read and our write; the lock beside the file makes the read,
// the change and the write one step, so neither loses the other's values.
bool SettingsStore::update(const std::function<bool(QList<Key> &)> &change)
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    const QString lockPath = m_filePath + u".lock"_s;
    QLockFile lock(lockPath);
    // Short polls: a write holds the lock for a millisecond or two, far less
    // than the growing waits of tryLock with a timeout.
    const QDeadlineTimer deadline(kLockTimeoutMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError)
            throw RanvekoError(u"Cannot create file \"%1\"."_s.arg(QDir::toNativeSeparators(lockPath)));
        if (deadline.hasExpired())
            throw RanvekoError(u"The settings file \"%1\" is locked by another program"_s.arg(QDir::toNativeSeparators(m_filePath)));
        QThread::msleep(2);
    }
    QList<Key> keys = load();
    if (!change(keys))
        return false;
    save(keys);
    return true;
}

QList<SettingsStore::Key> SettingsStore::keys() const
{
    return load();
}
