// The product base on a generated 100,000-line base: grouping per keystroke,
// "Отметить Все", "Перенос" of 10,000 marked lines into a 10,000-line
// specification, and opening the base window.
#include "core/base/BaseCommands.h"
#include "core/base/BaseFile.h"
#include "ui/base/Un_Base.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/session/unDm.h"
#include "core/document/Grouping.h"
#include "core/shell/Folders.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "ui/widgets/Prompter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Row count of the generated base for all four benchmarks; the specification in BM_Transfer has
// its own size of 10000.
constexpr int kLines = 100000;

// Each row i takes entry i % 4 of kCategories and of kNames, so 100,000 rows spread evenly, 25,000
// to each entry.
const QStringList kCategories = {u"Трубы"_s, u"Арматура"_s, u"Вентиляция"_s, u"Отопление"_s};
const QStringList kNames = {u"Клапан обратный д.%1"_s, u"Кран шаровой муфтовый Ду%1"_s,
                            u"Воздуховод из оцинкованной стали %1х200, б=0,5 мм"_s,
                            u"Труба стальная электросварная д.%1х3,5 ГОСТ 10704-91"_s};

// Fills the base by column index. With markEvery 0 every row gets "N"; with markEvery 10, rows 0,
// 10, 20 and so on get "Y", which is 10,000 of 100,000. The name number is (i * 7919) % 1000, so
// row 1 gets kNames[1] with 919.
std::unique_ptr<Table> makeBase(int lines, int markEvery)
{
    auto t = std::make_unique<Table>(u"CDSBase"_s);
    t->setFields(Schemas::base());
    t->createDataSet();
    for (int i = 0; i < lines; ++i) {
        t->append();
        t->setValue(0, markEvery > 0 && i % markEvery == 0 ? u"Y"_s : u"N"_s);
        t->setValue(1, kCategories[i % kCategories.size()]);
        t->setValue(2, kNames[i % kNames.size()].arg((i * 7919) % 1000));
        t->setValue(3, u"Тип-%1"_s.arg(i % 97));
        t->setValue(5, u"Завод А"_s);
        t->setValue(6, u"шт"_s);
        t->setValue(7, u"1"_s);
        t->setValue(8, u"1,25"_s);
        t->post();
    }
    // Merging the change log after the fill means the timed commands start with no pending edits
    // from the generation.
    t->mergeChangeLog();
    return t;
}

// Each specification row gets only a running number from 1 and a label. Its other fields stay
// unset.
std::unique_ptr<Table> makeSpec(int lines)
{
    auto t = std::make_unique<Table>(u"CDSVedaz"_s);
    t->setFields(Schemas::vedaz());
    t->createDataSet();
    for (int i = 0; i < lines; ++i) {
        t->append();
        t->setValue(0, i + 1);
        t->setValue(1, u"Строка %1"_s.arg(i));
        t->post();
    }
    t->mergeChangeLog();
    return t;
}

// Typing "Кран ш" letter by letter into the grouping field, then emptying it.
void BM_GroupingKeystroke(benchmark::State &state)
{
    auto t = makeBase(kLines, 0);
    const QString typed = u"Кран ш"_s;
    int n = 0;
    for (auto _ : state) {
        // typed has 6 characters, so len cycles through 0 to 6. Prefixes of length 1 to 6 follow
        // the typing, and every seventh apply uses the empty prefix, as emptying the field does.
        const int len = n++ % (int(typed.size()) + 1);
        Grouping::apply(*t, u"Name"_s, typed.left(len));
    }
}
BENCHMARK(BM_GroupingKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MarkAll(benchmark::State &state)
{
    auto t = makeBase(kLines, 0);
    bool mark = true;
    for (auto _ : state) {
        BaseCommands::setMarks(*t, mark);
        state.PauseTiming();
        // The merge runs outside the timed region so the log does not grow across iterations.
        // Flipping mark makes the runs alternate between marking and unmarking, so each run
        // changes every row's mark.
        t->mergeChangeLog();
        mark = !mark;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_Transfer(benchmark::State &state)
{
    auto base = makeBase(kLines, 10); // every tenth line marked: 10,000
    for (auto _ : state) {
        state.PauseTiming();
        // A new specification is built untimed on each iteration because the transfer adds to it.
        // A reused one would grow by the 10,000 marked lines on every run.
        auto spec = makeSpec(10000);
        // The current record is set to row 5000, the middle of the 10,000-line specification,
        // before each timed transfer.
        spec->setRecNo(5000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(BaseCommands::transfer(*base, *spec));
    }
}
BENCHMARK(BM_Transfer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A base window over the base file in the user data folder: lookup, load,
// the grid and the ribbon.
void BM_OpenBaseWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    auto base = makeBase(kLines, 0);
    // The base is written as XML under the file name the window looks up. The user base path in
    // the settings then points at that folder, so the window finds and loads it as it would for a
    // user.
    TableFile::write(folder + BaseFile::FileName, base->packet(false), FileForm::Xml);
    SettingsStore store(dir.filePath(u"s.reg"_s));
    store.writeString(Registry::ProgramKey, Registry::Path_BaseUser, folder);
    Folders folders(store, [&dir] { return dir.path(); });
    DialogPrompter prompter(u"bench"_s);
    TDM dm;
    for (auto _ : state) {
        auto *w = new TUn_BaseFrm(dm, store, folders, prompter, nullptr);
        w->show();
        // Processing events lets the show's pending layout and paint work run inside the timed
        // part.
        QApplication::processEvents();
        state.PauseTiming();
        w->close();
        // Pending deferred deletions are delivered while timing is paused, so their cost does not
        // fall into the next iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBaseWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is constructed, so the variable must be set first.
    // Offscreen lets the window benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
