#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>

// The table-like exports over plain texts: the header captions and every
// printed row's texts. Each is read as the nine printed columns: missing
// texts are empty, texts past the ninth are not written.
namespace Print::TableExport {

QByteArray csv(const QStringList &header, const QList<QStringList> &rows);
QByteArray text(const QStringList &header, const QList<QStringList> &rows);
QByteArray html(const QStringList &header, const QList<QStringList> &rows);
QByteArray spreadsheetXml(const QStringList &header, const QList<QStringList> &rows);
QByteArray rtf(const QStringList &header, const QList<QStringList> &rows);
QByteArray odt(const QStringList &header, const QList<QStringList> &rows);
QByteArray ods(const QStringList &header, const QList<QStringList> &rows);
// The captions are not a record: the fields carry fixed names instead.
QByteArray dbf(const QList<QStringList> &rows, QDate updated = QDate::currentDate());
// Throws RanvekoError when the workbook cannot be made.
QByteArray xlsx(const QStringList &header, const QList<QStringList> &rows);

} // namespace Print::TableExport
