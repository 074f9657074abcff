/*
 * Tests FilterExpression on inputs that stress its parser and its SUBSTRING arithmetic. Each
 * expression is compiled against kFields and matched against one row of values. Deep nesting must
 * be refused with the "Incorrectly formed filter expression" error, while long flat AND/OR chains
 * must be accepted and evaluated correctly. SUBSTRING must cope with start and length values that
 * are far outside the int range, negative, NaN or infinite.
 */
#include "ExpectError.h"
#include "core/data/FilterExpression.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const FieldList kFields = {FieldDef::integer(u"NRec"_s), FieldDef::string(u"Name"_s, 200), FieldDef::real(u"H"_s)};

QString repeated(const QString &part, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

} // namespace

class TstFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nesting_data();
    void nesting();
    void longChains_data();
    void longChains();
    void hugeCounts_data();
    void hugeCounts();
};

void TstFilter::nesting_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("accepted");
    // Nesting of 200 parentheses or 100 calls is accepted. 20,000 levels of parentheses, NOT or
    // calls, whether closed or not, must be refused with an error.
    QTest::newRow("200 parentheses") << repeated(u"("_s, 200) + u"Name = 'Кран'"_s + repeated(u")"_s, 200) << true;
    QTest::newRow("100 nested UPPER")
        << repeated(u"UPPER("_s, 100) + u"Name"_s + repeated(u")"_s, 100) + u" = 'КРАН'"_s << true;
    QTest::newRow("20,000 parentheses") << repeated(u"("_s, 20000) + u"Name = 'Кран'"_s + repeated(u")"_s, 20000)
                                        << false;
    QTest::newRow("20,000 opened, never closed") << repeated(u"("_s, 20000) << false;
    QTest::newRow("20,000 NOT") << repeated(u"NOT "_s, 20000) + u"Name = 'Кран'"_s << false;
    QTest::newRow("20,000 nested SUBSTRING")
        << repeated(u"SUBSTRING("_s, 20000) + u"Name"_s + repeated(u", 1)"_s, 20000) + u" = 'Кран'"_s << false;
}

void TstFilter::nesting()
{
    QFETCH(QString, expression);
    QFETCH(bool, accepted);
    if (!accepted) {
        EXPECT_ERROR([&] { FilterExpression(expression, kFields); }, u"Incorrectly formed filter expression"_s);
        return;
    }
    const FilterExpression e(expression, kFields);
    // Row values follow the order of kFields: NRec, Name, H.
    QVERIFY(e.matches({1, u"Кран"_s, 0.5}));
    QVERIFY(!e.matches({1, u"Клапан"_s, 0.5}));
}

void TstFilter::longChains_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("match");
    // 20,000 terms in a chain nest nothing: they neither fail nor overflow.
    QTest::newRow("OR, the last term true") << repeated(u"Name = 'x' OR "_s, 20000) + u"NRec = 7"_s << true;
    QTest::newRow("OR, all false") << repeated(u"Name = 'x' OR "_s, 20000) + u"NRec = 8"_s << false;
    QTest::newRow("AND, all true") << repeated(u"NRec = 7 AND "_s, 20000) + u"Name = 'Кран'"_s << true;
    QTest::newRow("AND, the last term false") << repeated(u"NRec = 7 AND "_s, 20000) + u"Name = 'x'"_s << false;
    // AND binds tighter, so the first expression reads as two AND pairs joined by OR, and its
    // second pair is true. In the next expression the parentheses let the false first term decide.
    QTest::newRow("AND binds tighter than OR") << u"Name = 'x' AND NRec = 7 OR Name = 'Кран' AND NRec = 7"_s << true;
    QTest::newRow("OR inside AND") << u"Name = 'x' AND (NRec = 7 OR Name = 'Кран')"_s << false;
}

void TstFilter::longChains()
{
    QFETCH(QString, expression);
    const FilterExpression e(expression, kFields);
    QTEST(e.matches({7, u"Кран"_s, 0.5}), "match");
}

void TstFilter::hugeCounts_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("h");
    QTest::addColumn<bool>("match");
    const QString e300 = u"1"_s + repeated(u"0"_s, 300);
    // A start past the end gives an empty string, and a huge length reads to the end of the name.
    QTest::newRow("start 1e300") << u"SUBSTRING(Name, %1) = ''"_s.arg(e300) << 0.0 << true;
    QTest::newRow("length 1e20") << u"SUBSTRING(Name, 1, 100000000000000000000) = 'Кран шаровой'"_s << 0.0 << true;
    QTest::newRow("length 1e300") << u"SUBSTRING(Name, 2, %1) = 'ран шаровой'"_s.arg(e300) << 0.0 << true;
    QTest::newRow("start from a huge field value") << u"SUBSTRING(Name, H, 2) = ''"_s << 1e300 << true;
    QTest::newRow("length from a huge field value") << u"SUBSTRING(Name, 1, H) = 'Кран шаровой'"_s << 1e300 << true;
    // NRec holds INT_MIN, so the length is negative and the result is empty.
    QTest::newRow("negative huge length") << u"SUBSTRING(Name, 1, NRec) = ''"_s << 0.0 << true;
    // A NaN start behaves like 1. An infinite length reads from position 6 to the end, and ш is
    // the sixth character of "Кран шаровой".
    QTest::newRow("start not a number") << u"SUBSTRING(Name, H, 4) = 'Кран'"_s << qQNaN() << true;
    QTest::newRow("length infinite") << u"SUBSTRING(Name, 6, H) = 'шаровой'"_s << qInf() << true;
}

void TstFilter::hugeCounts()
{
    QFETCH(QString, expression);
    QFETCH(double, h);
    const FilterExpression e(expression, kFields);
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int, so negating
    // that literal would not give an int.
    QTEST(e.matches({-2147483647 - 1, u"Кран шаровой"_s, h}), "match");
}

QTEST_GUILESS_MAIN(TstFilter)
#include "tst_filter.moc"
