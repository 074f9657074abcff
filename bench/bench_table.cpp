// Load, save, sort and grouping on a generated 100,000-line specification,
// with libxml2's parser (xmllint) on the same XML as the baseline.
// `bench_table --peak FILE` loads FILE alone and prints the peak resident set.
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 100000;

// The same generated table in three forms: XML, UTF-8 XML and binary. The byte size of the XML
// file is recorded as well.
struct Files
{
    QTemporaryDir dir;
    QString xml, xmlUtf8, binary;
    qint64 xmlBytes = 0;

    Files()
    {
        Table t(u"gen"_s);
        t.setFields(Schemas::vedaz());
        t.createDataSet();
        const QStringList names = {u"Клапан обратный д.%1"_s, u"Кран шаровой муфтовый Ду%1"_s,
                                   u"Воздуховод из оцинкованной стали %1х200, б=0,5 мм"_s,
                                   u"Труба стальная электросварная д.%1х3,5 ГОСТ 10704-91"_s};
        for (int i = 0; i < kLines; ++i) {
            t.append();
            // Columns are set by index. For example, i = 5 gives number 6, kNames[1] with 39595 %
            // 1000 = 595, Тип-5 and quantity 6, and sets column 8 because 5 % 5 == 0. That column
            // is filled on every fifth row, 20,000 in all.
            t.setValue(0, i + 1);
            t.setValue(1, names[i % names.size()].arg((i * 7919) % 1000));
            t.setValue(2, u"Тип-%1"_s.arg(i % 97));
            t.setValue(4, u"Завод А"_s);
            t.setValue(5, u"шт"_s);
            t.setValue(6, QString::number(i % 13 + 1));
            t.setValue(7, u"1,25"_s);
            if (i % 5 == 0)
                t.setValue(8, u"Стояки"_s);
            t.post();
        }
        xml = dir.filePath(u"spec.xml"_s);
        xmlUtf8 = dir.filePath(u"spec-utf8.xml"_s);
        binary = dir.filePath(u"spec.sxml"_s);
        TableFile::write(xml, t.packet(false), FileForm::Xml);
        TableFile::write(xmlUtf8, t.packet(false), FileForm::XmlUtf8);
        TableFile::write(binary, t.packet(false), FileForm::Binary);
        xmlBytes = QFileInfo(xml).size();
    }
};

// Generated once on first use. main calls it before the benchmarks run, so no benchmark's timing
// includes the generation.
Files &files()
{
    static Files f;
    return f;
}

// No createDataSet here, unlike the generator. The rows and their structure come from
// loadFromFile, and open() follows it.
std::unique_ptr<Table> loaded(const QString &path)
{
    auto t = std::make_unique<Table>(u"CDSVedaz"_s);
    t->setFields(Schemas::vedaz());
    t->loadFromFile(path);
    t->open();
    return t;
}

void setBytes(benchmark::State &state, const QString &path)
{
    // Iterations times the file's size, so the report shows file bytes per second. For BM_Save it
    // is the size of the last file written.
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
}

void BM_LoadXml(benchmark::State &state)
{
    // The table is destroyed inside the iteration, so its teardown is timed along with the load.
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded(files().xml));
    setBytes(state, files().xml);
}

void BM_LoadXmlUtf8(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded(files().xmlUtf8));
    setBytes(state, files().xmlUtf8);
}

void BM_LoadBinary(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded(files().binary));
    setBytes(state, files().binary);
}

void BM_XmllintUtf8(benchmark::State &state)
{
    // The check runs as a separate process, so the time includes starting xmllint. Real time is
    // used because the child's work is not this process's CPU time.
    const QByteArray cmd = "xmllint --noout " + QFile::encodeName(files().xmlUtf8);
    for (auto _ : state) {
        if (std::system(cmd.constData()) != 0)
            state.SkipWithError("xmllint failed");
    }
    setBytes(state, files().xmlUtf8);
}

void BM_Save(benchmark::State &state, FileForm form)
{
    // Every iteration overwrites the same out.tmp from a table loaded once from the binary file.
    auto t = loaded(files().binary);
    const QString out = files().dir.filePath(u"out.tmp"_s);
    for (auto _ : state)
        t->saveToFile(out, form, false);
    setBytes(state, out);
}

void BM_SortByName(benchmark::State &state)
{
    auto t = loaded(files().binary);
    for (auto _ : state) {
        // Only the sort is timed. Clearing it while paused means each iteration sorts again from
        // the unsorted order.
        t->setSortField(u"Name"_s);
        state.PauseTiming();
        t->setSortField({});
        state.ResumeTiming();
    }
}

// The worst case for sorting: every name different.
void BM_SortByNameAllDistinct(benchmark::State &state)
{
    Table t(u"CDSVedaz"_s);
    t.setFields(Schemas::vedaz());
    t.createDataSet();
    for (int i = 0; i < kLines; ++i) {
        t.append();
        // The trailing %2 is the row index, so no two of the 100,000 names are equal, even though
        // the Ду number repeats every 1000 distinct values.
        t.setValue(1, u"Кран шаровой муфтовый Ду%1 исп. %2"_s.arg((i * 7919) % 1000).arg(i));
        t.post();
    }
    t.mergeChangeLog();
    for (auto _ : state) {
        t.setSortField(u"Name"_s);
        state.PauseTiming();
        t.setSortField({});
        state.ResumeTiming();
    }
}

void BM_GroupingFilter(benchmark::State &state)
{
    auto t = loaded(files().binary);
    // Filtering is switched on once. Each iteration changes only the filter text.
    t->setFiltered(true);
    // what a user types into the grouping box, one keystroke at a time
    const QStringList prefixes = {u"К"_s, u"Кл"_s, u"Кла"_s, u"Клап"_s, u"Клапан"_s};
    int i = 0;
    for (auto _ : state) {
        const QString p = prefixes[i++ % prefixes.size()];
        // For example, the prefix "Кла" gives SUBSTRING(Name, 1, 3) = 'Кла'. The five prefixes
        // repeat in order.
        t->setFilterText(u"SUBSTRING(Name, 1, %1) = '%2'"_s.arg(p.size()).arg(p));
    }
}

// Reads the VmHWM line of /proc/self/status, the peak resident set in kB, and returns -1 when the
// file cannot be opened or has no such line. atol skips the spaces after the label and stops at "
// kB".
long peakKb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    }
    if (f)
        std::fclose(f);
    return kb;
}

} // namespace

BENCHMARK(BM_LoadXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, xml, FileForm::Xml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, binary, FileForm::Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNameAllDistinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupingFilter)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // `--peak FILE` runs before files(), so generating the files does not raise the peak. The
    // start value printed beside it gives the baseline the load and sort add to.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        const long before = peakKb();
        auto t = loaded(QString::fromLocal8Bit(argv[2]));
        t->setSortField(u"Name"_s);
        std::printf("lines %d peak_kb %ld start_kb %ld\n", t->recordCount(), peakKb(), before);
        return 0;
    }
    // `--make PATH` removes PATH and then copies the generated XML there. It returns 1 if the copy
    // fails.
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        QFile::remove(QString::fromLocal8Bit(argv[2]));
        return QFile::copy(files().xml, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    files(); // generate the files before anything is timed
    // Initialize comes after the two modes above, which read their own arguments and exit first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
