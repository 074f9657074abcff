#include "ImportRoundTrip.h"
#include "core/import/ExchangeFile.h"

#include <array>

// A file the reader refuses must say so with RanvekoError naming the file;
// one it accepts has lines no longer than their fields and round-trips.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzz %2.obm");
    QList<ImportLine> lines;
    try {
        lines = ExchangeFile::lines(bytes, name, QLatin1Char(','));
    } catch (const RanvekoError &e) {
        if (!e.message().contains(QLatin1Char('"') + name + QLatin1Char('"')))
            PacketRoundTrip::die("a refusal that does not name the file");
        return 0;
    }
    if (lines.isEmpty())
        PacketRoundTrip::die("a file accepted without a line");
    // a text read past its field would be longer; the mass (-1) is made here
    static constexpr std::array<qsizetype, ImportLine::Count> capacity{100, 60, 50, 80, 13, 30, -1, 50};
    for (const ImportLine &l : lines) {
        for (size_t i = 0; i < capacity.size(); ++i) {
            if (capacity[i] >= 0 && l.values[i].size() > capacity[i])
                PacketRoundTrip::die("a text longer than its field");
        }
    }
    ImportRoundTrip::run(lines);
    return 0;
}
