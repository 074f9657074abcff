/*
 * Drives the main window's settings page, colour selector, style menu and quick-access bar, and
 * checks both what each control shows and what it writes through m_store. init() runs setUp()
 * before each slot, and every slot calls start() to build the window w before using it. Results
 * are mostly read back from the store rather than from the widgets, so each check covers the
 * control and its persistence together.
 */
#include "AppFixture.h"
#include "ui/widgets/ColorSelector.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Ribbon.h"
#include "ui/widgets/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Qt Test runs init() before and cleanup() after each private slot, so every test gets a fresh
// fixture; stylesAreChosenAndKept also calls the pair itself to restart with a stored value.
class TstSettingsPage : public QObject, public AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void settingsPageStoresWithFallbacks();
    void colourChoiceShadesAndStores();
    void stylesAreChosenAndKept();
    void quickAccessMovesBelow();
};

void TstSettingsPage::settingsPageStoresWithFallbacks()
{
    start();
    auto *acad = w->findChild<QSpinBox *>(u"EdKolStrACAD"_s);
    auto *first = w->findChild<QSpinBox *>(u"EdKol1List"_s);
    QCOMPARE(acad->value(), 65);
    QCOMPARE(first->value(), 23);
    // Ctrl+A selects all the text and Backspace clears it, leaving the spin box with no number at
    // all, which setValue could not produce.
    QTest::keyClick(acad, Qt::Key_A, Qt::ControlModifier); // the user empties the field
    QTest::keyClick(acad, Qt::Key_Backspace);
    first->setValue(30);
    // With the settings tab current, quickSave writes the page's values; the last check shows that
    // the document is left unsaved.
    w->ribbon()->setCurrentTab(TVedazFr::SettingsTab);
    w->quickSave();
    // The emptied field is stored as neither its shown 65 nor zero, but as the fallback 23;
    // Kol1List keeps the typed 30.
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::KolStrACAD), std::optional<qint32>(23));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol1List), std::optional<qint32>(30));
    // The colours were never touched, yet their starting values 255 and 210 are written with the
    // rest of the page.
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Color1), std::optional<qint32>(255));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Color2), std::optional<qint32>(210));
    QCOMPARE(doc->fileName(), QString()); // nothing of the document was saved
}

void TstSettingsPage::colourChoiceShadesAndStores()
{
    start();
    addLines({u"a"_s, u"b"_s});
    w->findChild<QSpinBox *>(u"EdKol2List"_s)->setValue(31); // typed, not yet saved
    auto *left = w->findChild<ColorSelector *>(u"ColorSelector1"_s);
    QCOMPARE(left->color(), 255u);
    left->click();
    QFrame *palette = left->palettePopup();
    QTRY_VERIFY(palette->isVisible());
    QCOMPARE(palette->findChild<QToolButton *>(u"Swatch5"_s)->toolTip(), u"navy"_s);
    QCOMPARE(palette->findChild<QToolButton *>(u"Swatch33"_s)->toolTip(), u"10079487"_s);
    // A swatch click applies the colour at once, with no save command and without closing the
    // palette.
    palette->findChild<QToolButton *>(u"Swatch5"_s)->click();
    QVERIFY(palette->isVisible()); // the palette stays open
    // Navy is stored as 0x800000, while the grid gradient below ends in QColor(0, 0, 0x80): the
    // stored integer holds blue in its high byte and red in its low byte.
    QCOMPARE(left->color(), 0x800000u);
    // The pick also writes the unsaved Kol2List value 31, so choosing a colour stores the whole
    // page.
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Color1), std::optional<qint32>(0x800000));
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Kol2List), std::optional<qint32>(31));
    // Row 1, column 2 of the main grid gets a linear gradient whose last stop is the chosen
    // colour.
    const QVariant brush = w->grid()->model()->data(w->grid()->model()->index(1, 2), TableModel::GradientRole);
    QCOMPARE(brush.value<QBrush>().style(), Qt::LinearGradientPattern);
    QCOMPARE(brush.value<QBrush>().gradient()->stops().last().second, QColor(0, 0, 0x80));
    // "Больше цветов" through the colour dialog
    m_prompter->colors.enqueue(QColor(0x12, 0x34, 0x56));
    // The dialog answers QColor(0x12, 0x34, 0x56); in the same byte order this becomes 0x563412.
    palette->findChild<QPushButton *>(u"ColorMore"_s)->click();
    QCOMPARE(left->color(), 0x563412u);
    palette->findChild<QPushButton *>(u"ColorAutomatic"_s)->click();
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::Color1), std::optional<qint32>(0));
    // The palette stayed open through every pick, so it is hidden here, before teardown.
    palette->hide();
}

void TstSettingsPage::stylesAreChosenAndKept()
{
    // The style is written before start() so that the window reads it while it is built.
    m_store->writeInteger(Registry::ProgramKey, Registry::StyleFrm, 20);
    start();
    QAction *button = w->action(u"actStyle"_s);
    QCOMPARE(button->text(), u"Office 2007 Luna"_s); // 20 only repaints
    QStringList menu;
    for (QAction *a : w->findChild<QMenu *>(u"StyleMenu"_s)->actions())
        menu << a->text();
    QCOMPARE(menu.mid(0, 4), (QStringList{u"Office 2007 Luna"_s, u"Office 2007 Obsidian"_s, u"Office 2007 Silver"_s,
                                          u"Office 2003 Blue"_s}));
    const QColor before = QApplication::palette().color(QPalette::Window);
    // Triggering a style entry both stores its number and renames the ribbon's style button.
    w->findChild<QAction *>(u"actStyle9"_s)->trigger();
    QCOMPARE(m_store->readInteger(Registry::ProgramKey, Registry::StyleFrm), std::optional<qint32>(9));
    QCOMPARE(button->text(), u"Windows 7"_s);
    w->findChild<QAction *>(u"actStyle10"_s)->trigger();
    // Style 10 replaces the application palette; a lightness below 100 on QColor's 0–255 scale
    // means a dark window colour.
    QVERIFY(QApplication::palette().color(QPalette::Window) != before);
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100); // Black is dark
    // Restarting with StyleFrm 9 already stored shows that the choice carries over into a new
    // window.
    cleanup();
    init();
    m_store->writeInteger(Registry::ProgramKey, Registry::StyleFrm, 9);
    start();
    QCOMPARE(w->action(u"actStyle"_s)->text(), u"Windows 7"_s);
}

void TstSettingsPage::quickAccessMovesBelow()
{
    start();
    auto *bar = w->ribbon()->findChild<QWidget *>(u"RibbonQuickAccess"_s);
    const int above = bar->mapTo(w, QPoint()).y();
    w->action(u"actQuickBelow"_s)->trigger();
    // QTRY waits for the relayout; below the ribbon, the bar sits more than 50 pixels lower in w's
    // coordinates.
    QTRY_VERIFY(bar->mapTo(w, QPoint()).y() > above + 50);
    w->action(u"actQuickAbove"_s)->trigger();
    // Moving it back restores exactly the starting position.
    QTRY_COMPARE(bar->mapTo(w, QPoint()).y(), above);
    QAction *minimize = w->ribbon()->findChild<QAction *>(u"actMinimizeRibbon"_s);
    minimize->trigger();
    QVERIFY(minimize->isChecked());
}

QTEST_MAIN(TstSettingsPage)
#include "tst_settingspage.moc"
