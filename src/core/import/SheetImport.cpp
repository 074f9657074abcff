#include "SheetImport.h"

#include "CsvImport.h"
#include "OdsReader.h"
#include "XlsxReader.h"
#include "core/common/ZipReader.h"
#include "core/print/PrintSheets.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace SheetImport {

namespace {

QString kindName(Kind kind)
{
    return kind == Kind::Xlsx ? u"Excel (XLSX)"_s : u"OpenDocument (ODS)"_s;
}

// An encrypted Office book is a compound file, as an old XLS is.
bool isCompoundFile(const QByteArray &bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

bool looksLikeText(const QByteArray &bytes)
{
    const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096));
    return !head.isEmpty() && !head.contains('\0');
}

QString normalCaption(QStringView caption)
{
    QString out;
    out.reserve(caption.size());
    for (const QChar c : caption)
        if (!c.isSpace())
            out.append(c.toLower());
    return out;
}

const QHash<QString, int> &captions()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        const QStringList printed = Print::headerCaptions(); // the position column first
        for (int c = 0; c < printed.size(); ++c)
            t.insert(normalCaption(printed[c]), c - 1);
        const char16_t *shortCaptions[ImportLine::Count] = {u"Наименование", u"Тип", u"Код", u"Завод",
                                                            u"Ед.", u"Кол-во", u"Масса", u"Примечание"};
        for (int f = 0; f < ImportLine::Count; ++f)
            t.insert(normalCaption(QStringView(shortCaptions[f])), f);
        return t;
    }();
    return table;
}

// Which line field a header caption names: 0-7 in the order of the import
// line, -1 for the position column, -2 for no caption.
int fieldOfCaption(QStringView caption)
{
    return captions().value(normalCaption(caption), -2);
}

// Rows into lines: the first row decides whether there is a header.
class LineMaker
{
public:
    explicit LineMaker(QChar decimalPoint) : m_point(decimalPoint) {}

    void row(const QStringList &cells)
    {
        if (m_first) {
            m_first = false;
            if (takeHeader(cells))
                return;
        }
        std::array<QString, ImportLine::Count> texts;
        std::array<QStringView, ImportLine::Count> fields;
        for (int f = 0; f < ImportLine::Count; ++f) {
            const qsizetype column = m_columnOf[size_t(f)];
            if (column < 0 || column >= cells.size())
                continue;
            // a cell's lines run on as words, where a CSV field has none
            const QString &text = cells[column];
            if (text.contains(u'\n')) {
                texts[size_t(f)] = text;
                texts[size_t(f)].replace(u'\n', u' ');
                fields[size_t(f)] = texts[size_t(f)];
            } else {
                fields[size_t(f)] = text;
            }
        }
        m_lines.append(CsvImport::fromFields(fields, m_point));
    }

    QList<ImportLine> take() { return std::move(m_lines); }

private:
    // A header when at least half its filled cells are captions and one of
    // them names a field: a column of its own ("Цена") does not hide it.
    bool takeHeader(const QStringList &cells)
    {
        std::array<qsizetype, ImportLine::Count> columnOf;
        columnOf.fill(-1);
        int filled = 0, known = 0, fields = 0;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells[c].isEmpty())
                continue;
            ++filled;
            const int field = fieldOfCaption(cells[c]);
            if (field == -2)
                continue;
            ++known;
            if (field >= 0 && columnOf[size_t(field)] < 0) {
                columnOf[size_t(field)] = c;
                ++fields;
            }
        }
        if (fields == 0 || known * 2 < filled)
            return false;
        m_columnOf = columnOf;
        return true;
    }

    QChar m_point;
    bool m_first = true;
    std::array<qsizetype, ImportLine::Count> m_columnOf{0, 1, 2, 3, 4, 5, 6, 7};
    QList<ImportLine> m_lines;
};

void read(Kind kind, const QByteArray &bytes, const QString &fileName, const QString &sheet, QChar decimalPoint,
          RowSink sink)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    const auto notASheet = [&](const QString &reason) {
        return RanvekoError(u"Файл \"%1\" не является таблицей %2 или повреждён: %3."_s.arg(shown, kindName(kind),
                                                                                           reason));
    };
    const auto refused = [&](const QString &reason) {
        return RanvekoError(u"Файл \"%1\" не импортирован: %2."_s.arg(shown, reason));
    };
    if (isCompoundFile(bytes))
        throw refused(u"он зашифрован паролем или сохранён в старом формате XLS; сохраните его как %1 без пароля"_s.arg(
            kind == Kind::Xlsx ? u"XLSX"_s : u"ODS"_s));
    Source source{fileName, {}};
    Rows rows(source, std::move(sink));
    try {
        const ZipReader zip(bytes, fileName);
        if (kind == Kind::Xlsx)
            XlsxReader::read(zip, sheet, decimalPoint, source, rows);
        else
            OdsReader::read(zip, sheet, decimalPoint, source, rows);
    } catch (const ZipReader::Error &e) {
        switch (e.kind()) {
        case ZipReader::Error::Kind::Encrypted:
            throw refused(u"он зашифрован (%1); сохраните его без пароля"_s.arg(e.reason()));
        case ZipReader::Error::Kind::TooLarge:
            throw refused(e.reason());
        case ZipReader::Error::Kind::NotZip:
            if (looksLikeText(bytes))
                throw notASheet(u"это текст, а не архив ZIP (файл CSV импортируется как CSV)"_s);
            throw notASheet(e.reason());
        case ZipReader::Error::Kind::Damaged:
        case ZipReader::Error::Kind::Missing:
            throw notASheet(e.reason());
        }
    } catch (const NotASheet &e) {
        throw notASheet(e.reason);
    } catch (const Refused &e) {
        throw refused(e.reason);
    }
}

} // namespace

QList<QStringList> rows(Kind kind, const QByteArray &bytes, const QString &fileName, const QString &sheet,
                        QChar decimalPoint)
{
    QList<QStringList> out;
    read(kind, bytes, fileName, sheet, decimalPoint, [&out](QStringList &&cells) { out.append(std::move(cells)); });
    return out;
}

QList<ImportLine> lines(Kind kind, const QByteArray &bytes, const QString &fileName, const QString &sheet,
                        QChar decimalPoint)
{
    LineMaker maker(decimalPoint);
    read(kind, bytes, fileName, sheet, decimalPoint, [&maker](QStringList &&cells) { maker.row(cells); });
    return maker.take();
}

void Rows::startRow(qint64 index)
{
    m_row = index;
    m_cells.clear();
}

void Rows::cell(qint64 column, const QString &text, qint64 repeat)
{
    if (text.isEmpty())
        return;
    const qint64 end = column + repeat;
    if (end > MaxColumns)
        throw Refused{u"в листе «%1» больше %2 столбцов"_s.arg(m_source.sheet).arg(MaxColumns)};
    // a cell placed before the last one (an XLSX's references need not
    // ascend) takes its place rather than the end
    if (end > m_cells.size()) {
        m_cellCount += end - m_cells.size();
        if (m_cellCount > MaxCells)
            throw Refused{u"в листе «%1» больше %2 ячеек"_s.arg(m_source.sheet).arg(MaxCells)};
        m_cells.resize(end);
    }
    for (qint64 c = column; c < end; ++c)
        m_cells[c] = text;
}

void Rows::endRow(qint64 repeat)
{
    if (m_cells.isEmpty()) {
        m_row += repeat;
        return;
    }
    if (m_row + repeat > MaxRows)
        throw Refused{u"в листе «%1» больше %2 строк"_s.arg(m_source.sheet).arg(MaxRows)};
    m_cellCount += m_cells.size() * (repeat - 1);
    if (m_cellCount > MaxCells)
        throw Refused{u"в листе «%1» больше %2 ячеек"_s.arg(m_source.sheet).arg(MaxCells)};
    for (qint64 i = 1; i < repeat; ++i)
        m_sink(QStringList(m_cells));
    m_sink(std::move(m_cells));
    m_cells = QStringList();
    m_row += repeat;
}

QString numberText(double value, int minDecimals, int maxDecimals, QChar decimalPoint)
{
    if (!std::isfinite(value))
        return QString();
    // The 15 significant digits a spreadsheet shows, rounded from there in
    // decimal: 0.1 + 0.2 shows 0.3 and 2.675 to two decimals 2.68.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view sci(buf, size_t(res.ptr - buf));
    const size_t e = sci.find('e');
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    // digits[k] is worth 10^(exponent - k); the units digit sits at `point`
    int point = exponent + 1;
    if (point <= 0) {
        digits.insert(0, size_t(1 - point), '0');
        point = 1;
    }
    if (int(digits.size()) < point)
        digits.append(size_t(point - int(digits.size())), '0');
    if (maxDecimals >= 0 && int(digits.size()) > point + maxDecimals) {
        const bool up = digits[size_t(point + maxDecimals)] >= '5';
        digits.resize(size_t(point + maxDecimals));
        for (int i = int(digits.size()) - 1; up && i >= -1; --i) {
            if (i < 0) {
                digits.insert(0, 1, '1');
                ++point;
                break;
            }
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
    }
    if (int(digits.size()) < point + minDecimals)
        digits.append(size_t(point + minDecimals - int(digits.size())), '0');
    while (int(digits.size()) > point + minDecimals && digits.back() == '0')
        digits.pop_back();
    size_t lead = 0;
    while (lead + 1 < size_t(point) && digits[lead] == '0')
        ++lead;
    QString out = QString::fromLatin1(digits.data() + lead, qsizetype(size_t(point) - lead));
    if (int(digits.size()) > point)
        out += decimalPoint + QString::fromLatin1(digits.data() + point, qsizetype(digits.size()) - point);
    // -0,00 is 0,00
    if (value < 0 && std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; }))
        out.prepend(u'-');
    return out;
}

} // namespace SheetImport
