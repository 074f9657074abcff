#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>

// The one way the product reads a whole file, the counterpart of SaveFile:
// a file over `limit` bytes is refused before it is read, and every failure
// throws, naming the file, "Cannot open file "%1". %2" or
// "Cannot read file "%1". %2" with the reason.
namespace ReadFile {

// The failure of a read; reason() is the system's reason alone, for callers
// that name the file in their own words.
class Error : public RanvekoError
{
public:
    Error(QString message, QString reason) : RanvekoError(std::move(message)), m_reason(std::move(reason)) {}

    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_reason;
};

QByteArray read(const QString &path, qint64 limit);

} // namespace ReadFile
