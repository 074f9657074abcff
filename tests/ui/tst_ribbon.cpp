/*
 * Checks the Ribbon widget on RibbonWindow, whose three tabs are filled like a main window's
 * ribbon; init() rebuilds the window at width Wide and activates it for every test. Narrowing the
 * window must fold groups from the right while respecting keep priorities. Each folded group's
 * drop-down must still reach its commands and widgets, which reachableActions verifies by
 * triggering entries and recording triggered signals. Further tests cover per-tab fold state,
 * two-line large captions and the static key-tip assignment Ribbon::keyTipsFor. Keyboard tests
 * show key tips with Alt, pick tabs with letters, run commands or focus fields, and step back with
 * Escape.
 */
#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

// room for every group of the busiest tab
constexpr int Wide = 2400;

// A window whose ribbon is built as the main window builds its own: large and
// small buttons, icon-only buttons, a button with a menu, groups of widgets.
class RibbonWindow : public QWidget
{
public:
    // Tests find groups by position in groups(0), nine in all: 0 Буфер, 1 Редактирование, 2 Блоки,
    // last Профиль. The export tab holds one group of four buttons, and the settings tab one group
    // of spin boxes with labels.
    RibbonWindow()
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        ribbon = new Ribbon(u"Подготовка спецификации"_s, this);
        l->addWidget(ribbon);
        l->addStretch();
        const int file = ribbon->addTab(u"Файл"_s);
        const int exportTab = ribbon->addTab(u"Экспорт"_s);
        const int settings = ribbon->addTab(u"Настройка"_s);

        RibbonGroup *g = ribbon->addGroup(file, u"Буфер"_s);
        g->addLarge(act(u"Вставить"_s, QStyle::SP_DialogApplyButton));
        g->addSmall(act(u"Вырезать"_s));
        g->addSmall(act(u"Копировать"_s));
        g = ribbon->addGroup(file, u"Редактирование"_s);
        for (const QString &c : {u"Добавить"_s, u"Вставить"_s, u"Удалить"_s})
            g->addLarge(act(c, QStyle::SP_FileIcon));
        // The arrow buttons have no caption, only a hint, and both hints share one title, so the
        // first tab shows two key tips under that name.
        QAction *down = act(QString(), QStyle::SP_ArrowDown);
        Ribbon::setHint(down, u"Перемещение"_s, u"записи на одну позицию ниже"_s);
        g->addSmall(down);
        QAction *up = act(QString(), QStyle::SP_ArrowUp);
        Ribbon::setHint(up, u"Перемещение"_s, u"записи на одну позицию выше"_s);
        g->addSmall(up);
        g->addSmall(act(u"Показать"_s));
        g->addLarge(act(u"Сортировка"_s));
        g = ribbon->addGroup(file, u"Блоки"_s);
        // Its key tip is named by its accessible name. The object name is how tests find it inside
        // a folded group's panel.
        auto *edit = new QLineEdit;
        edit->setObjectName(u"FiltEdit"_s);
        edit->setFixedWidth(120);
        edit->setAccessibleName(u"Значение группировки"_s);
        g->addWidget(edit);
        g->addSmall(act(u"Группировка"_s));
        g->addSmall(act(u"Отмена группировки"_s));
        g->addLarge(act(u"Блоки"_s, QStyle::SP_DirIcon));
        g = ribbon->addGroup(file, u"Навигация"_s);
        g->addSmall(act(u"Переход"_s));
        // The trailing space keeps this caption, and so its object name, distinct from the one
        // above.
        g->addSmall(act(u"Переход "_s));
        g->addLarge(act(u"Поиск"_s));
        g = ribbon->addGroup(file, u"Импорт"_s);
        g->addLarge(act(u"Импорт Файла обмена"_s, QStyle::SP_ArrowRight));
        g = ribbon->addGroup(file, u"Открыть базу спецификации"_s);
        g->addLarge(act(u"Открыть Базу Спец."_s, QStyle::SP_DriveHDIcon));
        g = ribbon->addGroup(file, u"Инструменты"_s);
        g->addLarge(act(u"Категории"_s, QStyle::SP_DirOpenIcon));
        g->addLarge(act(u"Шаблоны"_s));
        g = ribbon->addGroup(file, u"Стили"_s);
        // InstantPopup makes a click open the menu instead of triggering the default action, so
        // that action is left out of the expected reachable ones.
        styleButton = g->addLarge(act(u"Office 2007 Obsidian"_s, QStyle::SP_DesktopIcon));
        auto *styleMenu = new QMenu(styleButton);
        styleChoice = styleMenu->addAction(u"Windows 7"_s);
        styleButton->setMenu(styleMenu);
        styleButton->setPopupMode(QToolButton::InstantPopup);
        g = ribbon->addGroup(file, u"Профиль"_s);
        g->addLarge(act(u"Профили"_s, QStyle::SP_FileDialogInfoView));
        // The editable combo has a QLineEdit child of its own, which the one-command check in
        // everydayGroupsStayOpenLongest also counts.
        auto *box = new QWidget;
        auto *bl = new QVBoxLayout(box);
        bl->addWidget(new QLabel(u"Активный профиль"_s));
        auto *combo = new QComboBox;
        combo->setObjectName(u"DBComboBox1"_s);
        combo->setEditable(true);
        combo->setFixedWidth(170);
        bl->addWidget(combo);
        g->addWidget(box);

        g = ribbon->addGroup(exportTab, u"Экспорт"_s);
        for (const QString &c : {u"А4-книжка"_s, u"А4-альбом"_s, u"А3 "_s, u"Печать"_s})
            g->addLarge(act(c, QStyle::SP_FileIcon));
        // The key tips of these spin boxes are named by the label in the same grid row.
        g = ribbon->addGroup(settings, u"Количество символов в одной строке"_s);
        auto *fields = new QWidget;
        auto *grid = new QGridLayout(fields);
        grid->addWidget(new QLabel(u"ACAD (графа Наименование)"_s), 0, 0);
        grid->addWidget(new QSpinBox, 0, 1);
        grid->addWidget(new QLabel(u"MS Word (графа Наименование)"_s), 1, 0);
        auto *word = new QSpinBox;
        word->setObjectName(u"EdKolStrWord"_s);
        grid->addWidget(word, 1, 1);
        g->addWidget(fields);

        // Quick-access actions get numbered key tips. They lie outside tab 0, so they are excluded
        // from its expected reachable actions.
        for (const QString &c : {u"Отменить"_s, u"Сохранение"_s})
            ribbon->addQuickAccess(act(c, QStyle::SP_DialogSaveButton));
        // styleChoice comes from QMenu::addAction rather than act(), so it is named and listed
        // here to count in the reach checks.
        styleChoice->setObjectName(u"Windows 7"_s);
        actions << styleChoice;
    }

    // The action is owned by the window and listed in actions. Without a caption its object name
    // is icon plus the list size at that moment: the down arrow, made after six captioned actions,
    // is icon6 and the up arrow icon7. The two actions captioned Вставить share one object name.
    QAction *act(const QString &caption, QStyle::StandardPixmap icon = QStyle::SP_FileIcon)
    {
        auto *a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(caption.isEmpty() ? u"icon%1"_s.arg(actions.size()) : caption);
        actions << a;
        return a;
    }

    // Returns the folded groups of a tab, in the tab's group order.
    QList<RibbonGroup *> collapsed(int tab) const
    {
        QList<RibbonGroup *> c;
        for (RibbonGroup *g : ribbon->groups(tab))
            if (g->isCollapsed())
                c << g;
        return c;
    }

    Ribbon *ribbon;
    QToolButton *styleButton;
    QAction *styleChoice;
    // Holds every action made by act() plus styleChoice; tests walk it to find actions and to
    // attach spies.
    QList<QAction *> actions;
};

class TstRibbon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void narrowWindowCollapsesGroupsFromTheRight_data();
    void narrowWindowCollapsesGroupsFromTheRight();
    void everydayGroupsStayOpenLongest();
    void eachTabKeepsItsOwnState();
    void largeCaptionsShowWhole();
    void keyTipsFor_data();
    void keyTipsFor();
    void altShowsKeyTipsAndLettersRunCommands();
    void escapeStepsBackAndMouseLeaves();

private:
    void resizeTo(int width);
    // The actions a user reaches: on a shown button, or by choosing an entry
    // of a collapsed group's drop-down (directly or in the panel it shows).
    QSet<QAction *> reachableActions(int tab);
    void pressAlt();
    void type(const QString &text);

    // Rebuilt in init() and destroyed in cleanup(), so each test starts unfolded at width Wide.
    std::unique_ptr<RibbonWindow> m_w;
};

void TstRibbon::init()
{
    // The window must be exposed and active, because Alt, key tips and typed letters reach the
    // ribbon as key events sent to it.
    m_w = std::make_unique<RibbonWindow>();
    m_w->resize(Wide, 400);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    m_w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
}

void TstRibbon::cleanup()
{
    m_w.reset();
}

// Waits until the ribbon has the new width, then processes pending events so folding has settled
// before groups are read.
void TstRibbon::resizeTo(int width)
{
    m_w->resize(width, 400);
    QTRY_COMPARE(m_w->ribbon->width(), width);
    QCoreApplication::processEvents();
}

QSet<QAction *> TstRibbon::reachableActions(int tab)
{
    QSet<QAction *> reached;
    for (QAction *a : std::as_const(m_w->actions))
        connect(a, &QAction::triggered, this, [&reached, a] { reached << a; });
    for (RibbonGroup *g : m_w->ribbon->groups(tab)) {
        // An open group counts its visible buttons' actions and every action of a button's menu,
        // without triggering anything.
        if (!g->isCollapsed()) {
            for (QToolButton *b : g->buttons()) {
                if (b->isVisible())
                    reached << b->defaultAction();
                if (b->menu())
                    for (QAction *a : b->menu()->actions())
                        reached << a;
            }
            continue;
        }
        QToolButton *drop = g->collapsedButton();
        // A folded button that is hidden, or whose right edge reaches past its parent, is off
        // screen, so nothing in it counts.
        if (!drop->isVisible() || drop->geometry().right() >= drop->parentWidget()->width())
            continue;
        QMenu *menu = drop->menu();
        // Without a menu the folded button runs its command itself. In MenuButtonPopup mode its
        // main part runs the group's namesake command; in both cases the triggered signal records
        // it.
        if (!menu || drop->popupMode() == QToolButton::MenuButtonPopup) // the group's own command
            drop->click();
        if (!menu)
            continue;
        menu->popup(drop->mapToGlobal(QPoint(0, drop->height())));
        // In the shown panel a widget action is searched for visible buttons, a submenu adds its
        // actions, and a plain entry is triggered so the signal records it.
        for (QAction *item : menu->actions()) {
            if (auto *wa = qobject_cast<QWidgetAction *>(item)) {
                for (QToolButton *b : wa->defaultWidget()->findChildren<QToolButton *>())
                    if (b->isVisible())
                        reached << b->defaultAction();
            } else if (item->menu()) {
                for (QAction *a : item->menu()->actions())
                    reached << a;
            } else {
                item->trigger();
            }
        }
        menu->hide();
    }
    for (QAction *a : std::as_const(m_w->actions))
        disconnect(a, &QAction::triggered, this, nullptr);
    return reached;
}

void TstRibbon::narrowWindowCollapsesGroupsFromTheRight_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("someCollapse");
    // At Wide nothing folds, while at 1366 and 1000 at least one group of the first tab must fold.
    QTest::newRow("wide") << Wide << false;
    QTest::newRow("1366") << 1366 << true;
    QTest::newRow("1000") << 1000 << true;
}

void TstRibbon::everydayGroupsStayOpenLongest()
{
    // the second group is the one kept; the last one still gives way first
    const QList<RibbonGroup *> groups = m_w->ribbon->groups(0);
    // Priorities are set before narrowing. At 1100 pixels group 1, given 10, stays open, while
    // group 2 and the last group, given 1, fold.
    groups.at(1)->setKeepPriority(10);
    groups.last()->setKeepPriority(1);
    resizeTo(1100);
    QVERIFY(!groups.at(1)->isCollapsed());
    QVERIFY(groups.at(2)->isCollapsed());
    QVERIFY(groups.last()->isCollapsed());
    // a command pressed in a folded group's panel closes the panel
    QMenu *panel = groups.at(2)->collapsedButton()->menu();
    panel->popup(groups.at(2)->collapsedButton()->mapToGlobal(QPoint()));
    QTRY_VERIFY(panel->isVisible());
    // Clicking a command inside the open panel must close it.
    groups.at(2)->buttons().first()->click();
    QTRY_VERIFY(!panel->isVisible());
    // a group of one command folds into that command, one click away,
    // rather than into a panel that holds it alone; a command named as its
    // group is run by the folded button, not offered again in the panel
    resizeTo(500);
    // Блоки holds an action named like the group, its namesake. The folded button's main part runs
    // it when clicked at (8, 8), away from the arrow, while the namesake's own button stays
    // invisible.
    RibbonGroup *blocks = groups.at(2);
    QCOMPARE(blocks->namesake()->text(), blocks->title());
    QCOMPARE(blocks->collapsedButton()->popupMode(), QToolButton::MenuButtonPopup);
    QVERIFY(!blocks->namesake()->isVisibleTo(m_w.get()));
    QSignalSpy blocksRan(blocks->namesake()->defaultAction(), &QAction::triggered);
    QTest::mouseClick(blocks->collapsedButton(), Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(blocksRan.size(), 1);
    // At 500 pixels every group is folded and has a visible folded button with an accessible name.
    for (RibbonGroup *g : groups) {
        QVERIFY(g->isCollapsed());
        QToolButton *folded = g->collapsedButton();
        QVERIFY(folded->isVisibleTo(m_w.get()));
        QVERIFY(!folded->accessibleName().isEmpty());
        // Only groups with one button and no line edit go on to the click check, and line edits
        // inside editable combos count too. The Стили button shares its own menu with its folded
        // button; any other lone command runs on one click of the folded button.
        if (g->buttons().size() + g->findChildren<QLineEdit *>().size() > 1)
            continue;
        QAction *command = g->buttons().first()->defaultAction();
        if (QMenu *own = g->buttons().first()->menu()) {
            QCOMPARE(folded->menu(), own); // the styles' list, as the button has it
            continue;
        }
        QSignalSpy ran(command, &QAction::triggered);
        QTest::mouseClick(folded, Qt::LeftButton);
        QCOMPARE(ran.size(), 1);
    }
}

void TstRibbon::narrowWindowCollapsesGroupsFromTheRight()
{
    QFETCH(int, width);
    QFETCH(bool, someCollapse);
    resizeTo(width);
    const QList<RibbonGroup *> groups = m_w->ribbon->groups(0);
    const QList<RibbonGroup *> collapsed = m_w->collapsed(0);
    QCOMPARE(!collapsed.isEmpty(), someCollapse);
    // everything fits, and no collapsed group would fit again in the room left
    QVERIFY(collapsed.size() < groups.size());
    // Room is the free space right of the last group. Unfolding a group costs fullWidth minus
    // collapsedWidth, so every folded group must cost more: for example 300 minus 60 is 240, which
    // cannot fit in 40.
    const int room = groups.first()->parentWidget()->contentsRect().right()
                     - groups.last()->geometry().right();
    for (RibbonGroup *g : collapsed)
        QVERIFY2(g->fullWidth() - g->collapsedWidth() > room, qPrintable(g->title()));
    // among equal priorities the rightmost group gives way first
    if (!collapsed.isEmpty())
        QVERIFY(groups.last()->isCollapsed());
    for (RibbonGroup *g : groups) {
        // Every group ends inside its parent, and its folded button is shown exactly when it is
        // folded.
        QVERIFY2(g->geometry().right() < g->parentWidget()->width(), qPrintable(g->title()));
        QCOMPARE(g->collapsedButton()->isVisible(), g->isCollapsed());
    }
    if (!collapsed.isEmpty()) {
        // named by its title, or by its one command where that is shorter
        QToolButton *drop = collapsed.first()->collapsedButton();
        // Long captions carry a newline, joined with a space here before being compared to the
        // title or to the lone command's icon text.
        const QString shown = drop->text().replace(u'\n', u' ');
        QVERIFY2(shown == collapsed.first()->title()
                     || shown == collapsed.first()->buttons().first()->defaultAction()->iconText(),
                 qPrintable(shown));
        QVERIFY(!drop->icon().isNull());
    }

    // the style button only opens its menu: its action is a caption, not a command
    QSet<QAction *> expected;
    // The exclusions are the style button's action and the export and quick-access captions, which
    // are not on tab 0; А3 keeps its trailing space to match.
    for (QAction *a : std::as_const(m_w->actions))
        if (a != m_w->styleButton->defaultAction() && !QStringList{u"А4-книжка"_s, u"А4-альбом"_s, u"А3 "_s, u"Печать"_s, u"Отменить"_s, u"Сохранение"_s}.contains(a->text()))
            expected << a;
    const QSet<QAction *> reached = reachableActions(0);
    for (QAction *a : std::as_const(expected))
        QVERIFY2(reached.contains(a), qPrintable(a->objectName()));

    // a group holding widgets shows them in its drop-down
    if (RibbonGroup *blocks = groups.at(2); blocks->isCollapsed()) {
        // The Блоки line edit travels in a QWidgetAction, the first entry of the folded group's
        // drop-down.
        auto *wa = qobject_cast<QWidgetAction *>(blocks->collapsedButton()->menu()->actions().value(0));
        QVERIFY(wa);
        QVERIFY(wa->defaultWidget()->findChild<QLineEdit *>(u"FiltEdit"_s));
    }

    // Once widened again, nothing is folded and the widgets lent to panels are visible on the
    // ribbon.
    resizeTo(Wide);
    QVERIFY(m_w->collapsed(0).isEmpty());
    QVERIFY(m_w->ribbon->findChild<QLineEdit *>(u"FiltEdit"_s)->isVisible());
    QVERIFY(m_w->ribbon->findChild<QComboBox *>(u"DBComboBox1"_s)->isVisible());
}

void TstRibbon::eachTabKeepsItsOwnState()
{
    // At 1000 pixels the first tab folds some groups while the four-button export tab fits whole.
    // Returning to tab 0 gives the same folded list, and its first group starts at the left edge.
    resizeTo(1000);
    const QList<RibbonGroup *> fileCollapsed = m_w->collapsed(0);
    QVERIFY(!fileCollapsed.isEmpty());
    m_w->ribbon->setCurrentTab(1);
    QTRY_VERIFY(m_w->ribbon->groups(1).first()->isVisible());
    QVERIFY(m_w->collapsed(1).isEmpty());
    for (QToolButton *b : m_w->ribbon->groups(1).first()->buttons())
        QVERIFY(b->isVisible());
    m_w->ribbon->setCurrentTab(0);
    QTRY_VERIFY(m_w->ribbon->groups(0).first()->isVisible());
    QCOMPARE(m_w->collapsed(0), fileCollapsed);
    QVERIFY(m_w->ribbon->groups(0).first()->x() <= 4); // no scrolled-away start
}

void TstRibbon::largeCaptionsShowWhole()
{
    QAction *style = m_w->styleButton->defaultAction();
    // For each caption the button must grow to its size hint and show the caption on at most two
    // lines split at spaces, each line narrower than the button; the action's text stays unsplit.
    for (const QString &name : {u"Office 2007 Obsidian"_s, u"Office 2003 Classic"_s, u"Офис 2010 Silver"_s}) {
        style->setText(name);
        QCoreApplication::processEvents();
        QTRY_VERIFY(m_w->styleButton->width() >= m_w->styleButton->sizeHint().width());
        const QStringList lines = m_w->styleButton->text().split(u'\n');
        QCOMPARE(lines.join(u' '), name);
        QVERIFY(lines.size() <= 2);
        for (const QString &line : lines)
            QVERIFY2(m_w->styleButton->fontMetrics().horizontalAdvance(line) < m_w->styleButton->width(),
                     qPrintable(line));
        QCOMPARE(style->text(), name); // the action keeps its caption
    }
}

void TstRibbon::keyTipsFor_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("tips");
    QTest::newRow("first letters") << QStringList{u"Файл"_s, u"Экспорт"_s, u"Настройка"_s}
                                   << QStringList{u"Ф"_s, u"Э"_s, u"Н"_s};
    // Each caption takes its first unused letter, compared without case and shown in upper case.
    // Вставить takes В, Вырезать moves on to Ы, and вставить, with в taken, gets С.
    QTest::newRow("first free letter") << QStringList{u"Вставить"_s, u"Вырезать"_s, u"вставить"_s}
                                       << QStringList{u"В"_s, u"Ы"_s, u"С"_s};
    // Digits are free characters too: А4-альбом finds А taken and gets 4.
    QTest::newRow("latin and digits") << QStringList{u"А3 "_s, u"А4-альбом"_s, u"Office"_s}
                                      << QStringList{u"А"_s, u"4"_s, u"O"_s};
    // When a caption has no free letter, two-character tips appear, and the expected tips keep
    // none a prefix of another: ab gets A1 and Ab gets AB.
    QTest::newRow("letters run out: two letters") << QStringList{u"Ab"_s, u"Ba"_s, u"ab"_s}
                                                  << QStringList{u"AB"_s, u"B"_s, u"A1"_s};
    // A caption without letters gets a digit, and x gets X.
    QTest::newRow("no letters") << QStringList{QString(), u"x"_s} << QStringList{u"1"_s, u"X"_s};
}

void TstRibbon::keyTipsFor()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, tips);
    // keyTipsFor is static and returns one tip per caption, in caption order.
    const QStringList got = Ribbon::keyTipsFor(captions);
    QCOMPARE(got, tips);
}

void TstRibbon::pressAlt()
{
    // A press and release of Alt with no key in between is what shows key tips.
    QTest::keyPress(m_w.get(), Qt::Key_Alt);
    QTest::keyRelease(m_w.get(), Qt::Key_Alt);
}

void TstRibbon::type(const QString &text)
{
    // Each character is sent as text with Key_unknown, so the ribbon must match tips by the typed
    // character, as needed for Cyrillic letters.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, m_w.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void TstRibbon::altShowsKeyTipsAndLettersRunCommands()
{
    Ribbon *r = m_w->ribbon;
    QVERIFY(r->shownKeyTips().isEmpty());
    pressAlt();
    QMap<QString, QString> tips = r->shownKeyTips();
    QCOMPARE(tips.value(u"Ф"_s), u"Файл"_s);
    QCOMPARE(tips.value(u"Э"_s), u"Экспорт"_s);
    QCOMPARE(tips.value(u"Н"_s), u"Настройка"_s);
    QVERIFY(tips.contains(u"1"_s)); // the quick-access bar is numbered
    // Each badge is a QLabel named RibbonKeyTip and must lie wholly inside the ribbon.
    for (QLabel *badge : r->findChildren<QLabel *>(u"RibbonKeyTip"_s))
        QVERIFY(r->rect().contains(badge->geometry()));

    // The lower-case letter picks the tab whose tip is Э, and then one tip is shown per command of
    // that tab.
    type(u"э"_s);
    QCOMPARE(r->currentTab(), 1);
    QTest::qWait(50); // the page brought forward lays itself out
    tips = r->shownKeyTips();
    QCOMPARE(tips.size(), 4);
    // each badge stands on a command of the tab
    for (QLabel *badge : r->findChildren<QLabel *>(u"RibbonKeyTip"_s)) {
        bool onButton = false;
        for (QToolButton *b : r->groups(1).first()->buttons())
            onButton = onButton || QRect(b->mapTo(r, QPoint()), b->size()).contains(badge->geometry().center());
        QVERIFY2(onButton, qPrintable(badge->text()));
    }
    QAction *print = nullptr;
    for (QAction *a : std::as_const(m_w->actions))
        if (a->text() == u"Печать"_s)
            print = a;
    QSignalSpy spy(print, &QAction::triggered);
    // Typing Печать's tip in lower case fires that action once and ends the tips.
    type(tips.key(u"Печать"_s).toLower());
    QCOMPARE(spy.count(), 1);
    QVERIFY(r->shownKeyTips().isEmpty()); // a command ends the key tips

    // on the busy first tab every command gets its own tip; Latin keys of the
    // same places on the keyboard work too ("A" is where "Ф" is)
    resizeTo(Wide);
    pressAlt();
    // Latin A, on the key that carries Ф, opens the first tab's tips.
    QTest::keyClick(m_w.get(), Qt::Key_A);
    QCOMPARE(r->currentTab(), 0);
    tips = r->shownKeyTips();
    // Each button and each other control of every group gets its own tip.
    int buttons = 0;
    for (RibbonGroup *g : r->groups(0))
        buttons += int(g->buttons().size() + g->controls().size());
    QCOMPARE(tips.size(), buttons);
    QCOMPARE(tips.value(u"К"_s), u"Копировать"_s);
    QVERIFY(tips.values().count(u"Перемещение"_s) == 2);
    QAction *copy = m_w->findChild<QAction *>(u"Копировать"_s);
    QSignalSpy copied(copy, &QAction::triggered);
    type(u"к"_s);
    QCOMPARE(copied.count(), 1);

    // a widget's tip gives it the focus
    pressAlt();
    type(u"ф"_s);
    // The line edit's tip is looked up under its accessible name.
    type(r->shownKeyTips().key(u"Значение группировки"_s).toLower());
    QTRY_VERIFY(r->findChild<QLineEdit *>(u"FiltEdit"_s)->hasFocus());

    // a field is named by the label beside it
    pressAlt();
    type(u"н"_s);
    QTest::qWait(50);
    tips = r->shownKeyTips();
    // Here Latin A is itself a tip, named by the ACAD label.
    QCOMPARE(tips.value(u"A"_s), u"ACAD (графа Наименование)"_s);
    type(tips.key(u"MS Word (графа Наименование)"_s).toLower());
    QTRY_VERIFY(r->findChild<QSpinBox *>(u"EdKolStrWord"_s)->hasFocus());
}

void TstRibbon::escapeStepsBackAndMouseLeaves()
{
    Ribbon *r = m_w->ribbon;
    pressAlt();
    type(u"ф"_s);
    QVERIFY(r->shownKeyTips().contains(u"К"_s));
    // The first Escape goes back from the tab's command tips to the tab tips, and the second
    // removes them all.
    QTest::keyClick(m_w.get(), Qt::Key_Escape);
    QCOMPARE(r->shownKeyTips().value(u"Ф"_s), u"Файл"_s);
    QTest::keyClick(m_w.get(), Qt::Key_Escape);
    QVERIFY(r->shownKeyTips().isEmpty());

    // Alt held with another key is a shortcut, not key tips
    QTest::keyPress(m_w.get(), Qt::Key_Alt);
    QTest::keyClick(m_w.get(), Qt::Key_S, Qt::AltModifier);
    QTest::keyRelease(m_w.get(), Qt::Key_Alt);
    QVERIFY(r->shownKeyTips().isEmpty());

    pressAlt();
    QVERIFY(!r->shownKeyTips().isEmpty());
    // The point (10, 350) lies in the stretch below the ribbon, so this click lands off it.
    QTest::mouseClick(m_w.get(), Qt::LeftButton, {}, QPoint(10, 350));
    QVERIFY(r->shownKeyTips().isEmpty());

    // a second press of Alt leaves them too
    pressAlt();
    pressAlt();
    QVERIFY(r->shownKeyTips().isEmpty());
}

// QTEST_MAIN supplies main(), and the moc include is needed for the Q_OBJECT classes declared in
// this file.
QTEST_MAIN(TstRibbon)
#include "tst_ribbon.moc"
