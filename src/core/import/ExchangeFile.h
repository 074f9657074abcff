#pragma once

#include "ImportLine.h"
#include "TAddSpechRec.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// The exchange files (".obm") of the sibling calculation program: a header,
// then a marker before every fixed-size record; the last record's marker may
// be cut short or missing.
namespace ExchangeFile {

constexpr qsizetype HeaderSize = 58;
constexpr qsizetype MarkerSize = 3;
constexpr qsizetype RecordSize = 432;

// Every record in file order. Throws RanvekoError naming `fileName` when the
// bytes cannot be an exchange file: empty, no whole record, a size that is
// not whole records, a marker that is not a one-character string, a text
// longer than its field.
QList<TAddSpechRec> parse(QByteArrayView bytes, const QString &fileName);
// The record as a line: texts cleaned, the mass as "0.##".
ImportLine line(const TAddSpechRec &record, QChar decimalPoint);
QList<ImportLine> lines(QByteArrayView bytes, const QString &fileName, QChar decimalPoint);

} // namespace ExchangeFile
