#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct zip;

// A ZIP archive read through libzip from bytes in memory. The parts are
// inflated on request, each under a limit: a ZIP bomb is refused before it
// takes the memory, whatever sizes its directory declares.
class ZipReader
{
public:
    static constexpr qint64 MaxPartSize = qint64(200) * 1024 * 1024;
    static constexpr int MaxRatio = 100;

    // What went wrong, for readers that word the refusal in their own terms;
    // reason() is Russian and names the part where there is one.
    class Error : public RanvekoError
    {
    public:
        enum class Kind { NotZip, Damaged, Encrypted, TooLarge, Missing };
        Error(Kind kind, const QString &fileName, QString reason);

        Kind kind() const noexcept { return m_kind; }
        const QString &reason() const noexcept { return m_reason; }

    private:
        Kind m_kind;
        QString m_reason;
    };

    // `fileName` only names the archive in messages. Throws Error (NotZip or
    // Damaged) when the bytes are no whole ZIP archive.
    ZipReader(QByteArray bytes, const QString &fileName);
    // The file read whole through ReadFile, which names it when it fails.
    static ZipReader fromFile(const QString &path);
    ZipReader(ZipReader &&) noexcept;
    ~ZipReader();

    QStringList names() const;
    bool contains(const QString &name) const;
    // The part inflated. Throws Error: Missing, Encrypted, TooLarge (past
    // MaxPartSize or MaxRatio times its packed size) or Damaged.
    QByteArray read(const QString &name) const;

private:
    struct Close
    {
        void operator()(zip *archive) const;
    };

    [[noreturn]] void fail(Error::Kind kind, const QString &reason) const;

    QByteArray m_bytes; // libzip reads from these, never copies them
    QString m_fileName;
    std::unique_ptr<zip, Close> m_archive;
};
