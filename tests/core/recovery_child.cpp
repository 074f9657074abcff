// The program tst_recovery kills: it adds one category through a recovery
// store under ROOT, with the list bound to ORIGINAL, prints "written" once
// the copy is on disk and then runs until it is killed.
#include "core/data/Schemas.h"
#include "core/document/Recovery.h"
#include "TestTables.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: recovery_child ROOT ORIGINAL\n", stderr);
        return 2;
    }
    RecoveryStore store(args.at(1));
    store.setDelay(50);
    auto t = makeTable(u"CDKat"_s, Schemas::kat());
    t->setFileName(args.at(2));
    store.watch(*t, u"CDKat"_s, u"Категории"_s);
    QObject::connect(&store, &RecoveryStore::written, [] {
        std::fputs("written\n", stdout);
        std::fflush(stdout);
    });
    t->append();
    t->setValue(u"NameKat", u"Задвижки"_s);
    t->post();
    return QCoreApplication::exec();
}
