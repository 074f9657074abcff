#include "data/Table.h"
#include <QTest>
class TstTable : public QObject { Q_OBJECT private Q_SLOTS: void smoke() { Table t(QStringLiteral("t")); } };
QTEST_GUILESS_MAIN(TstTable)
#include "tst_table.moc"
