/*
 * Builds the status bar panels of a table window and keeps them current. The constructor adds
 * three count labels and a clock that ticks each second. show() rewrites the counts from a table.
 * countMarks() adds a marks label whose count runs on a zero-interval single-shot timer that
 * show() restarts, so several show() calls in one event-loop pass give one count.
 */
#include "StatusLine.h"

#include "core/data/Table.h"

#include <QLabel>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

using namespace Qt::StringLiterals;

StatusLine::StatusLine(QStatusBar *bar) : QObject(bar), m_bar(bar)
{
    const QString texts[4] = {u"Запись №  "_s, u"Всего записей:  "_s, u"Изменений"_s, QString()};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(texts[i], bar);
        m_panels[i]->setObjectName(u"StatusPanel%1"_s.arg(i));
        m_panels[i]->setMinimumWidth(i == 3 ? 70 : 150);
        if (i == 3) {
            m_panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only the clock is a permanent widget, so it stays at the bar's right end apart from
            // the count panels.
            bar->addPermanentWidget(m_panels[i]);
        } else {
            bar->addWidget(m_panels[i]);
        }
    }
    auto *clock = new QTimer(this);
    auto tick = [this] { m_panels[3]->setText(QTime::currentTime().toString(u"hh:mm:ss"_s)); };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
    // Called once now, so the clock has its text before the first second passes.
    tick();
}

void StatusLine::show(const Table &t)
{
    if (!t.isActive())
        return;
    m_panels[0]->setText(u"Запись № "_s + QString::number(t.recNo()));
    m_panels[1]->setText(u"Всего записей:"_s + QString::number(t.recordCount()));
    m_panels[2]->setText(u"Изменений:"_s + QString::number(t.changeCount()));
    // Restarting a pending zero-interval timer only postpones the single count; without a marks
    // panel the timer is null and nothing more happens.
    if (m_markTimer)
        m_markTimer->start();
}

void StatusLine::countMarks(std::function<int()> count)
{
    m_countMarks = std::move(count);
    m_marked = new QLabel(m_bar);
    m_marked->setObjectName(u"StatusPanelMarked"_s);
    m_marked->setMinimumWidth(150);
    // Index 3 among the bar's normal widgets puts the marks panel after the three count panels,
    // before the permanent clock.
    m_bar->insertWidget(3, m_marked);
    m_markTimer = new QTimer(this);
    m_markTimer->setSingleShot(true);
    m_markTimer->setInterval(0);
    connect(m_markTimer, &QTimer::timeout, this,
            [this] { m_marked->setText(u"Отмечено:"_s + QString::number(m_countMarks())); });
    // The first count also goes through the event loop rather than running at once.
    m_markTimer->start();
}

// Panel 4 is the marked lines' count where a window shows one.
QString StatusLine::text(int panel) const
{
    if (panel == 4)
        return m_marked ? m_marked->text() : QString();
    return m_panels[panel]->text();
}
