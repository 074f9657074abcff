/*
 * Turns the bytes of a CSV file into import lines: decodeFile picks the encoding, lines splits the
 * text at line breaks, line cuts each line at semicolons, and fromFields cleans the fields and
 * rewrites the mass.
 */
#include "CsvImport.h"

#include "ImportText.h"
#include "core/data/Cp1251.h"

#include <QStringDecoder>

namespace {

constexpr int MassField = 6;

QString decodeFile(QByteArrayView bytes)
{
    // Byte-order marks are tested before UTF-8 validity and cut off, so they never reach the first
    // field.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(bytes.sliced(2));
    // Cyrillic words in 1251 are runs of bytes from 0xC0 up, which valid
    // UTF-8 never holds; plain ASCII reads the same either way.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return Cp1251::decode(bytes);
}

} // namespace

namespace CsvImport {

ImportLine fromFields(const std::array<QStringView, ImportLine::Count> &fields, QChar decimalPoint)
{
    ImportLine out;
    for (size_t f = 0; f < fields.size(); ++f)
        out.values[f] = ImportText::clean(fields[f]);
    out.values[MassField] = ImportText::csvMass(out.values[MassField], decimalPoint);
    return out;
}

ImportLine line(QStringView text, QChar decimalPoint)
{
    std::array<QStringView, ImportLine::Count> fields;
    qsizetype from = 0;
    for (auto &field : fields) {
        const qsizetype end = text.indexOf(u';', from);
        // Only text ended by a semicolon fills a field: in "a;b" the field is "a" and "b" is
        // dropped; fields never reached stay empty.
        if (end < 0)
            break;
        field = text.sliced(from, end - from);
        from = end + 1;
    }
    return fromFields(fields, decimalPoint);
}

QList<ImportLine> lines(QByteArrayView bytes, QChar decimalPoint)
{
    const QString text = decodeFile(bytes);
    QList<ImportLine> out;
    qsizetype from = 0;
    // A do-while, so an empty text still gives one line; a break at the very end starts no new
    // line, so "x\n" gives one line and "x\n\n" two.
    do {
        qsizetype end = from;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        out.append(line(QStringView(text).sliced(from, end - from), decimalPoint));
        // A CR LF pair counts as one break; a lone CR or LF each ends a line.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        from = end + 1;
    } while (from < text.size());
    return out;
}

} // namespace CsvImport
