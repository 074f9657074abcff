#pragma once

#include "ui/widgets/CloseGuard.h"

#include <QWidget>

class DataGrid;
class Folders;
class Prompter;
class QLineEdit;
class SettingsStore;
class Table;
class TitleBlockEditor;

// "Описание профиля пользователя": edits the title-block profiles. Every
// profile window and the main window's name field share one cursor.
class TProfFrm : public QWidget, public CloseGuard
{
    Q_OBJECT

public:
    TProfFrm(Table &CDSShtamp, SettingsStore &store, const Folders &folders, Prompter &prompter,
             QWidget *parent = nullptr);
    ~TProfFrm() override;

    DataGrid *grid() const { return m_grid; }
    TitleBlockEditor *titleBlock() const { return m_block; }
    QLineEdit *heightField(bool shtamp) const { return shtamp ? m_heightShtamp : m_heightVedaz; }

    void save();
    void add();
    void duplicate();
    void remove();

    bool askToClose() override;
    void closeAgreed() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *heightEdit(const QString &field);
    void refreshHeights();
    // A height typed that is not a number refuses what would post it.
    bool heightsAreValid();

    Table &m_table;
    SettingsStore &m_store;
    const Folders &m_folders;
    Prompter &m_prompter;
    DataGrid *m_grid;
    TitleBlockEditor *m_block;
    QLineEdit *m_heightShtamp = nullptr;
    QLineEdit *m_heightVedaz = nullptr;
    bool m_discard = false; // "Нет" was the answer: the changes go once every window agreed
};
