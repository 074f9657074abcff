/*
 * A search bar over a QAbstractItemView's model, in which the line edit and both buttons all lead
 * into find. find wraps the model's display texts as a CellSearch::Grid, asks CellSearch for a
 * match starting from the current cell, and makes the match the view's current index. The view is
 * held through a QPointer, so find does nothing once the view is destroyed. The bar starts hidden,
 * and open shows it.
 */
#include "QuickSearchBar.h"

#include "Ribbon.h"
#include "core/document/CellSearch.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

QuickSearchBar::QuickSearchBar(QAbstractItemView *grid, QWidget *parent) : QFrame(parent), m_grid(grid)
{
    setObjectName(u"QuickSearchBar"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(4, 2, 4, 2);
    auto *close = new QToolButton;
    close->setObjectName(u"QuickSearchClose"_s);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    Ribbon::setHint(close, u"Закрыть"_s);
    l->addWidget(close);
    m_edit = new QLineEdit;
    m_edit->setObjectName(u"QuickSearchText"_s);
    m_edit->setFixedWidth(240);
    l->addWidget(m_edit);
    auto *next = new QToolButton;
    next->setObjectName(u"QuickSearchNext"_s);
    next->setText(u"&Дальше"_s);
    Ribbon::setHint(next, u"Найти следующее совпадение"_s);
    l->addWidget(next);
    auto *prev = new QToolButton;
    prev->setObjectName(u"QuickSearchPrev"_s);
    prev->setText(u"&Назад"_s);
    Ribbon::setHint(prev, u"Найти предущее совпадение"_s);
    l->addWidget(prev);
    l->addStretch();

    // The close button only hides the bar; the typed text stays for the next open.
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    connect(next, &QToolButton::clicked, this, [this] { find(true, false); });
    connect(prev, &QToolButton::clicked, this, [this] { find(false, false); });
    // textEdited fires only on the user's typing, not on setText. It lets the current cell count,
    // so a cell that still matches the longer text keeps the selection; the buttons and Return
    // always move on.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { find(true, true); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { find(true, false); });
    hide();
}

void QuickSearchBar::open()
{
    show();
    m_edit->setFocus();
    m_edit->selectAll();
}

bool QuickSearchBar::find(bool forward, bool includeCurrent)
{
    if (!m_grid || !m_grid->model())
        return false;
    QAbstractItemModel *model = m_grid->model();
    CellSearch::Grid g;
    g.rows = model->rowCount();
    g.columns = model->columnCount();
    // The lambda reads the model when CellSearch asks, so it must not outlive this call.
    g.text = [model](int r, int c) { return model->index(r, c).data(Qt::DisplayRole).toString(); };
    const QString text = m_edit->text();
    const CellSearch::Options options;
    const QModelIndex cur = m_grid->currentIndex();
    std::optional<CellSearch::Cell> found;
    if (cur.isValid() && includeCurrent && CellSearch::matches(cur.data().toString(), text, options))
        found = CellSearch::Cell{cur.row(), cur.column()};
    const auto dir = forward ? CellSearch::Direction::Right : CellSearch::Direction::Left;
    std::optional<CellSearch::Cell> from;
    // With a current cell, the first search starts after it in the chosen direction.
    if (cur.isValid())
        from = CellSearch::Cell{cur.row(), cur.column()};
    if (!found)
        found = CellSearch::next(g, text, options, dir, CellSearch::Scope::All, from, {});
    if (!found)
        found = CellSearch::next(g, text, options, dir, CellSearch::Scope::All, std::nullopt, {});
    // The field turns red only when the text is not empty and nothing matched; an empty style
    // sheet restores the normal look.
    m_edit->setStyleSheet(found || text.isEmpty() ? QString() : u"background: #ffd6d6;"_s);
    if (!found)
        return false;
    const QModelIndex at = model->index(found->row, found->column);
    m_grid->setCurrentIndex(at);
    m_grid->scrollTo(at);
    return true;
}
