#include "DxfExport.h"

#include "core/data/Table.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace DxfExport {

QString fileName(const QString &path_vedaz, int PaperFormat)
{
    return path_vedaz + u"vedaz"_s + QString::number(PaperFormat) + u".dxf"_s;
}

QString substituteDiameter(const QString &text)
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> out;
        for (const QString &p : {u"Dy"_s, u"ду."_s, u"ду"_s, u"Ду"_s, u"д."_s})
            out.append(QRegularExpression(u"(?<!\\p{L})"_s + QRegularExpression::escape(p) + u"(?= ?\\d)"_s,
                                          QRegularExpression::UseUnicodePropertiesOption));
        return out;
    }();
    // most texts hold no notation at all
    if (!text.contains(u'д', Qt::CaseInsensitive) && !text.contains(u"Dy"_s))
        return text;
    QString s = text;
    for (const QRegularExpression &re : patterns)
        s.replace(re, u"%%C"_s);
    return s;
}

namespace {

// The lines of a cell; trailing empty lines (a pasted cell often ends with a
// line break) are dropped, but a cell has at least one line.
QStringList cellLines(const QString &text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return {text};
    static const QRegularExpression breaks(u"\r\n|\r|\n"_s);
    QStringList lines = text.split(breaks);
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A height the CAD program can draw: an empty, zero or negative one would
// give texts of no size, which readers draw huge or choke on.
double drawableHeight(double h)
{
    return h > 0 ? h : 2.5;
}

} // namespace

void fill(TSpecification &spec, Table &t, const Table *profile, const QString &ColStrACAD, int PaperFormat)
{
    const bool haveProfile = profile && profile->isActive() && !profile->isEmpty();
    auto p = [&](QStringView field) { return haveProfile ? profile->text(field) : QString(); };
    auto height = [&](QStringView field) { return haveProfile ? profile->value(field).toDouble() : 0.0; };
    spec.Code = p(u"Tip");
    spec.Organization = p(u"OrgName");
    spec.ProjectName = p(u"Shifr");
    spec.ObjectName = p(u"Nazn");
    spec.SpecName = p(u"NameObj");
    QString *roles[6] = {&spec.sh11, &spec.sh12, &spec.sh13, &spec.sh14, &spec.sh15, &spec.sh16};
    QString *names[6] = {&spec.sh21, &spec.sh22, &spec.sh23, &spec.sh24, &spec.sh25, &spec.sh26};
    QString *dates[6] = {&spec.Date1, &spec.Date2, &spec.Date3, &spec.Date4, &spec.Date5, &spec.Date6};
    for (int i = 0; i < 6; ++i) {
        *roles[i] = p(u"sh1%1"_s.arg(i + 1));
        *names[i] = p(u"sh2%1"_s.arg(i + 1));
        *dates[i] = p(u"Date%1"_s.arg(i + 1));
    }
    spec.FontShtamSize = drawableHeight(height(u"FontSizeShtamp"));
    spec.FontVedazSize = drawableHeight(height(u"FontSizeVedaz"));
    spec.Stage = u"Р"_s;
    spec.FontName = u"Arial"_s;
    spec.PaperSize = TPaperSize(PaperFormat);

    bool ok = false;
    int n = ColStrACAD.toInt(&ok);
    if (!ok)
        n = 100;
    n = std::max(n, 0);
    t.first();
    const int fields[9] = {t.field(u"NRec"), t.field(u"Name"), t.field(u"Tip"), t.field(u"Cod"), t.field(u"Zavod"),
                           t.field(u"EdIzm"), t.field(u"Kolvo"), t.field(u"MassaEd"), t.field(u"Prim")};
    for (int row = 0; row < t.recordCount(); ++row) {
        const QVariant nrec = t.valueAt(row, fields[0]);
        const QString number = nrec.isNull() ? u"0"_s : QString::number(nrec.toInt());
        // A row of the sheet holds one line of text per cell, so the j-th
        // lines of the cells make the j-th row of the position.
        QStringList cells[9];
        qsizetype rows = 1;
        for (int i = 1; i < 9; ++i) {
            cells[i] = cellLines(t.valueAt(row, fields[i]).toString());
            rows = std::max(rows, cells[i].size());
        }
        for (qsizetype j = 0; j < rows; ++j) {
            auto v = [&](int i) { return j < cells[i].size() ? cells[i][j] : QString(); };
            QString name = v(1);
            for (int split = 0; split < 2 && name.size() > n; ++split) {
                TPosition piece;
                piece.Number = number;
                piece.Name = name.left(n);
                spec.AddPosition(piece);
                name = name.mid(n);
            }
            TPosition pos;
            pos.Number = number;
            pos.Name = substituteDiameter(name);
            pos.Kind = substituteDiameter(v(2));
            pos.Code = v(3);
            pos.Manufacturer = v(4);
            pos.TheUnit = v(5);
            pos.Amount = v(6);
            pos.Mass = v(7);
            pos.Comment = substituteDiameter(v(8));
            spec.AddPosition(pos);
        }
    }
    if (!t.isEmpty())
        t.last();
}

} // namespace DxfExport
