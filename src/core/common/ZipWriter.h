#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// A ZIP archive made in memory through libzip, its entries in the order they
// are added: OpenDocument wants its "mimetype" first and stored, everything
// else is deflated. The bytes go to disk through SaveFile like any export.
class ZipWriter
{
public:
    enum class Method { Deflated, Stored };

    explicit ZipWriter(const QDateTime &stamp = QDateTime::currentDateTime());

    void add(const QString &name, const QByteArray &data, Method method = Method::Deflated);
    // Throws RanvekoError when libzip cannot make the archive.
    QByteArray finish() const;

private:
    struct Entry
    {
        QByteArray name;
        QByteArray data;
        Method method;
    };

    QList<Entry> m_entries;
    QDateTime m_stamp;
};
