/*
 * Collects named entries in memory and builds a ZIP archive from them through libzip in one call
 * to finish. finish opens an archive over an empty in-memory buffer source. It adds each entry as
 * a buffer source with its compression method and the writer's time stamp. It then closes the
 * archive to write it out and reads the finished bytes back from the buffer. Every libzip failure
 * throws a RanvekoError carrying libzip's reason.
 */
#include "ZipWriter.h"

#include "Error.h"

#include <zip.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct SourceFree
{
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};

RanvekoError failed(const char *why)
{
    return RanvekoError(u"Не удалось создать архив ZIP: %1"_s.arg(QString::fromUtf8(why)));
}

} // namespace

ZipWriter::ZipWriter(const QDateTime &stamp) : m_stamp(stamp)
{
    // DOS time, which ZIP keeps, starts in 1980.
    const QDateTime first(QDate(1980, 1, 1), QTime(0, 0));
    // A stamp before 1980 is raised to that year's first moment, so a 1970 stamp is written as
    // 1980-01-01 00:00 local time.
    if (m_stamp.toLocalTime() < first)
        m_stamp = first;
}

void ZipWriter::add(const QString &name, const QByteArray &data, Method method)
{
    // The entry keeps its own copy of the data handle, which finish reads when the archive closes.
    m_entries.append({name.toUtf8(), data, method});
}

QByteArray ZipWriter::finish() const
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        const RanvekoError e = failed(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw e;
    }
    zip_t *archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        const RanvekoError e = failed(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw e;
    }
    zip_error_fini(&error);
    // the archive takes the buffer over and frees it on close; the bytes are read from it after
    zip_source_keep(buffer.get());
    const auto fail = [archive] {
        const RanvekoError e = failed(zip_strerror(archive));
        // Discarding the archive drops its reference to the buffer. zip_source_keep added an extra
        // reference, so the unique_ptr still frees the buffer once.
        zip_discard(archive);
        return e;
    };

    const time_t mtime = time_t(m_stamp.toSecsSinceEpoch());
    for (const Entry &e : m_entries) {
        // the entries' bytes live as long as this writer, past the close that reads them
        zip_source_t *data = zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        if (!data)
            throw fail();
        const zip_int64_t index = zip_file_add(archive, e.name.constData(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source the archive did not take is still the caller's, so it is freed here.
            zip_source_free(data);
            throw fail();
        }
        const auto i = zip_uint64_t(index);
        const zip_int32_t method = e.method == Method::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive, i, method, 0) < 0 || zip_file_set_mtime(archive, i, mtime, 0) < 0)
            throw fail();
    }
    if (zip_close(archive) < 0)
        throw fail();

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer.get(), &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer.get()) < 0)
        throw failed(zip_error_strerror(zip_source_error(buffer.get())));
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer.get(), out.data(), st.size);
    zip_source_close(buffer.get());
    if (read != zip_int64_t(st.size))
        throw failed(zip_error_strerror(zip_source_error(buffer.get())));
    return out;
}
