// Reading 100,000 lines into the import table from a CSV file, an exchange
// file and the same list as XLSX and ODS spreadsheets (the printed form's,
// header row first), against loading the same lines from an XML
// specification file; "Импортировать" of 100,000 marked lines into the base.
#include "core/data/Cp1251.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/import/ImportCommands.h"
#include "core/print/PrintSheets.h"
#include "core/print/TableExport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 100000;

// One generated line's values, shared by all five files so that each format carries the same
// content.
struct Line
{
    QString name, tip, zavod, kolvo, prim;
    float mass;
};

// For example, i = 401 gives name number 401, tip КШ-13 (401 % 97 = 13), quantity "2", prim number
// 1 and mass 1 / 8 = 0.125.
Line line(int i)
{
    return {u"Кран шаровой муфтовый Ду%1 с американкой"_s.arg(i % 1000), u"КШ-%1"_s.arg(i % 97),
            u"Завод арматуры"_s, QString::number(i % 10 + 1), u"стояк %1"_s.arg(i % 50), float(i % 400) / 8};
}

// Writes a count byte at at[0] and the CP1251 bytes from at[1], cut to capacity bytes, so a field
// spans capacity + 1 bytes. For example, "шт" with capacity 13 writes 2 and then two bytes, ending
// at offset 308 where the mass starts.
void putString(char *at, int capacity, const QString &text)
{
    const QByteArray b = Cp1251::encode(text).left(capacity);
    at[0] = char(b.size());
    std::memcpy(at + 1, b.constData(), size_t(b.size()));
}

struct Files
{
    QTemporaryDir dir;
    QString xml, csv, obm, xlsx, ods;

    Files()
    {
        // the editor's locale: its decimal comma makes the masses numbers in the spreadsheets
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        xml = dir.filePath(u"spec.xml"_s);
        csv = dir.filePath(u"list.csv"_s);
        obm = dir.filePath(u"list.obm"_s);
        xlsx = dir.filePath(u"list.xlsx"_s);
        ods = dir.filePath(u"list.ods"_s);
        Table spec(u"spec"_s);
        spec.setFields(Schemas::vedaz());
        spec.createDataSet();
        QByteArray csvBytes;
        // The exchange file begins with 58 'H' bytes and the same 3-byte sequence that is appended
        // after every record.
        QByteArray obmBytes(58, 'H');
        obmBytes += QByteArray("\x01~\x00", 3);
        for (int i = 0; i < kLines; ++i) {
            const Line l = line(i);
            // QString::number ignores the default locale and always writes a dot, so 0.125 becomes
            // "0,125" only through the replace.
            const QString mass = QString::number(double(l.mass)).replace(u'.', u',');
            spec.append();
            spec.setValue(u"NRec", i + 1);
            spec.setValue(u"Name", l.name);
            spec.setValue(u"Tip", l.tip);
            spec.setValue(u"Zavod", l.zavod);
            spec.setValue(u"EdIzm", u"шт"_s);
            spec.setValue(u"Kolvo", l.kolvo);
            spec.setValue(u"MassaEd", mass);
            spec.setValue(u"Prim", l.prim);
            spec.post();
            // Semicolon-separated CP1251 text with CRLF endings. The third column and the one
            // after prim stay empty.
            csvBytes += Cp1251::encode(u"%1;%2;;%3;шт;%4;%5;%6;\r\n"_s.arg(l.name, l.tip, l.zavod, l.kolvo, mass, l.prim));
            // Each exchange record is 432 zero bytes with fields written at fixed offsets. The
            // gaps between the fields stay zero.
            QByteArray r(432, '\0');
            putString(r.data(), 100, l.name);
            putString(r.data() + 101, 60, l.tip);
            putString(r.data() + 213, 80, l.zavod);
            putString(r.data() + 294, 13, u"шт"_s);
            quint32 bits;
            // The float's bits are copied out with memcpy and stored little-endian at offset 308,
            // so the file's bytes do not depend on the host's byte order.
            std::memcpy(&bits, &l.mass, 4);
            qToLittleEndian(bits, r.data() + 308);
            putString(r.data() + 312, 30, l.kolvo);
            putString(r.data() + 343, 50, l.prim);
            obmBytes += r;
            obmBytes += QByteArray("\x01~\x00", 3);
        }
        spec.saveMerged(xml);
        write(csv, csvBytes);
        write(obm, obmBytes);
        QStringList header = Print::headerCaptions();
        for (QString &caption : header)
            caption = caption.trimmed();
        // The spreadsheets hold the printed form's lines of the same table under the trimmed
        // header captions, so every reader gets the same 100,000 rows.
        const QList<QStringList> rows = Print::linesFrom(spec);
        write(xlsx, Print::TableExport::xlsx(header, rows));
        write(ods, Print::TableExport::ods(header, rows));
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A failed open or a short write stops the program. Otherwise the readers would silently
        // time a truncated file.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark's files");
    }
};

Files &files()
{
    // Built on the first call and shared afterwards. Every benchmark calls files() before its
    // loop, so generating the files is never timed.
    static Files f;
    return f;
}

std::unique_ptr<Table> newTable(const FieldList &fields)
{
    auto t = std::make_unique<Table>(u"t"_s);
    t->setFields(fields);
    t->createDataSet();
    return t;
}

void BM_LoadSpecXml(benchmark::State &state)
{
    const QString path = files().xml;
    for (auto _ : state) {
        Table t(u"CDSVedaz"_s);
        t.setFields(Schemas::vedaz());
        // A new Table is loaded on each iteration, and open() follows loadFromFile, as in the
        // other loads of this code.
        t.loadFromFile(path);
        t.open();
        benchmark::DoNotOptimize(t.recordCount());
    }
}

// Each iteration times parsing with readLines and appending into a new import table together. A
// count other than kLines flags a run that dropped or added lines.
void readInto(benchmark::State &state, const QString &path, ImportCommands::Format format)
{
    for (auto _ : state) {
        auto imp = newTable(Schemas::imp());
        ImportCommands::appendToImp(*imp, ImportCommands::readLines(format, path));
        if (imp->recordCount() != kLines)
            state.SkipWithError("lines lost");
    }
}

void BM_ReadCsv(benchmark::State &state)
{
    readInto(state, files().csv, ImportCommands::Format::Csv);
}

void BM_ReadExchange(benchmark::State &state)
{
    readInto(state, files().obm, ImportCommands::Format::Exchange);
}

void BM_ReadXlsx(benchmark::State &state)
{
    readInto(state, files().xlsx, ImportCommands::Format::Xlsx);
}

void BM_ReadOds(benchmark::State &state)
{
    readInto(state, files().ods, ImportCommands::Format::Ods);
}

void BM_ImportMarked(benchmark::State &state)
{
    auto imp = newTable(Schemas::imp());
    ImportCommands::appendToImp(*imp, ImportCommands::readLines(ImportCommands::Format::Csv, files().csv));
    // Reading and marking happen once, before the loop. Only importMarked into an empty base is
    // timed.
    ImportCommands::setMarks(*imp, true);
    for (auto _ : state) {
        state.PauseTiming();
        auto base = newTable(Schemas::base());
        state.ResumeTiming();
        if (ImportCommands::importMarked(*imp, *base) != kLines)
            state.SkipWithError("lines lost");
        state.PauseTiming();
        // Destroying the filled base is also paused, so freeing its 100,000 lines is not counted.
        base.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_LoadSpecXml)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadExchange)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportMarked)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
