#include "StatusLine.h"

#include "data/Table.h"

#include <QLabel>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

using namespace Qt::StringLiterals;

StatusLine::StatusLine(QStatusBar *bar) : QObject(bar)
{
    const QString texts[4] = {u"Запись №  "_s, u"Всего записей:  "_s, u"Изменений"_s, QString()};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(texts[i], bar);
        m_panels[i]->setObjectName(u"StatusPanel%1"_s.arg(i));
        m_panels[i]->setMinimumWidth(i == 3 ? 70 : 150);
        if (i == 3) {
            m_panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            bar->addPermanentWidget(m_panels[i]);
        } else {
            bar->addWidget(m_panels[i]);
        }
    }
    auto *clock = new QTimer(this);
    auto tick = [this] { m_panels[3]->setText(QTime::currentTime().toString(u"hh:mm:ss"_s)); };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
    tick();
}

void StatusLine::show(const Table &t)
{
    if (!t.isActive())
        return;
    m_panels[0]->setText(u"Запись № "_s + QString::number(t.recNo()));
    m_panels[1]->setText(u"Всего записей:"_s + QString::number(t.recordCount()));
    m_panels[2]->setText(u"Изменений:"_s + QString::number(t.changeCount()));
}

QString StatusLine::text(int panel) const
{
    return m_panels[panel]->text();
}
