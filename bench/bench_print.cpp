// The printed form of a 10,000-line specification (455 sheets): preparing
// the sheets and drawing the first one as the preview shows it, the PDF
// export, and the same sheets' cells handed to a Python PDF library as the
// baseline (bench/print_baseline.py, timed by run.sh).
#include "core/print/PageExport.h"
#include "core/print/PrintSheets.h"
#include "core/print/SheetRenderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace Print;

namespace {

constexpr int kLines = 10000;

// Nine columns a line. For example, i = 7 gives "8", Ду7, КШ-7, "100007-0", quantity "8", mass
// "0.875" and стояк 7.
QList<QStringList> lines()
{
    QList<QStringList> out;
    for (int i = 0; i < kLines; ++i)
        out << QStringList{QString::number(i + 1),
                           u"Кран шаровой муфтовый Ду%1 с американкой, латунь, PN16"_s.arg(i % 1000),
                           u"КШ-%1"_s.arg(i % 97),
                           u"%1-%2"_s.arg(100000 + i).arg(i % 7),
                           u"Завод арматуры"_s,
                           u"шт."_s,
                           QString::number(i % 10 + 1),
                           QString::number((i % 400) / 8.0),
                           u"стояк %1"_s.arg(i % 50)};
    return out;
}

Variables variables()
{
    Variables v;
    // u'a' + i for i from 0 to 15 fills letters a through p. The fixed date keeps every run's
    // output the same.
    for (int i = 0; i < 16; ++i)
        v.letters[i] = u"Поле %1"_s.arg(QChar(u'a' + i));
    v.date = u"12.12.2026"_s;
    return v;
}

void BM_PrepareAndShowFirst(benchmark::State &state)
{
    const QList<QStringList> source = lines();
    for (auto _ : state) {
        const PreparedSheets p = PreparedSheets::prepare(source, variables());
        // the preview's first sheet at 100 %
        const double dpm = 96 / 25.4;
        QImage image(qRound(PaperWidth * dpm), qRound(PaperHeight * dpm), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Only sheet 0 is drawn, but preparing all sheets is part of the timed iteration.
        SheetRenderer::paint(painter, p.sheet(0), dpm);
        benchmark::DoNotOptimize(p.count());
    }
}
BENCHMARK(BM_PrepareAndShowFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pdf(benchmark::State &state)
{
    const PreparedSheets p = PreparedSheets::prepare(lines(), variables());
    // The sheets are prepared once before the loop, so only toPdf is timed. Taking its size keeps
    // the result in use.
    for (auto _ : state)
        benchmark::DoNotOptimize(toPdf(p).size());
}
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The cells for the baseline: every frame and every text with its place.
void writeCells(const QString &path)
{
    const PreparedSheets p = PreparedSheets::prepare(lines(), variables());
    QJsonArray sheets;
    for (const Sheet &s : p.sheets()) {
        QJsonArray frames, texts;
        for (const Cell &c : s.cells) {
            // A frame is [left, top, width, height, linePx] and is written only for cells with a
            // positive line width. A text is [centre x, centre y, fontPt, text] and is written
            // only for non-empty text. Outlines go into the same frames array.
            if (c.linePx > 0)
                frames.append(QJsonArray{c.rect.left(), c.rect.top(), c.rect.width(), c.rect.height(), c.linePx});
            if (!c.text.isEmpty())
                texts.append(QJsonArray{c.rect.center().x(), c.rect.center().y(), c.fontPt, c.text});
        }
        for (const Outline &o : s.outlines)
            frames.append(QJsonArray{o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height(), o.linePx});
        sheets.append(QJsonObject{{u"frames"_s, frames}, {u"texts"_s, texts}});
    }
    QFile f(path);
    // If the file cannot be opened, nothing is written and the program still exits with 0.
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(sheets).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Both special modes return before benchmark::Initialize, so the benchmark library never sees
    // their flags.
    if (argc == 3 && qstrcmp(argv[1], "--cells") == 0) {
        writeCells(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    // peak memory of a PDF export of the whole specification
    if (argc == 2 && qstrcmp(argv[1], "--peak") == 0) {
        const PreparedSheets p = PreparedSheets::prepare(lines(), variables());
        const QByteArray pdf = toPdf(p);
        // ru_maxrss is the process's peak resident set, in kilobytes on Linux. It includes
        // preparing the sheets, not only the export.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("sheets %d pdf %lld peak_kb %ld\n", p.count(), qlonglong(pdf.size()), usage.ru_maxrss);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
