#pragma once

#include "ImportLine.h"
#include "TAddSpechRec.h"

#include <QByteArrayView>
#include <QList>

// The exchange files (".obm") of the sibling calculation program: a header,
// then a marker before every fixed-size record.
namespace ExchangeFile {

constexpr qsizetype HeaderSize = 58;
constexpr qsizetype MarkerSize = 3;
constexpr qsizetype RecordSize = 432;

// Every whole record in file order; a shorter tail is ignored. Any bytes
// give records: nothing in the file says it is an exchange file.
QList<TAddSpechRec> parse(QByteArrayView bytes);
// The record as a line: texts cleaned, the mass as "0.##".
ImportLine line(const TAddSpechRec &record, QChar decimalPoint);
QList<ImportLine> lines(QByteArrayView bytes, QChar decimalPoint);

} // namespace ExchangeFile
