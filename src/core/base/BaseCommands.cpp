#include "BaseCommands.h"

#include "common/Error.h"
#include "data/Table.h"

using namespace Qt::StringLiterals;

namespace {

const char16_t *const kCopied[8] = {u"Name", u"Tip", u"Cod", u"Zavod", u"EdIzm", u"Kolvo", u"MassaEd", u"Prim"};
const char16_t *const kMoved[9] = {u"Kategoria", u"Name", u"Tip",     u"Cod", u"Zavod",
                                   u"EdIzm",     u"Kolvo", u"MassaEd", u"Prim"};

void checkOpen(const Table &t)
{
    if (!t.isActive())
        throw RanvekoError(u"Cannot perform this operation on a closed dataset"_s);
}

// Puts a line with the moved values before the current line, or at the end.
void putMoved(Table &t, const QList<QVariant> &values, bool append)
{
    if (append)
        t.append();
    else
        t.insert();
    try {
        for (int i = 0; i < 9; ++i)
            t.setValue(kMoved[i], values.at(i));
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

QList<QVariant> takeMoved(const Table &t)
{
    QList<QVariant> values;
    for (const char16_t *f : kMoved)
        values << t.value(f);
    return values;
}

} // namespace

namespace BaseCommands {

bool isMarked(const QString &Otm)
{
    return Otm == u"Y";
}

int firstAppendedNumber(const Table &CDSVedaz)
{
    return CDSVedaz.isEmpty() ? 1 : CDSVedaz.recNo() + 1;
}

int transfer(Table &CDSBase, Table &CDSVedaz)
{
    if (!CDSBase.isActive())
        return 0;
    CDSBase.checkBrowseMode();
    const int otm = CDSBase.field(u"Otm");
    int from[8];
    for (int i = 0; i < 8; ++i)
        from[i] = CDSBase.field(kCopied[i]);
    const int rows = CDSBase.recordCount();
    int appended = 0;
    if (rows > 0) {
        checkOpen(CDSVedaz);
        CDSVedaz.checkBrowseMode();
        const int nrec = CDSVedaz.field(u"NRec");
        int to[8];
        for (int i = 0; i < 8; ++i)
            to[i] = CDSVedaz.field(kCopied[i]);
        int number = firstAppendedNumber(CDSVedaz);
        for (int row = 0; row < rows; ++row) {
            if (!isMarked(CDSBase.valueAt(row, otm).toString()))
                continue;
            CDSVedaz.append();
            try {
                CDSVedaz.setValue(nrec, number);
                for (int i = 0; i < 8; ++i)
                    CDSVedaz.setValue(to[i], CDSBase.valueAt(row, from[i]));
                CDSVedaz.post();
            } catch (...) {
                CDSVedaz.cancel();
                throw;
            }
            ++number;
            ++appended;
        }
        CDSBase.last();
    }
    return appended;
}

int markedCount(const Table &CDSBase)
{
    if (!CDSBase.isActive())
        return 0;
    const int otm = CDSBase.field(u"Otm");
    int n = 0;
    for (int row = 0; row < CDSBase.recordCount(); ++row)
        n += isMarked(CDSBase.valueAt(row, otm).toString()) ? 1 : 0;
    return n;
}

void setMarks(Table &CDSBase, bool marked)
{
    checkOpen(CDSBase);
    CDSBase.checkBrowseMode();
    const int otm = CDSBase.field(u"Otm");
    const QString target = marked ? u"Y"_s : u"N"_s;
    // A changed line may leave the view or move (grouping or sorting by the
    // mark): the row is looked at again until it holds the target, so every
    // line is changed once and none is skipped.
    int row = 0;
    while (row < CDSBase.recordCount()) {
        if (CDSBase.valueAt(row, otm).toString() == target) {
            ++row;
            continue;
        }
        CDSBase.setRecNo(row + 1);
        CDSBase.edit();
        CDSBase.setValue(otm, target);
        CDSBase.post();
    }
    if (!CDSBase.isEmpty())
        CDSBase.last();
}

void deleteMarked(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.checkBrowseMode();
    const int otm = CDSBase.field(u"Otm");
    int row = 0;
    while (row < CDSBase.recordCount()) {
        if (!isMarked(CDSBase.valueAt(row, otm).toString())) {
            ++row;
            continue;
        }
        CDSBase.setRecNo(row + 1);
        CDSBase.remove();
    }
}

void moveUp(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.checkBrowseMode();
    if (CDSBase.isEmpty() || CDSBase.recNo() == 1)
        return;
    const int at = CDSBase.recNo();
    const QList<QVariant> values = takeMoved(CDSBase);
    CDSBase.remove();
    CDSBase.setRecNo(at - 1);
    putMoved(CDSBase, values, false);
}

void moveDown(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.checkBrowseMode();
    if (CDSBase.isEmpty() || CDSBase.recNo() == CDSBase.recordCount())
        return;
    const QList<QVariant> values = takeMoved(CDSBase);
    CDSBase.remove();
    const bool last = CDSBase.recNo() == CDSBase.recordCount();
    if (!last)
        CDSBase.setRecNo(CDSBase.recNo() + 1);
    putMoved(CDSBase, values, last);
}

void add(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.append();
    CDSBase.post();
}

void insert(Table &CDSBase)
{
    checkOpen(CDSBase);
    CDSBase.insert();
    CDSBase.post();
}

} // namespace BaseCommands
