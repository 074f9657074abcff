/*
 * Builds the search dialog and runs each search through CellSearch::next over the attached view's
 * model, which it reads through callbacks for cell text, header captions and selection. The dialog
 * keeps the last cell found and a key made of the text and every button's state. A new key,
 * another view or a miss clears that cell, so the next search is a fresh one rather than a
 * continuation.
 */
#include "FindDialog.h"

#include "Prompter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FindDialog::FindDialog(Prompter &prompter, QWidget *parent) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(u"FindDialog"_s);
    setWindowTitle(u"Найти текст"_s);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(u"Текст для поиска"_s));
    m_text = new QLineEdit;
    m_text->setObjectName(u"FindText"_s);
    row->addWidget(m_text, 1);
    layout->addLayout(row);

    auto *groups = new QHBoxLayout;
    // Adds one titled box of radio buttons or check boxes and stores each button in out, in the
    // order of items; radio must agree with out's element type, since each button is cast to it.
    // Radio buttons sharing a box exclude one another.
    auto group = [groups](const QString &title, const QStringList &items, auto *out, bool radio) {
        auto *box = new QGroupBox(title);
        auto *l = new QVBoxLayout(box);
        for (int i = 0; i < items.size(); ++i) {
            QAbstractButton *b = radio ? static_cast<QAbstractButton *>(new QRadioButton(items[i]))
                                       : static_cast<QAbstractButton *>(new QCheckBox(items[i]));
            l->addWidget(b);
            out[i] = static_cast<std::remove_pointer_t<std::remove_reference_t<decltype(out[0])>> *>(b);
        }
        groups->addWidget(box);
    };
    group(u"Направление"_s,
          {u"Вперед (сверху вниз)"_s, u"Вперед (слева направо)"_s, u"Назад (снизу в верх)"_s, u"Назад (справа налево)"_s},
          m_directions, true);
    group(u"Диапазон"_s,
          {u"Все ячейки"_s, u"Только текущая строка"_s, u"Только текущий столбец"_s, u"Выделенные ячейки"_s}, m_scopes,
          true);
    group(u"Опции"_s,
          {u"&С учетом регистра"_s, u"&Только слово целиком"_s, u"&Совпадение с первого символа"_s,
           u"&Игнорировать HTML теги"_s, u"&Найти в фиксир. ячейках"_s, u"Совпадение с  &маской"_s},
          m_options, false);
    // Index 1 is left to right, the same Right that direction() falls back to; the scope starts at
    // all cells.
    m_directions[1]->setChecked(true);
    m_scopes[0]->setChecked(true);
    layout->addLayout(groups);

    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(u"Ok"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"FindOk"_s);
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(u"Отмена"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"FindCancel"_s);
    connect(ok, &QPushButton::clicked, this, &FindDialog::findNext);
    // Hiding rather than closing keeps the dialog and its remembered match for the next showing.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    layout->addWidget(buttons);
}

void FindDialog::attach(QAbstractItemView *grid)
{
    // A cell of another view means nothing here, so switching views forgets the last match;
    // attaching the same view again keeps it.
    if (m_grid != grid)
        m_last.reset();
    m_grid = grid;
}

void FindDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activateWindow();
    m_text->setFocus();
    // Selecting the old text lets typing replace it at once.
    m_text->selectAll();
}

// Indices follow the order of the option labels in the constructor.
CellSearch::Options FindDialog::options() const
{
    CellSearch::Options o;
    o.caseSensitive = m_options[0]->isChecked();
    o.wholeWord = m_options[1]->isChecked();
    o.fromFirstChar = m_options[2]->isChecked();
    o.ignoreHtml = m_options[3]->isChecked();
    o.fixedCells = m_options[4]->isChecked();
    o.mask = m_options[5]->isChecked();
    return o;
}

CellSearch::Direction FindDialog::direction() const
{
    static const CellSearch::Direction order[4] = {CellSearch::Direction::Down, CellSearch::Direction::Right,
                                                   CellSearch::Direction::Up, CellSearch::Direction::Left};
    for (int i = 0; i < 4; ++i) {
        if (m_directions[i]->isChecked())
            return order[i];
    }
    return CellSearch::Direction::Right;
}

CellSearch::Scope FindDialog::scope() const
{
    static const CellSearch::Scope order[4] = {CellSearch::Scope::All, CellSearch::Scope::CurrentRow,
                                               CellSearch::Scope::CurrentColumn, CellSearch::Scope::Selected};
    for (int i = 0; i < 4; ++i) {
        if (m_scopes[i]->isChecked())
            return order[i];
    }
    return CellSearch::Scope::All;
}

void FindDialog::findNext()
{
    if (!m_grid || !m_grid->model())
        return;
    QAbstractItemModel *model = m_grid->model();
    QString key = m_text->text();
    // One digit per position: 0, plus 1 when that direction is checked, plus 2 when that scope is.
    // With text "ab", left to right and all cells, the key is "ab" + "2100" + six option digits
    // such as "000000". The suffix always has ten characters, so text and settings stay apart.
    for (int i = 0; i < 4; ++i)
        key += QChar(u'0' + int(m_directions[i]->isChecked()) + 2 * int(m_scopes[i]->isChecked()));
    for (QCheckBox *c : m_options)
        key += QChar(c->isChecked() ? u'1' : u'0');
    if (key != m_lastKey)
        m_last.reset();
    m_lastKey = key;
    // True only when this same search already found a cell; it picks the message on a miss.
    const bool continuing = m_last.has_value();

    const QModelIndex current = m_grid->currentIndex();
    CellSearch::Grid g;
    g.rows = model->rowCount();
    g.columns = model->columnCount();
    // A negative row asks for the column's header caption, so a match can lie in the header.
    g.text = [model](int r, int c) {
        return r < 0 ? model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()
                     : model->index(r, c).data(Qt::DisplayRole).toString();
    };
    QItemSelectionModel *sel = m_grid->selectionModel();
    g.selected = [model, sel](int r, int c) { return sel && sel->isSelected(model->index(r, c)); };
    // The search starts from the current cell, or from the top-left one when nothing is current.
    const auto found = CellSearch::next(g, m_text->text(), options(), direction(), scope(), m_last,
                                        {current.isValid() ? current.row() : 0, current.isValid() ? current.column() : 0});
    if (!found) {
        // Forgetting the match makes the next Ok a fresh search; the message tells whether earlier
        // matches came before.
        m_last.reset();
        m_prompter.notice(this, continuing ? u"Совпадений в тесте больше нет"_s : u"Текст не найден"_s);
        return;
    }
    m_last = found;
    // A header match keeps the current row, or row 0 when nothing is current (row -1 becomes 0),
    // and moves only to the found column.
    const int row = found->row >= 0 ? found->row : std::max(current.row(), 0);
    const QModelIndex at = model->index(row, found->column);
    m_grid->setCurrentIndex(at);
    m_grid->scrollTo(at);
}
