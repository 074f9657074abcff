/*
 * Builds and runs the Settings tab: four number fields for line counts and two colour selectors,
 * read from and written to the settings store as one page of values. m_settingsFields keeps the
 * fields in creation order, and fillSettingsPage and storeSettingsPage index it 0 to 3 in that
 * order, so buildSettingsPage must run first. The window's look switching and the opening of the
 * profile window are here too.
 */
#include "unVedaz.h"

#include "core/session/unDm.h"
#include "ui/profiles/unProf.h"
#include "core/shell/Registry.h"
#include "core/shell/SettingsStore.h"
#include "core/shell/Styles.h"
#include "core/shell/SettingsPage.h"
#include "ui/widgets/ColorSelector.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Looks.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/Ribbon.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The settings page, the styles and the profile windows of the main window.

void TVedazFr::buildSettingsPage()
{
    auto field = [this](const QString &name) {
        // Each field takes 0 to 9999 and is appended to m_settingsFields as it is made.
        auto *s = new QSpinBox;
        s->setObjectName(name);
        s->setRange(0, 9999);
        s->setFixedWidth(64);
        m_settingsFields << s;
        return s;
    };
    auto label = [](const QString &text, bool centred) {
        auto *l = new QLabel(text);
        l->setProperty("accent", true); // the look colours it
        if (centred)
            l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // Places four widgets two by two: a and b on the top row, c and d below them.
    auto box = [](QWidget *a, QWidget *b, QWidget *c, QWidget *d) {
        auto *w = new QWidget;
        auto *l = new QGridLayout(w);
        l->setContentsMargins(2, 0, 2, 0);
        l->setVerticalSpacing(2);
        l->addWidget(a, 0, 0);
        l->addWidget(b, 0, 1);
        l->addWidget(c, 1, 0);
        l->addWidget(d, 1, 1);
        return w;
    };
    RibbonGroup *g = m_ribbon->addGroup(SettingsTab, u"Количество символов в одной строке"_s, u"Количество символов"_s,
                                        u"в одной строке,  выводимой на печать"_s);
    // the fields in the order the page's values are read and stored
    QSpinBox *acad = field(u"EdKolStrACAD"_s);
    QSpinBox *word = field(u"EdKolStrWord"_s);
    QSpinBox *first = field(u"EdKol1List"_s);
    QSpinBox *next = field(u"EdKol2List"_s);
    // Each caption sits beside its field: ACAD on the top row, Word on the row below.
    g->addWidget(box(label(u"ACAD (графа Наименование)"_s, true), acad, label(u"MS Word (графа Наименование)"_s, true),
                     word));
    const QString visual = u"Установка этих параметров позволяет визуально контролировать размешение строк спецификации на листах., т.е. программа будет красить каждый лист цветом.Кол. строк на первом листе для MS Word=23 для AutoCAD(A3)= 24  Кол.строк на послед. листах для MS Word=28 для AutoCAD(A3)= 32"_s;
    g = m_ribbon->addGroup(SettingsTab, u"Настройка визуальных параметров"_s, visual, visual);
    g->addWidget(box(label(u"Количество строк на первом листе (только для окрашивания)"_s, false), first,
                     label(u"Количество строк на последующих листах (только для окрашивания)"_s, false), next));
    g = m_ribbon->addGroup(SettingsTab, u"Настройка цвета четных, нечетных листов"_s, u"Настройка"_s,
                           u"Настройка цвета четных, и нечетных листов спецификации"_s);
    m_color1 = new ColorSelector(m_prompter);
    m_color1->setObjectName(u"ColorSelector1"_s);
    Ribbon::setHint(m_color1, u"Цвет НЕ четных листов (1,3,5..)"_s);
    m_color2 = new ColorSelector(m_prompter);
    m_color2->setObjectName(u"ColorSelector2"_s);
    Ribbon::setHint(m_color2, u"Цвет четных листов (2,4,6..)"_s);
    g->addWidget(box(label(u"Четные"_s, true), label(u"Нечетные"_s, true), m_color1, m_color2));
    for (ColorSelector *c : {m_color1, m_color2})
        connect(c, &ColorSelector::colorChosen, this, &TVedazFr::colorChosen);
}

void TVedazFr::fillSettingsPage()
{
    const SettingsPageValues v = SettingsPageValues::read(m_store);
    const QString texts[4] = {v.acad, v.word, v.firstSheet, v.nextSheets};
    // A stored text that is not a whole number reads as 0, so its field shows 0; the text "24"
    // shows 24.
    for (int i = 0; i < 4; ++i)
        m_settingsFields[i]->setValue(texts[i].toInt());
    m_color1->setColor(v.color1);
    m_color2->setColor(v.color2);
}

void TVedazFr::storeSettingsPage()
{
    SettingsPageValues v;
    // a field the user emptied holds no whole number: the fallback is written
    v.acad = m_settingsFields[0]->cleanText();
    v.word = m_settingsFields[1]->cleanText();
    v.firstSheet = m_settingsFields[2]->cleanText();
    v.nextSheets = m_settingsFields[3]->cleanText();
    v.color1 = m_color1->color();
    v.color2 = m_color2->color();
    v.store(m_store);
}

void TVedazFr::colorChosen()
{
    // sender() is the selector whose signal fired; when the method is called any other way it is
    // null, the grid shade stays as it was and the page is still stored.
    auto *selector = qobject_cast<ColorSelector *>(sender());
    if (selector) {
        // The last chosen colour becomes the grid shade, whichever selector it came from, and the
        // grid repaints with it.
        m_shade = ColorSelector::toQColor(selector->color());
        DBGrid1->viewport()->update();
    }
    // The colours are stored together with the counts, so choosing a colour also writes the four
    // fields as they stand.
    m_prompter.run(this, [this] { storeSettingsPage(); });
}

void TVedazFr::SetStyle(int number)
{
    // An unknown number changes neither the caption nor the look, but the window and the grid
    // still repaint.
    if (Styles::isStyle(number)) {
        const Styles::Look &look = Styles::look(number);
        m_styleButton->defaultAction()->setText(look.name);
        Looks::apply(look, m_ribbon);
    }
    update();
    DBGrid1->viewport()->update();
}

void TVedazFr::chooseStyle(int number)
{
    m_prompter.run(this, [this, number] {
        // The number is written first; if that write throws, neither m_StyleFrm nor the look
        // changes.
        m_store.writeInteger(Registry::ProgramKey, Registry::StyleFrm, number);
        m_StyleFrm = number;
        SetStyle(number);
    });
}

TProfFrm *TVedazFr::openProfiles()
{
    // Pending edits are committed before the profile window opens; the window opens whatever the
    // result.
    commitPending();
    auto *w = new TProfFrm(*m_dm.CDSShtamp, m_store, m_folders, m_prompter, this);
    // Each call makes a new window that deletes itself on close, so the returned pointer is valid
    // only while that window stays open.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}
