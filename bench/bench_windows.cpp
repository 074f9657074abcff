// Batch commands timed as a user sees them: the real windows offscreen over
// generated tables, each command fired through its window's own action and
// timed until the event loop is idle, next to the same core command on the
// same tables without a window. Prints one row a command and exits 1 when a
// window's time passes 5 x the core's + 50 ms or the command's own goal.
#include "../tests/common/ExchangeFixture.h"
#include "ui/app/Startup.h"
#include "ui/app/unVedaz.h"
#include "core/base/BaseCommands.h"
#include "ui/base/Un_Base.h"
#include "core/data/Schemas.h"
#include "core/data/Table.h"
#include "ui/import/ImpUn.h"
#include "core/import/ImportCommands.h"
#include "core/session/unDm.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "core/templates/BlockCommands.h"
#include "ui/templates/TBlockFrm.h"
#include "ui/templates/TShabl.h"
#include "core/templates/TemplateCommands.h"
#include "ui/widgets/Desktop.h"
#include "ui/widgets/Prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Says yes to every question and shows nothing.
class YesPrompter : public Prompter
{
public:
    QString file; // what every open dialog chooses
    Answer question(QWidget *, const QString &, const QString &) override { return Answer::Yes; }
    Answer warning(QWidget *, const QString &) override { return Answer::Ok; }
    void error(QWidget *, const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    void notice(QWidget *, const QString &) override {}
    QString askOpenFileName(QWidget *, const FileDialogRequest &) override { return file; }
    QString askSaveFileName(QWidget *, const FileDialogRequest &) override { return {}; }
    std::optional<QColor> color(QWidget *, const QColor &) override { return std::nullopt; }
    std::optional<QString> inputText(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    bool printDialog(QWidget *, QPrinter &, int) override { return false; }
    bool pageSetup(QWidget *, QPrinter &) override { return false; }
};

class NoDesktop : public Desktop
{
public:
    bool open(const QString &) override { return false; }
    bool mail(const QString &, const QString &) override { return false; }
};

DataPacket lines(const FieldList &fields, int count, bool marked)
{
    DataPacket pk;
    pk.fields = fields;
    const auto at = [&fields](QStringView name) {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name)
                return i;
        }
        return -1;
    };
    const int otm = at(u"Otm");
    const int name = at(u"Name");
    const int tip = at(u"Tip");
    const int nrec = at(u"NRec");
    pk.rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        PacketRow r{0, QList<QVariant>(fields.size())};
        if (otm >= 0)
            r.values[otm] = marked ? u"Y"_s : u"N"_s;
        if (nrec >= 0)
            r.values[nrec] = i + 1;
        r.values[name] = u"Кран шаровой муфтовый Ду%1"_s.arg(i % 1000);
        r.values[tip] = u"Тип-%1"_s.arg(i % 97);
        pk.rows.push_back(std::move(r));
    }
    return pk;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// A field of /proc/self/status in kB, 0 where there is none.
long statusKb(const char *field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// What a window command kept and the most it held on top of what was held
// before it, in kB.
struct Memory
{
    long kept = 0;
    long peak = 0;
};
Memory lastMemory;

double timed(const std::function<void()> &run)
{
    // the peak starts again from what is held now
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const long before = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    run();
    settle();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    lastMemory = {statusKb("VmRSS:") - before, statusKb("VmHWM:") - before};
    return ms;
}

struct Row
{
    const char *command;
    double goalMs;
    double coreMs;
    double windowMs;
    int lines; // the lines the command adds or changes
    Memory memory = lastMemory; // of the window's run, the second timed
};

// What a line of these tables costs in memory: ten values, each a QVariant
// holding a QString of about 30 characters.
constexpr long LineBytes = 10 * (16 + 24 + 60);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"s.reg"_s));
    // a copy of the shipped data: the windows write their tables back where they came from
    const QDir shipped(QStringLiteral(RANVEKO_INSTALL_DATA));
    QDir(dir.path()).mkdir(u"install"_s);
    for (const QString &f : shipped.entryList({u"*.xml"_s}, QDir::Files))
        QFile::copy(shipped.filePath(f), dir.filePath(u"install/"_s + f));
    store.writeString(Registry::ProgramKey, Registry::Path_BaseInstal, dir.filePath(u"install/"_s));
    store.writeString(Registry::ProgramKey, Registry::Path_BaseUser, dir.path() + u'/');
    YesPrompter prompter;
    NoDesktop desktop;
    Startup program(store, prompter, desktop, [&dir] { return dir.path(); });
    TVedazFr &w = program.mainWindow();
    w.show();
    TDM &dm = program.dm();
    TDM core; // the same commands on tables no window shows
    QList<Row> rows;

    const auto action = [](QWidget *window, const char16_t *name) {
        return window->findChild<QAction *>(QString::fromUtf16(name));
    };
    const auto fresh = [](Table &t, const DataPacket &pk) {
        t.loadPacket(pk);
        t.mergeChangeLog();
    };

    // the base window's "Перенос" of 20,000 marked lines into 20,000
    auto *base = new TUn_BaseFrm(dm, store, program.folders(), prompter, &w);
    base->show();
    settle();
    const DataPacket marked20k = lines(Schemas::base(), 20000, true);
    const DataPacket spec20k = lines(Schemas::vedaz(), 20000, false);
    fresh(*dm.CDSBase, marked20k);
    fresh(*dm.CDSVedaz, spec20k);
    fresh(*core.CDSBase, marked20k);
    fresh(*core.CDSVedaz, spec20k);
    settle();
    rows.append({"base Перенос, 20,000 lines", 200, timed([&] { BaseCommands::transfer(*core.CDSBase, *core.CDSVedaz); }),
                 timed([&] { action(base, u"actTransfer")->trigger(); }), 20000});

    // "Отметить Все" / "Снять метку со всех" on 100,000
    const DataPacket unmarked100k = lines(Schemas::base(), 100000, false);
    fresh(*dm.CDSBase, unmarked100k);
    fresh(*core.CDSBase, unmarked100k);
    settle();
    rows.append({"base Отметить Все, 100,000", 100, timed([&] { BaseCommands::setMarks(*core.CDSBase, true); }),
                 timed([&] { action(base, u"actMarkAll")->trigger(); }), 100000});
    rows.append({"base Снять метку со всех, 100,000", 100,
                 timed([&] { BaseCommands::setMarks(*core.CDSBase, false); }),
                 timed([&] { action(base, u"actUnmarkAll")->trigger(); }), 100000});

    // the import window's "Отметить ВСЕ" and "Импортировать" of 20,000
    fresh(*dm.CDSBase, lines(Schemas::base(), 100, false));
    fresh(*core.CDSBase, lines(Schemas::base(), 100, false));
    TImpFrm *imp = TImpFrm::showModal(dm, store, prompter, base);
    settle();
    const DataPacket imp20k = lines(Schemas::imp(), 20000, false);
    fresh(*dm.CDSImp, imp20k);
    fresh(*core.CDSImp, imp20k);
    settle();
    rows.append({"import Отметить ВСЕ, 20,000", 100, timed([&] { ImportCommands::setMarks(*core.CDSImp, true); }),
                 timed([&] { action(imp, u"actMarkAll")->trigger(); }), 20000});
    rows.append({"import Импортировать, 20,000", 200,
                 timed([&] { ImportCommands::importMarked(*core.CDSImp, *core.CDSBase); }),
                 timed([&] { action(imp, u"actImport")->trigger(); }), 20000});
    // a 100,000-line CSV read into the import window and imported: nothing a
    // user waits half a second for
    {
        QFile csv(dir.filePath(u"list.csv"_s));
        csv.open(QIODevice::WriteOnly);
        QByteArray text;
        for (int i = 0; i < 100000; ++i)
            text += "Кран шаровой муфтовый Ду" + QByteArray::number(i % 1000) + ";КШ;;;шт;1;0,5;\r\n";
        csv.write(text);
        csv.close();
        prompter.file = csv.fileName();
        dm.CDSImp->close();
        core.CDSImp->close();
        rows.append({"import of a 100,000-line CSV", 500,
                     timed([&] {
                         ImportCommands::appendToImp(*core.CDSImp,
                                                     ImportCommands::readLines(ImportCommands::Format::Csv, csv.fileName()));
                     }),
                     timed([&] { action(imp, u"actCsv")->trigger(); }), 100000});
        rows.append({"import Импортировать, 100,000", 500,
                     timed([&] { ImportCommands::importMarked(*core.CDSImp, *core.CDSBase); }),
                     timed([&] { action(imp, u"actImport")->trigger(); }), 100000});
        prompter.file.clear();
    }
    imp->close();
    settle();

    // a template's "Перенос" of 5,000 lines into 20,000
    auto *templates = new TShabl(dm, store, program.folders(), prompter, &w);
    templates->show();
    templates->linkBox()->setChecked(false);
    settle();
    const DataPacket shab5k = lines(Schemas::shabLines(), 5000, false);
    fresh(*dm.CDShab, shab5k);
    fresh(*core.CDShab, shab5k);
    fresh(*dm.CDSVedaz, spec20k);
    fresh(*core.CDSVedaz, spec20k);
    dm.CDSVedaz->setRecNo(10000);
    core.CDSVedaz->setRecNo(10000);
    settle();
    rows.append({"template Перенос, 5,000 into 20,000", 200,
                 timed([&] { TemplateCommands::transfer(*core.CDShab, *core.CDSVedaz); }),
                 timed([&] { action(templates, u"actTransfer")->trigger(); }), 5000});
    templates->close();

    // a block's cut and "Экспорт" of 5,000 lines
    const DataPacket spec5k = lines(Schemas::vedaz(), 5000, false);
    fresh(*dm.CDSVedaz, spec5k);
    fresh(*core.CDSVedaz, spec5k);
    base->close();
    settle();
    TBlockFrm *block = nullptr;
    const double coreCut =
        timed([&] { BlockCommands::cut(*core.CDSVedaz, BlockCommands::Source::Specification, *core.CDBl); });
    const double windowCut = timed([&] {
        const auto before = w.findChildren<TBlockFrm *>();
        action(&w, u"actBlocks")->trigger();
        for (TBlockFrm *b : w.findChildren<TBlockFrm *>()) {
            if (!before.contains(b))
                block = b;
        }
    });
    rows.append({"block cut, 5,000", 200, coreCut, windowCut, 5000});
    if (block) {
        rows.append({"block Экспорт, 5,000", 200,
                     timed([&] {
                         BlockCommands::exportTo(*core.CDBl, *core.CDSVedaz, BlockCommands::Source::Specification);
                     }),
                     timed([&] { action(block, u"actExport")->trigger(); }), 5000});
    }

    // "Импорт Файла обмена" of a 20,000-record file into 20,000 lines
    if (block)
        block->close();
    {
        QList<ExchangeFixture::Rec> recs;
        for (int i = 0; i < 20000; ++i)
            recs.append({"Клапан " + QByteArray::number(i), "КЛ", {}, {}, "шт", 1.25f, "1", {}});
        QFile obm(dir.filePath(u"list.obm"_s));
        obm.open(QIODevice::WriteOnly);
        obm.write(ExchangeFixture::exchangeFile(recs));
        obm.close();
        prompter.file = obm.fileName();
        fresh(*dm.CDSVedaz, spec20k);
        fresh(*core.CDSVedaz, spec20k);
        settle();
        rows.append({"Импорт Файла обмена, 20,000", 300,
                     timed([&] {
                         ImportCommands::appendToVedaz(
                             *core.CDSVedaz, ImportCommands::readLines(ImportCommands::Format::Exchange, obm.fileName()));
                     }),
                     timed([&] { action(&w, u"actImport")->trigger(); }), 20000});
    }

    bool ok = true;
    std::printf("%-40s %10s %10s %10s %10s %10s\n", "command", "core ms", "window ms", "goal ms", "lines kB",
                "peak kB");
    for (const Row &r : rows) {
        // the peak rises by at most twice the lines the command adds or changes
        const bool fits = r.windowMs <= 5 * r.coreMs + 50 && r.windowMs <= r.goalMs
                          && r.memory.peak <= 2 * r.lines * LineBytes / 1024;
        ok = ok && fits;
        std::printf("%s %-40s %10.1f %10.1f %10.0f %10ld %10ld\n", fits ? "ok  " : "MISS", r.command, r.coreMs,
                    r.windowMs, r.goalMs, r.lines * LineBytes / 1024, r.memory.peak);
    }
    return ok ? 0 : 1;
}
