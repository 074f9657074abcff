#pragma once

#include "FieldDef.h"

#include <QVariant>
#include <vector>

// Row-state bits of the data-packet form.
namespace RowState {
constexpr quint8 Original = 1;  // original image of a changed row
constexpr quint8 Deleted = 2;
constexpr quint8 Inserted = 4;
constexpr quint8 Modified = 8;  // the new image of a changed row
constexpr quint8 Unused = 32;
constexpr quint8 Hidden = Original | Deleted | Unused;
inline bool visible(quint8 s) { return (s & Hidden) == 0; }
} // namespace RowState

namespace ChangeKind {
constexpr int Insert = 4;
constexpr int Delete = 2;
constexpr int Modify = 8;
} // namespace ChangeKind

// The forms a table file takes: XML in code page 1251 or in UTF-8, or binary.
enum class FileForm { Xml, Binary, XmlUtf8 };

struct PacketRow
{
    quint8 state = 0;
    QList<QVariant> values; // one per field; a null QVariant is NULL
};

struct ChangeEntry
{
    int current = 0;   // physical row, 0-based
    int original = -1; // physical row the change was made from, -1 when none
    int kind = 0;
};

// One table's content as the file forms carry it: physical rows in record
// order and, when present, the change log that relates them.
// The CHANGE_LOG numbers (1-based triples) as entries; throws RanvekoError
// when they are incomplete or name rows the packet does not have.
std::vector<ChangeEntry> changeLogFromTriples(const QList<qint64> &numbers, qsizetype rows);

struct DataPacket
{
    FieldList fields;
    std::vector<PacketRow> rows;
    std::vector<ChangeEntry> changeLog;
};

// The limits that every reader and writer of a packet shares, so that a file
// written here always reads back. Each throws RanvekoError saying what is
// out of bounds.
namespace PacketLimits {
// Physical rows. A row of NULLs takes two bytes of a binary file but some
// hundred bytes in memory, so the file's size alone does not bound this.
constexpr qsizetype MaxRows = 1'000'000;
constexpr int MaxWidth = 32767;      // characters of a string field
constexpr int MaxNameLength = 255;   // the binary form's name prefix is a byte

void checkRowCount(qint64 rows);
// Names present, distinct without regard to case (the table looks fields up
// that way), held by code page 1251 and short enough; string widths in range.
void checkFields(const FieldList &fields);
// Every row has one value per field.
void checkRowWidths(const DataPacket &packet);
} // namespace PacketLimits
