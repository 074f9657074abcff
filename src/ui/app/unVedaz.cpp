#include "unVedaz.h"

#include "data/unDm.h"

TVedazFr::TVedazFr(TDM &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("VedazFr"));
}
