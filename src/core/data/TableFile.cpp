#include "TableFile.h"

#include "common/Error.h"
#include "common/SaveFile.h"
#include "DataPacketBinary.h"
#include "DataPacketXml.h"

#include <QDir>
#include <QFile>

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

void write(const QString &path, const DataPacket &packet, FileForm form)
{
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

} // namespace TableFile
