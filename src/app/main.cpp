#include "app/unVedaz.h"
#include "data/unDm.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("RANVEKO - Подготовка спецификации"));
    TDM dm;
    TVedazFr w(dm);
    w.show();
    return app.exec();
}
