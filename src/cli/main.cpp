// ranveko-cli: the product's tables and settings from the command line.
#include "data/Table.h"
#include "data/TableFile.h"
#include "shell/Error.h"
#include "shell/SettingsStore.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    s.setEncoding(QStringConverter::Utf8);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    s.setEncoding(QStringConverter::Utf8);
    return s;
}

const QString kUsage = uR"(Usage:
  ranveko-cli dump [--log] FILE
      Print a table file as CSV (UTF-8, ";" between values).
  ranveko-cli settings get KEY NAME
  ranveko-cli settings set KEY NAME string|dword VALUE
  ranveko-cli settings delete KEY NAME
  ranveko-cli settings list
      Read and write the settings store (KEY like \SoftWare\Ranveko\Ranveko_Spech).
)"_s;

QString csvField(const QString &v)
{
    if (!v.contains(u';') && !v.contains(u'"') && !v.contains(u'\r') && !v.contains(u'\n'))
        return v;
    QString q = v;
    q.replace(u"\""_s, u"\"\""_s);
    return u'"' + q + u'"';
}

QString valueText(const FieldDef &f, const QVariant &v)
{
    if (v.isNull())
        return {};
    if (f.type == FieldType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

int dump(const QStringList &args)
{
    bool withLog = false;
    QString file;
    for (const QString &a : args) {
        if (a == u"--log")
            withLog = true;
        else if (file.isEmpty() && !a.startsWith(u"--"))
            file = a;
        else
            throw RanvekoError(kUsage);
    }
    if (file.isEmpty())
        throw RanvekoError(kUsage);
    Table table(u"dump"_s);
    table.loadPacket(TableFile::read(file));
    table.setFileName({}); // never write back what we only look at
    table.open();
    QStringList header;
    for (const FieldDef &f : table.fields())
        header << csvField(f.name);
    out() << header.join(u';') << '\n';
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList cells;
        for (int f = 0; f < table.fieldCount(); ++f)
            cells << csvField(valueText(table.fields()[f], table.valueAt(row, f)));
        out() << cells.join(u';') << '\n';
    }
    if (withLog)
        out() << "# changes: " << table.changeCount() << '\n';
    return 0;
}

int settings(const QStringList &args)
{
    SettingsStore store;
    const QString cmd = args.value(0);
    if (cmd == u"list" && args.size() == 1) {
        for (const auto &k : store.keys()) {
            out() << "[\\" << k.path << "]\n";
            for (const auto &v : k.values) {
                out() << v.name << " = ";
                if (v.type == SettingsStore::Type::Integer)
                    out() << "dword " << v.number << '\n';
                else
                    out() << "string " << v.text << '\n';
            }
        }
        return 0;
    }
    if (cmd == u"get" && args.size() == 3) {
        if (!store.valueExists(args[1], args[2])) {
            err() << "No value '" << args[2] << "' under " << args[1] << '\n';
            return 2;
        }
        try {
            out() << *store.readString(args[1], args[2]) << '\n';
        } catch (const RanvekoError &) {
            out() << *store.readInteger(args[1], args[2]) << '\n';
        }
        return 0;
    }
    if (cmd == u"set" && args.size() == 5) {
        if (args[3] == u"string") {
            store.writeString(args[1], args[2], args[4]);
        } else if (args[3] == u"dword") {
            bool ok = false;
            const qint32 n = args[4].toInt(&ok);
            if (!ok)
                throw RanvekoError(u"'%1' is not a 32-bit integer"_s.arg(args[4]));
            store.writeInteger(args[1], args[2], n);
        } else {
            throw RanvekoError(kUsage);
        }
        return 0;
    }
    if (cmd == u"delete" && args.size() == 3) {
        store.deleteValue(args[1], args[2]);
        return 0;
    }
    throw RanvekoError(kUsage);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString cmd = args.isEmpty() ? QString() : args.takeFirst();
    try {
        if (cmd == u"dump")
            return dump(args);
        if (cmd == u"settings")
            return settings(args);
        if (cmd == u"--help" || cmd == u"-h") {
            out() << kUsage;
            return 0;
        }
        throw RanvekoError(kUsage);
    } catch (const RanvekoError &e) {
        err() << e.message() << '\n';
        return 1;
    }
}
