#include "TableFile.h"

#include "common/Error.h"
#include "DataPacketBinary.h"
#include "DataPacketXml.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace TableFile {

DataPacket read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RanvekoError(u"Cannot open file \"%1\". %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    try {
        if (DataPacketBinary::looksBinary(bytes))
            return DataPacketBinary::read(bytes);
        return DataPacketXml::read(bytes);
    } catch (const RanvekoError &e) {
        throw RanvekoError(u"File \"%1\" is not a readable data packet: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                                 e.message()));
    }
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RanvekoError(u"Cannot create file \"%1\". %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
}

void write(const QString &path, const DataPacket &packet, Form form)
{
    switch (form) {
    case Form::Binary:
        writeBytes(path, DataPacketBinary::write(packet));
        break;
    case Form::Xml:
        writeBytes(path, DataPacketXml::write(packet, DataPacketXml::Encoding::Plain1251));
        break;
    case Form::XmlUtf8:
        writeBytes(path, DataPacketXml::write(packet, DataPacketXml::Encoding::Utf8));
        break;
    }
}

} // namespace TableFile
