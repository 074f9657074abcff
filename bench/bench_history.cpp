// The undo history's cost: 100 transfers of 20,000 marked base lines into
// the specification, once into a table that keeps a history and once into
// one that does not; the difference in heap bytes is what the history holds.
// Then the undo of one such transfer, as it is right after the command and
// after a save has renumbered the rows, timed against the transfer itself.
// Prints one row a measure and exits 1 when a goal is missed.
#include "core/base/BaseCommands.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUndoStack>
#include <cstdio>
#include <malloc.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Lines = 20'000;
constexpr int Steps = 100;

size_t heapBytes()
{
    return mallinfo2().uordblks;
}

std::unique_ptr<Table> markedBase()
{
    auto t = std::make_unique<Table>(u"CDSBase"_s);
    t->setFields(Schemas::base());
    t->createDataSet();
    const Table::Batch batch(*t);
    for (int i = 0; i < Lines; ++i) {
        t->append();
        t->setValue(u"Otm", u"Y"_s);
        t->setValue(u"Name", u"Клапан обратный Ду%1"_s.arg(i % 300));
        t->setValue(u"Tip", u"КО-%1"_s.arg(i));
        t->setValue(u"Cod", QString::number(100000 + i));
        t->setValue(u"Zavod", u"Завод №%1"_s.arg(i % 17));
        t->setValue(u"EdIzm", u"шт."_s);
        t->setValue(u"Kolvo", QString::number(i % 9 + 1));
        t->post();
    }
    t->mergeChangeLog();
    return t;
}

std::unique_ptr<Table> spec(bool history)
{
    auto t = std::make_unique<Table>(u"CDSVedaz"_s);
    t->setFields(Schemas::vedaz());
    t->createDataSet();
    if (history)
        t->keepHistory();
    return t;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

bool report(const char *name, double value, double goal)
{
    const bool ok = value <= goal;
    std::printf("%s %-58s %10.2f (goal <= %.2f)\n", ok ? "ok  " : "MISS", name, value, goal);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Table> base = markedBase();

    size_t bytes[2] = {};
    for (const bool history : {false, true}) {
        const size_t before = heapBytes();
        const std::unique_ptr<Table> s = spec(history);
        for (int i = 0; i < Steps; ++i)
            BaseCommands::transfer(*base, *s);
        bytes[history] = heapBytes() - before;
        if (history && s->history()->count() != Steps) {
            std::fprintf(stderr, "expected %d steps, have %d\n", Steps, s->history()->count());
            return 1;
        }
    }
    const double extraMb = (double(bytes[1]) - double(bytes[0])) / (1024.0 * 1024.0);
    std::printf("     table of %d lines without history, MB %32.1f\n", Lines * Steps,
                double(bytes[0]) / (1024.0 * 1024.0));

    bool ok = report("history of 100 transfers of 20,000 lines, MB", extraMb, 200);

    for (const bool saved : {false, true}) {
        const std::unique_ptr<Table> s = spec(true);
        BaseCommands::transfer(*base, *s);
        QElapsedTimer t;
        t.start();
        BaseCommands::transfer(*base, *s);
        const double transfer = ms(t);
        if (saved)
            s->mergeChangeLog();
        t.start();
        s->undo();
        const double undo = ms(t);
        if (s->recordCount() != Lines) {
            std::fprintf(stderr, "undo left %d lines\n", s->recordCount());
            return 1;
        }
        ok &= report(saved ? "undo of a 20,000-line transfer after a save, ms" : "undo of a 20,000-line transfer, ms",
                     undo, 200);
        std::printf("     the transfer itself, ms %38.2f; undo / transfer %.2f\n", transfer, undo / transfer);
    }
    return ok ? 0 : 1;
}
