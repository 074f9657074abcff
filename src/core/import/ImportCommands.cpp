/*
 * Carries out the import commands on their tables: readLines turns a file into lines by its
 * format, appendToVedaz and appendToImp add lines to the specification or the import table,
 * readSpecification replaces the import table's rows, and setMarks and importMarked mark lines and
 * copy the marked ones into the base.
 */
#include "ImportCommands.h"

#include "CsvImport.h"
#include "ExchangeFile.h"
#include "ImportText.h"
#include "SheetImport.h"
#include "core/base/BaseCommands.h"
#include "core/data/Lines.h"
#include "core/common/Error.h"
#include "core/common/ReadFile.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"

using namespace Qt::StringLiterals;

namespace {

// Column indexes of a table's text fields in Lines::TextFields order, so the i-th value of a line
// lands in the matching column; computed once per command.
std::array<int, ImportLine::Count> fieldsOf(const Table &t)
{
    std::array<int, ImportLine::Count> to{};
    for (int i = 0; i < ImportLine::Count; ++i)
        to[size_t(i)] = t.field(Lines::TextFields[size_t(i)]);
    return to;
}

} // namespace

namespace ImportCommands {

Format formatForName(const QString &fileName)
{
    // Endings are compared without regard to case, so "PLAN.OBM" is an exchange file.
    if (fileName.endsWith(u".obm"_s, Qt::CaseInsensitive))
        return Format::Exchange;
    if (fileName.endsWith(u".csv"_s, Qt::CaseInsensitive))
        return Format::Csv;
    if (fileName.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return Format::Xlsx;
    if (fileName.endsWith(u".ods"_s, Qt::CaseInsensitive))
        return Format::Ods;
    return Format::Specification;
}

// The read is capped at 256 MiB through ReadFile::read.
QByteArray readFile(const QString &path)
{
    // Exchange and CSV files of a whole building stay far below this.
    return ReadFile::read(path, qint64(256) * 1024 * 1024);
}

QList<ImportLine> readLines(Format format, const QString &path, const QString &sheet)
{
    const QByteArray bytes = readFile(path);
    const QChar point = ImportText::localeDecimalPoint();
    switch (format) {
    case Format::Csv:
        return CsvImport::lines(bytes, point);
    case Format::Xlsx:
        return SheetImport::lines(SheetImport::Kind::Xlsx, bytes, path, sheet, point);
    case Format::Ods:
        return SheetImport::lines(SheetImport::Kind::Ods, bytes, path, sheet, point);
    // Cases that break out of the switch are parsed as an exchange file.
    case Format::Exchange:
    case Format::Specification:
        break;
    }
    return ExchangeFile::lines(bytes, path, point);
}

int appendToVedaz(Table &CDSVedaz, const QList<ImportLine> &lines)
{
    if (!CDSVedaz.isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
    CDSVedaz.checkBrowseMode();
    const int nrec = CDSVedaz.field(u"NRec");
    const auto to = fieldsOf(CDSVedaz);
    // Numbers go up by one per line: three lines starting at 5 get NRec 5, 6 and 7.
    int number = BaseCommands::firstAppendedNumber(CDSVedaz);
    // The Batch lives until the function returns, so every appended row falls under the one named
    // batch.
    const Table::Batch batch(CDSVedaz, u"Импорт строк"_s);
    for (const ImportLine &l : lines) {
        Lines::add(CDSVedaz, Lines::Place::End, [&] {
            CDSVedaz.setValue(nrec, number);
            for (int i = 0; i < ImportLine::Count; ++i)
                CDSVedaz.setValue(to[size_t(i)], l.values[size_t(i)]);
        });
        ++number;
    }
    return int(lines.size());
}

int appendToImp(Table &CDSImp, const QList<ImportLine> &lines)
{
    CDSImp.open();
    CDSImp.checkBrowseMode();
    const int otm = CDSImp.field(u"Otm");
    const auto to = fieldsOf(CDSImp);
    // The lines join as posted insertions in one step rather than one append
    // each: the import table is bound to no file, so the changed mark that
    // reloading clears guards nothing here.
    DataPacket pk = CDSImp.packet(true);
    pk.rows.reserve(pk.rows.size() + size_t(lines.size()));
    pk.changeLog.reserve(pk.changeLog.size() + size_t(lines.size()));
    const QVariant unmarked(u"true"_s);
    for (const ImportLine &l : lines) {
        // Every column starts as a null QVariant; an empty text stays null rather than an empty
        // string.
        PacketRow r{RowState::Inserted, QList<QVariant>(CDSImp.fieldCount())};
        for (int i = 0; i < ImportLine::Count; ++i) {
            const QString &v = l.values[size_t(i)];
            if (!v.isEmpty())
                r.values[to[size_t(i)]] = v;
        }
        r.values[otm] = unmarked;
        // The change-log entry takes the row's index before the push, which is where the row
        // lands.
        pk.changeLog.push_back({int(pk.rows.size()), -1, ChangeKind::Insert});
        pk.rows.push_back(std::move(r));
    }
    CDSImp.loadPacket(std::move(pk));
    // The cursor moves to the last row only when lines were added.
    if (!lines.isEmpty())
        CDSImp.last();
    return int(lines.size());
}

void readSpecification(Table &CDSImp, const QString &path)
{
    // read and checked as a specification before the import table is touched
    Table spec(u"spec"_s);
    spec.setFields(Schemas::vedaz());
    spec.loadFromFile(path);
    spec.open();
    const auto from = fieldsOf(spec);

    DataPacket pk;
    pk.fields = CDSImp.fields();
    const int otm = CDSImp.field(u"Otm");
    const auto to = fieldsOf(CDSImp);
    pk.rows.reserve(size_t(spec.recordCount()));
    for (int row = 0; row < spec.recordCount(); ++row) {
        PacketRow r;
        r.values = QList<QVariant>(CDSImp.fieldCount());
        for (int i = 0; i < ImportLine::Count; ++i)
            r.values[to[size_t(i)]] = spec.valueAt(row, from[size_t(i)]);
        // Unlike appendToImp, which sets "true", the mark stays null here.
        r.values[otm] = QVariant();
        pk.rows.push_back(std::move(r));
    }
    // checkBrowseMode is called only on an open table, before the packet replaces its rows; open
    // then shows the new rows.
    if (CDSImp.isActive())
        CDSImp.checkBrowseMode();
    CDSImp.loadPacket(std::move(pk));
    CDSImp.open();
}

void setMarks(Table &CDSImp, bool marked)
{
    if (!CDSImp.isActive())
        return;
    const Table::Batch batch(CDSImp, marked ? u"Отметка всех строк"_s : u"Снятие меток"_s);
    Lines::setMarks(CDSImp, marked);
}

int importMarked(Table &CDSImp, Table &CDSBase)
{
    // A closed import table copies nothing, while a closed base throws.
    if (!CDSImp.isActive())
        return 0;
    CDSImp.checkBrowseMode();
    if (!CDSBase.isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
    CDSBase.checkBrowseMode();
    const int otm = CDSImp.field(u"Otm");
    const Lines::FieldMap line(CDSImp, CDSBase, Lines::TextFields);
    const Table::Batch batch(CDSBase, u"Импорт в базу"_s);
    int copied = 0;
    // Rows are walked by index in table order; only those whose Otm text Lines::isMarked accepts
    // are added at the end of the base.
    for (int row = 0; row < CDSImp.recordCount(); ++row) {
        if (!Lines::isMarked(CDSImp.valueAt(row, otm).toString()))
            continue;
        Lines::add(CDSBase, Lines::Place::End, [&] { line.copy(CDSImp, row, CDSBase); });
        ++copied;
    }
    return copied;
}

} // namespace ImportCommands
