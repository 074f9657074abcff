#pragma once

#include <QString>

// One record of an exchange file, its texts already decoded.
struct TAddSpechRec
{
    QString name;
    QString MarkaOboz;
    QString KodObor;
    QString ZavodIzg;
    QString EdIzmer;
    float Massa = 0;
    QString KolVo;
    QString Primech;
};
