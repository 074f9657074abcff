#include "unVedaz.h"

#include "data/unDm.h"
#include "profiles/unProf.h"
#include "shell/Registry.h"
#include "shell/SettingsStore.h"
#include "shell/Styles.h"
#include "shell/SettingsPage.h"
#include "widgets/ColorSelector.h"
#include "widgets/DataGrid.h"
#include "widgets/Looks.h"
#include "widgets/Prompter.h"
#include "widgets/Ribbon.h"

#include <QAction>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The settings page, the styles and the profile windows of the main window.

void TVedazFr::fillSettingsPage()
{
    const SettingsPageValues v = SettingsPageValues::read(m_store);
    const QString texts[4] = {v.acad, v.word, v.firstSheet, v.nextSheets};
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
    auto *selector = qobject_cast<ColorSelector *>(sender());
    if (selector) {
        m_shade = ColorSelector::toQColor(selector->color());
        DBGrid1->viewport()->update();
    }
    m_prompter.run(this, [this] { storeSettingsPage(); });
}

void TVedazFr::SetStyle(int number)
{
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
        m_store.writeInteger(Registry::ProgramKey, Registry::StyleFrm, number);
        m_StyleFrm = number;
        SetStyle(number);
    });
}

TProfFrm *TVedazFr::openProfiles()
{
    auto *w = new TProfFrm(*m_dm.CDSShtamp, m_store, m_folders, m_prompter, this);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}
