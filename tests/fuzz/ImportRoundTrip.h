#pragma once

#include "PacketRoundTrip.h"
#include "core/data/Schemas.h"
#include "core/import/ImportCommands.h"

// Lines an import reader accepted go into a specification and into the
// import table as the windows put them there; each table must then come back
// the same from every form the writers produce.
namespace ImportRoundTrip {

inline void run(const QList<ImportLine> &lines)
{
    const auto check = [](const Table &t) {
        const DataPacket packet = t.packet(true);
        PacketRoundTrip::run([&packet](const QByteArray &) { return packet; }, QByteArray());
    };
    Table spec(QStringLiteral("CDSVedaz"));
    spec.setFields(Schemas::vedaz());
    spec.createDataSet();
    ImportCommands::appendToVedaz(spec, lines);
    check(spec);
    Table imp(QStringLiteral("CDSImp"));
    imp.setFields(Schemas::imp());
    imp.createDataSet();
    ImportCommands::appendToImp(imp, lines);
    check(imp);
}

} // namespace ImportRoundTrip
