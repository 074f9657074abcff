#pragma once

#include <QMainWindow>

class TDM;

// The main window: the specification table and the ribbon.
class TVedazFr : public QMainWindow
{
    Q_OBJECT

public:
    explicit TVedazFr(TDM &dm, QWidget *parent = nullptr);

private:
    TDM &m_dm;
};
