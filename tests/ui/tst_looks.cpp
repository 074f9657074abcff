/*
 * Checks that every look keeps text readable. The contrast-ratio helper is first pinned against
 * known colour pairs. Then each look in turn is applied, and its palette role pairs, its
 * style-sheet text colours and two accent labels drawn in a real window are measured against one
 * minimum ratio. The per-look tests share one data table with a row for each look index from 0 to
 * Styles::Count - 1, named after the look, so a failure names the look. Looks::apply changes the
 * application palette, so each row reads QApplication::palette() only after applying its own look.
 */
#include "ui/widgets/Looks.h"
#include "ui/widgets/Ribbon.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test function. A slot ending in _data fills the table that
// its namesake is then run over, once per row.
class TstLooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastRatio_data();
    void contrastRatio();
    void everyTextIsReadable_data();
    void everyTextIsReadable();
    void accentLabelsAreReadableWhereTheyStand_data();
    void accentLabelsAreReadableWhereTheyStand();
};

namespace {

// Minimum contrast ratio that every checked text must reach. All three readability tests compare
// against this one value, so changing it tightens or loosens them together.
constexpr double Enough = 4.5;

// Fills the current test's table with a single int column, number, and one row per look, named
// after the look. It must be called from a _data slot, where QTest::addColumn and QTest::newRow
// act on the table being built.
void addLookRows()
{
    QTest::addColumn<int>("number");
    for (int n = 0; n < Styles::Count; ++n)
        QTest::newRow(qPrintable(Styles::look(n).name)) << n;
}

// The colour most pixels of an image have: the background behind a text.
QColor mostCommon(const QImage &image)
{
    // Counts each exact RGB value. Antialiased glyph edges spread over many slightly different
    // values, so the plain background normally keeps the largest single count.
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    // most starts at -1 so the first counted colour always wins. Ties keep whichever colour the
    // hash yields first, in no set order. An empty image returns QColor(0), which is opaque black.
    QRgb best = 0;
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    return QColor(best);
}

} // namespace

// Fixed pairs with their expected ratios to two decimals. 21 for black on white and 1 for a colour
// against itself mark the two ends of the scale. #777 on white lands at 4.48, just under Enough.
// The last row swaps the operands of the row before it, so the result must not depend on which
// colour is the text.
void TstLooks::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(0x336699) << QColor(0x336699) << 1.0;
    QTest::newRow("#777 on white, just short") << QColor(0x777777) << QColor(Qt::white) << 4.48;
    QTest::newRow("pure blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x0000FF) << 8.59;
}

void TstLooks::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // Compares within 0.01, the precision of the table, and prints the actual ratio on failure so
    // a near miss shows its value.
    QVERIFY2(std::abs(Styles::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(Styles::contrastRatio(a, b))));
}

void TstLooks::everyTextIsReadable_data()
{
    addLookRows();
}

void TstLooks::everyTextIsReadable()
{
    QFETCH(int, number);
    const Styles::Look &look = Styles::look(number);
    // Applied without a ribbon. Only the application palette and the look's style-sheet texts are
    // read in this test.
    Looks::apply(look, nullptr);
    const QPalette p = QApplication::palette();
    struct Pair
    {
        QPalette::ColorRole text, background;
    };
    // Each text role paired with the role it is drawn on, including placeholder and link text on
    // Base and button text straight on Window.
    const Pair pairs[] = {
        {QPalette::WindowText, QPalette::Window},      {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},     {QPalette::ButtonText, QPalette::Button},
        {QPalette::ButtonText, QPalette::Window},      {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::ToolTipText, QPalette::ToolTipBase}, {QPalette::PlaceholderText, QPalette::Base},
        {QPalette::Link, QPalette::Base},
    };
    // The Active and Inactive groups are both checked, so text stays readable when the window
    // loses focus. The Disabled group is left out.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const Pair &pair : pairs) {
            const double r = Styles::contrastRatio(p.color(group, pair.text), p.color(group, pair.background));
            QVERIFY2(r >= Enough, qPrintable(u"palette role %1 on %2: %3"_s.arg(pair.text).arg(pair.background).arg(r)));
        }
    }

    // Each entry gives one text colour with every background it can appear on, and where names the
    // place in the sheets. Every measured colour is collected in checked for the style-sheet scan
    // below.
    const QList<Looks::TextOn> texts = Looks::styleSheetTexts(look);
    QSet<QRgb> checked;
    for (const Looks::TextOn &t : texts) {
        checked << t.text.rgb();
        for (const QColor &bg : t.backgrounds) {
            const double r = Styles::contrastRatio(t.text, bg);
            QVERIFY2(r >= Enough, qPrintable(u"%1: %2 on %3: %4"_s.arg(t.where, t.text.name(), bg.name()).arg(r)));
        }
    }
    // every text colour the style sheets set is one of those checked above;
    // disabled commands are exempt, as the guidelines have it
    const QRegularExpression rule(u"([^{}]+)\\{([^}]*)\\}"_s);
    // Takes the first color: declaration in a rule body that has a six-digit lowercase hex value.
    // The ^ or separator in front keeps background-color from matching, since there the word is
    // preceded by a hyphen. Named, uppercase or three-digit colours are not seen.
    const QRegularExpression colour(u"(?:^|[;\\s])color:\\s*(#[0-9a-f]{6})"_s);
    for (const QString &sheet : {Looks::applicationStyleSheet(look), Looks::ribbonStyleSheet(look)}) {
        // Each match is one "selectors { body }" rule. A rule whose selector text contains
        // :disabled is skipped.
        for (const QRegularExpressionMatch &m : rule.globalMatch(sheet)) {
            if (m.captured(1).contains(u":disabled"_s))
                continue;
            // A colour set in a rule must be one measured above. Otherwise the whole rule is
            // printed, so the unchecked text is easy to find.
            const QRegularExpressionMatch c = colour.match(m.captured(2));
            if (c.hasMatch())
                QVERIFY2(checked.contains(QColor(c.captured(1)).rgb()), qPrintable(m.captured(0).trimmed()));
        }
    }

    // the ribbon's commands sit on a light face in every look, where the
    // standard icons, drawn for light backgrounds, stay readable
    for (const Looks::TextOn &t : texts)
        if (t.where.startsWith(u"selected tab, groups"_s))
            for (const QColor &bg : t.backgrounds)
                QVERIFY2(Styles::luminance(bg) > 0.5, qPrintable(bg.name()));
}

void TstLooks::accentLabelsAreReadableWhereTheyStand_data()
{
    addLookRows();
}

void TstLooks::accentLabelsAreReadableWhereTheyStand()
{
    QFETCH(int, number);
    const Styles::Look &look = Styles::look(number);
    // Builds a window with a ribbon holding one accent label inside a group, plus a second accent
    // label below the ribbon on the window itself. This way both kinds of background are measured.
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    auto *ribbon = new Ribbon(u"Подготовка спецификации"_s);
    l->addWidget(ribbon);
    const int tab = ribbon->addTab(u"Настройка"_s);
    auto *inRibbon = new QLabel(u"Количество строк на первом листе"_s);
    inRibbon->setProperty("accent", true);
    ribbon->addGroup(tab, u"Настройка визуальных параметров"_s)->addWidget(inRibbon);
    auto *onWindow = new QLabel(u"ACAD (графа Наименование)"_s);
    onWindow->setProperty("accent", true);
    l->addWidget(onWindow);
    // The ribbon is passed to apply, so its styling is in effect when the window is grabbed below.
    Looks::apply(look, ribbon);
    window.show();
    // grab needs a shown, exposed window. Without waiting, the pixels behind the labels may not be
    // painted yet.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const struct
    {
        QLabel *label;
        QColor expected;
    } labels[] = {{inRibbon, look.faceAccentText}, {onWindow, look.windowAccentText}};
    for (const auto &it : labels) {
        // The label's foreground must be exactly the look's accent for its place: the face accent
        // inside the ribbon and the window accent on the window.
        const QColor text = it.label->palette().color(it.label->foregroundRole());
        QCOMPARE(text.name(), it.expected.name());
        // the background as drawn, whatever paints it
        const QColor behind = mostCommon(window.grab(it.label->geometry().translated(
                                                             it.label->parentWidget()->mapTo(&window, QPoint())))
                                             .toImage());
        // behind is found by mapping the label's geometry into window coordinates through its
        // parent, grabbing that rectangle, and taking its most common pixel. This measures what is
        // actually painted, not what any palette claims.
        const double r = Styles::contrastRatio(text, behind);
        QVERIFY2(r >= Enough, qPrintable(u"%1 on %2: %3"_s.arg(text.name(), behind.name()).arg(r)));
    }
}

// Creates the QApplication that the palette and window checks need and runs every slot in
// declaration order.
QTEST_MAIN(TstLooks)
#include "tst_looks.moc"
