#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A ZIP archive built in memory from stored (uncompressed) entries, in the
// order they are added: enough for OpenDocument, whose "mimetype" entry has
// to come first and uncompressed.
class ZipWriter
{
public:
    explicit ZipWriter(const QDateTime &stamp = QDateTime::currentDateTime());

    // Throws RanvekoError when the archive would pass the 4 GB a plain ZIP holds.
    void add(const QString &name, const QByteArray &data);
    QByteArray finish() const;

    static quint32 crc32(QByteArrayView data);

private:
    struct Entry
    {
        QByteArray name;
        quint32 crc = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };

    QByteArray m_bytes;
    QList<Entry> m_entries;
    quint16 m_dosTime = 0;
    quint16 m_dosDate = 0;
};
