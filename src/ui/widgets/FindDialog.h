#pragma once

#include "core/document/CellSearch.h"

#include <QDialog>
#include <QPointer>

class Prompter;
class QAbstractItemView;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Найти текст": finds a text in the cells of the grid it is attached to and
// makes the cell found current. Each "Ok" finds the next match; past the
// last one it says so and the next "Ok" starts from the beginning again.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    FindDialog(Prompter &prompter, QWidget *parent = nullptr);
    void attach(QAbstractItemView *grid);
    void findNext();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CellSearch::Options options() const;
    CellSearch::Direction direction() const;
    CellSearch::Scope scope() const;

    Prompter &m_prompter;
    QPointer<QAbstractItemView> m_grid;
    QLineEdit *m_text;
    QRadioButton *m_directions[4];
    QRadioButton *m_scopes[4];
    QCheckBox *m_options[6];
    std::optional<CellSearch::Cell> m_last;
    QString m_lastKey; // what the last search looked for, to know a new one
};
