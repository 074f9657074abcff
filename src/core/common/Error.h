#pragma once

#include <QString>
#include <exception>

// The failure every core operation raises: its message is what the user reads
// in the error box, so it is complete and already in the user's language.
class RanvekoError : public std::exception
{
public:
    explicit RanvekoError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
