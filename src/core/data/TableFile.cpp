#include "TableFile.h"

#include "core/common/Error.h"
#include "core/common/ReadFile.h"
#include "core/common/SaveFile.h"
#include "DataPacketBinary.h"
#include "DataPacketXml.h"
#include "Table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>

using namespace Qt::StringLiterals;

namespace TableFile {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A table this large would not fit in memory anyway; refusing the file early
// keeps a wrongly chosen file from exhausting it.
constexpr qint64 MaxFileSize = qint64(1) << 30;

QByteArray readAll(const QString &path)
{
    return ReadFile::read(path, MaxFileSize);
}

DataPacket parse(const QByteArray &bytes)
{
    if (DataPacketBinary::looksBinary(bytes))
        return DataPacketBinary::read(bytes);
    return DataPacketXml::read(bytes);
}

// Damaged own files whose copy could not be made. One run of the program
// remembers them; the next reading tries the copy again anyway.
QSet<QString> &unkept()
{
    static QSet<QString> paths;
    return paths;
}

QString key(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The name of the copy of `bytes` beside `path`. The base is read again at
// every opening of its window, so a copy of the same bytes is reused rather
// than made once more.
QString keepBeside(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + u".damaged-"_s;
    const QStringList earlier = info.dir().entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : earlier) {
        if (!name.startsWith(prefix))
            continue;
        const QString copy = path + name.sliced(info.fileName().size());
        QFile f(copy);
        if (f.size() == bytes.size() && f.open(QIODevice::ReadOnly) && f.readAll() == bytes)
            return copy;
    }
    const QString stem = path + u".damaged-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    QString copy = stem;
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = stem + u'-' + QString::number(n);
    SaveFile::save(copy, bytes);
    return copy;
}

struct Damage
{
    QString reason;
    std::optional<QByteArray> bytes; // none when the file could not be read at all
};

// Loads the packet of `path` into `t`, or says what stops it; `t` is left as
// it was then.
std::optional<Damage> loadInto(Table &t, const QString &path)
{
    Damage d;
    try {
        d.bytes = readAll(path);
    } catch (const ReadFile::Error &e) {
        return Damage{e.reason(), std::nullopt};
    }
    try {
        t.loadPacket(parse(*d.bytes));
    } catch (const RanvekoError &e) {
        d.reason = e.message();
        return d;
    }
    unkept().remove(key(path));
    return std::nullopt;
}

struct Kept
{
    bool kept = false;
    QString message;
};

Kept keep(const QString &path, const Damage &d)
{
    const QString head = u"Файл \"%1\" не прочитан: %2."_s.arg(native(path), d.reason);
    if (!d.bytes) {
        unkept().insert(key(path));
        return {false, head + u"\nОн оставлен как есть и перезаписан не будет."_s};
    }
    try {
        const QString copy = keepBeside(path, *d.bytes);
        unkept().remove(key(path));
        return {true, head + u"\nЕго копия сохранена как \"%1\"."_s.arg(native(copy))};
    } catch (const RanvekoError &e) {
        unkept().insert(key(path));
        const QString why = u"Его копию сохранить не удалось (%1)"_s.arg(e.message());
        return {false, head + u'\n' + why + u", поэтому файл оставлен как есть и перезаписан не будет."_s};
    }
}

// A damaged own file is replaced only after its copy is made.
void guard(const QString &path)
{
    const QString k = key(path);
    if (!unkept().contains(k))
        return;
    if (QFileInfo::exists(path)) {
        try {
            keepBeside(path, readAll(path));
        } catch (const RanvekoError &e) {
            throw RanvekoError(
                u"Файл \"%1\" не перезаписан: он не был прочитан, а его копию сохранить не удалось (%2)."_s.arg(
                    native(path), e.message()));
        }
    }
    unkept().remove(k);
}

} // namespace

DataPacket read(const QString &path)
{
    const QByteArray bytes = readAll(path);
    try {
        return parse(bytes);
    } catch (const RanvekoError &e) {
        throw RanvekoError(u"File \"%1\" is not a readable data packet: %2"_s.arg(native(path), e.message()));
    }
}

void write(const QString &path, const DataPacket &packet, FileForm form)
{
    guard(path);
    switch (form) {
    case FileForm::Binary:
        SaveFile::save(path, DataPacketBinary::write(packet));
        break;
    case FileForm::Xml:
        SaveFile::save(path, DataPacketXml::write(packet, DataPacketXml::Encoding::Plain1251));
        break;
    case FileForm::XmlUtf8:
        SaveFile::save(path, DataPacketXml::write(packet, DataPacketXml::Encoding::Utf8));
        break;
    }
}

void openOwn(Table &t, const QString &path)
{
    t.close();
    if (!QFileInfo::exists(path)) {
        // nothing there to keep: the table's own rule for a missing file
        t.setFileName(path);
        t.open();
        return;
    }
    // Loaded unbound and bound once open, so that the file is read once.
    t.setFileName(QString());
    const std::optional<Damage> damage = loadInto(t, path);
    if (!damage) {
        t.open();
        t.setFileName(path);
        return;
    }
    const Kept k = keep(path, *damage);
    t.createDataSet();
    if (k.kept)
        t.setFileName(path);
    throw RanvekoError(k.message);
}

void loadOwn(Table &t, const QString &path)
{
    if (const std::optional<Damage> damage = loadInto(t, path))
        throw RanvekoError(keep(path, *damage).message);
}

} // namespace TableFile
