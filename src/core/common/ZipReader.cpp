/*
 * Opens a ZIP archive held in memory through libzip and inflates named parts under size limits.
 * The constructor wraps the bytes in a buffer source, opens it with consistency checks and sorts
 * libzip's failures into NotZip or Damaged. read looks a part up and refuses it if encrypted or if
 * its directory entry declares an oversized part. It then inflates the part in 64 KB chunks,
 * counting the bytes as they arrive. Every failure goes through fail, which throws Error naming
 * the archive.
 */
#include "ZipReader.h"

#include "ReadFile.h"

#include <QDir>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Spreadsheets a person mails stay far below this; the parts' own limit
// applies to what they inflate to.
constexpr qint64 MaxArchiveSize = qint64(256) * 1024 * 1024;

QString libzipReason(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

ZipReader::Error::Error(Kind kind, const QString &fileName, QString reason)
    : RanvekoError(u"Архив \"%1\" не прочитан: %2."_s.arg(QDir::toNativeSeparators(fileName), reason)),
      m_kind(kind), m_reason(std::move(reason))
{
}

void ZipReader::Close::operator()(zip *archive) const
{
    zip_discard(archive);
}

ZipReader::ZipReader(QByteArray bytes, const QString &fileName) : m_bytes(std::move(bytes)), m_fileName(fileName)
{
    // libzip takes no bytes for an archive of no entries
    if (m_bytes.isEmpty())
        fail(Error::Kind::NotZip, u"файл пуст"_s);
    zip_error_t error;
    zip_error_init(&error);
    // The freep argument of 0 tells libzip not to free the data, which m_bytes keeps alive for the
    // archive's life.
    zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        const int code = zip_error_code_zip(&error);
        const QString why = libzipReason(&error);
        zip_error_fini(&error);
        // A source that failed to open is still the caller's, so it is freed here; on success the
        // archive owns it and zip_discard frees both.
        if (source)
            zip_source_free(source);
        if (code == ZIP_ER_NOZIP)
            fail(Error::Kind::NotZip, u"это не архив ZIP"_s);
        fail(Error::Kind::Damaged, u"архив повреждён (%1)"_s.arg(why));
    }
    zip_error_fini(&error);
    m_archive.reset(archive);
}

ZipReader ZipReader::fromFile(const QString &path)
{
    return ZipReader(ReadFile::read(path, MaxArchiveSize), path);
}

ZipReader::ZipReader(ZipReader &&) noexcept = default;
ZipReader::~ZipReader() = default;

void ZipReader::fail(Error::Kind kind, const QString &reason) const
{
    throw Error(kind, m_fileName, reason);
}

QStringList ZipReader::names() const
{
    QStringList out;
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char *name = zip_get_name(m_archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            out.append(QString::fromUtf8(name));
    return out;
}

bool ZipReader::contains(const QString &name) const
{
    return zip_name_locate(m_archive.get(), name.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

QByteArray ZipReader::read(const QString &name) const
{
    zip_t *archive = m_archive.get();
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        fail(Error::Kind::Missing, u"в нём нет части «%1»"_s.arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) < 0)
        fail(Error::Kind::Damaged, u"часть «%1» повреждена (%2)"_s.arg(name, QString::fromUtf8(zip_strerror(archive))));
    // Checked only when libzip reports the method; an unreported one is caught by zip_fopen_index
    // below.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        fail(Error::Kind::Encrypted, u"часть «%1» зашифрована"_s.arg(name));

    // The declared sizes are checked first and the bytes counted while they
    // inflate, since a forged directory may declare anything.
    const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
    // The limit is the smaller of MaxPartSize and MaxRatio times the packed size, counted as at
    // least 1 byte. A 1 MB packed part may inflate to 100 MB, and a 3 MB one is held to 200 MB. An
    // entry with no known packed size gets 100 bytes.
    const qint64 limit = std::min(MaxPartSize, std::max<qint64>(packed, 1) * MaxRatio);
    const auto tooLarge = [&] {
        // The wording follows the bound in force: the megabyte cap when the limit equals
        // MaxPartSize, otherwise the ratio.
        fail(Error::Kind::TooLarge,
             limit == MaxPartSize
                 ? u"часть «%1» распаковывается больше чем в %2 МБ"_s.arg(name).arg(MaxPartSize / (1024 * 1024))
                 : u"часть «%1» распаковывается больше чем в %2 раз против своего сжатого размера"_s.arg(name).arg(
                       MaxRatio));
    };
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
        tooLarge();

    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(archive));
        // libzip's password and encryption failures are reported as Encrypted rather than Damaged.
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            fail(Error::Kind::Encrypted, u"часть «%1» зашифрована"_s.arg(name));
        fail(Error::Kind::Damaged, u"часть «%1» повреждена (%2)"_s.arg(name, QString::fromUtf8(zip_strerror(archive))));
    }
    QByteArray out;
    // The declared size has already passed the limit check above, so the reservation is at most
    // the limit.
    if (st.valid & ZIP_STAT_SIZE)
        out.reserve(qsizetype(st.size));
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            const QString why = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            fail(Error::Kind::Damaged, u"часть «%1» повреждена (%2)"_s.arg(name, why));
        }
        if (n == 0)
            break;
        // The check comes before appending, so the buffer never holds more than the limit, even
        // when the declared size was wrong.
        if (out.size() + n > limit) {
            zip_fclose(file);
            tooLarge();
        }
        out.append(chunk, qsizetype(n));
    }
    zip_fclose(file);
    return out;
}
