// "Печать" on a 10,000-line specification (455 sheets) as the user meets it:
// the sheets prepared from the table, the preview window built, filled and
// its first sheet painted at 100 %.
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/print/PrintSheets.h"
#include "ui/print/TPrintPreview.h"
#include "ui/print/SheetView.h"
#include "ui/widgets/Desktop.h"
#include "ui/widgets/Prompter.h"

#include <QApplication>
#include <QDate>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

Table &specification()
{
    // Built on the first call and kept for the whole run, so the 10,000 rows are generated once
    // and every iteration reads the same table.
    static Table *t = [] {
        auto *table = new Table(u"CDSVedaz"_s);
        table->setFields(Schemas::vedaz());
        table->createDataSet();
        for (int i = 0; i < 10000; ++i) {
            table->append();
            table->setValue(u"NRec", i + 1);
            table->setValue(u"Name", u"Кран шаровой муфтовый Ду%1 с американкой, латунь, PN16"_s.arg(i % 1000));
            table->setValue(u"Tip", u"КШ-%1"_s.arg(i % 97));
            table->setValue(u"Zavod", u"Завод арматуры"_s);
            table->setValue(u"EdIzm", u"шт."_s);
            table->setValue(u"Kolvo", QString::number(i % 10 + 1));
            table->post();
        }
        return table;
    }();
    return *t;
}

void BM_PrintCommandToFirstSheet(benchmark::State &state)
{
    Table &spec = specification();
    DialogPrompter prompter(u"bench"_s);
    SystemDesktop desktop;
    int sheets = 0;
    for (auto _ : state) {
        // A new preview on each iteration puts its construction, the preparation of every sheet
        // from the table and the first paint inside the timing.
        TPrintPreview preview(prompter, desktop);
        preview.setSheets(Print::PreparedSheets::prepare(Print::linesFrom(spec),
                                                         Print::variablesFrom(nullptr, QDate::currentDate())),
                          u"spec.sxml"_s, QString());
        preview.show();
        // grab renders the view into a pixmap, so the first sheet is painted inside the loop
        // rather than whenever the event loop gets to it.
        benchmark::DoNotOptimize(preview.view()->grab().size());
        sheets = preview.sheets().count();
    }
    // The sheet count from the last iteration is reported beside the time.
    state.counters["sheets"] = sheets;
}
BENCHMARK(BM_PrintCommandToFirstSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
