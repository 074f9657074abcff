// ranveko-cli: the product's tables and settings from the command line.
#include "core/data/Csv.h"
#include "core/data/Schemas.h"
#include "core/dxf/DxfExport.h"
#include "core/data/Table.h"
#include "core/data/TableFile.h"
#include "core/import/ImportCommands.h"
#include "core/common/Error.h"
#include "core/common/ReadFile.h"
#include "core/print/PrintSheets.h"
#include "core/print/SheetExport.h"
#include "core/shell/SettingsStore.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The stream is built on the first call and shared by every later one; setting the encoding on
// each call keeps all standard output UTF-8 whatever the console's own encoding is.
QTextStream &out()
{
    static QTextStream s(stdout);
    s.setEncoding(QStringConverter::Utf8);
    return s;
}

// The same as out() but for standard error, so that messages and warnings never mix into the CSV
// or other text that a command prints to standard output.
QTextStream &err()
{
    static QTextStream s(stderr);
    s.setEncoding(QStringConverter::Utf8);
    return s;
}

// Each command's part of the usage, in the order the full usage lists them.
const QList<std::pair<QString, QString>> kCommandUsage = {
    {u"dump"_s, uR"(  ranveko-cli dump [--log] FILE
      Print a table file as CSV (UTF-8, ";" between values).
)"_s},
    {u"pack"_s, uR"(  ranveko-cli pack --schema NAME IN.csv OUT.xml
      Write a table file (XML form, code page 1251) from a UTF-8 CSV file whose
      first line names the fields. NAME: vedaz, shtamp, base, kat, mainshab, shablines.
)"_s},
    {u"export-dxf"_s, uR"(  ranveko-cli export-dxf --format 0|1|2 [--profile FILE] [--profile-index N] [--chars N] SPECFILE OUT.dxf
      Lay out a specification as drawing sheets (0 A4 landscape, 1 A4 portrait,
      2 A3 landscape) with the title block of profile N (1-based) of FILE.
)"_s},
    {u"print"_s, uR"(  ranveko-cli print --to OUT [--profile FILE] [--profile-index N] [--date YYYY-MM-DD] [--dpi N] SPECFILE
      Lay out a specification as the printed A3 sheets with the title block of
      profile N (1-based) of FILE and the date (today unless given), and export
      them by the extension of OUT: pdf, png, jpg, bmp, tif, gif (one image per
      sheet, OUT-1.png, OUT-2.png…, at N dots per inch, 150 unless given),
      html, xlsx, xml, rtf, odt, ods, dbf, txt, csv.
)"_s},
    {u"import"_s, uR"(  ranveko-cli import [--format obm|csv|xlsx|ods|spec] [--sheet NAME] [--into spec|import] [--out FILE] FILE...
      Read exchange, CSV, spreadsheet (XLSX, ODS) or specification files in
      order, as the main window (--into spec, the default: appended to an empty
      specification) or the import window (--into import) does; write the
      lines as a specification file with --out, else print them as dump does.
      The format follows each file's extension unless given; a spreadsheet is
      read from its sheet NAME, or its first sheet. A file that cannot be read
      adds nothing: nothing is printed or written and the exit code is 1.
)"_s},
    {u"settings"_s, uR"(  ranveko-cli settings get KEY NAME
  ranveko-cli settings set KEY NAME string|dword VALUE
  ranveko-cli settings delete KEY NAME
  ranveko-cli settings list
      Read and write the settings store (KEY like \SoftWare\Ranveko\Ranveko_Spech).
)"_s},
};

// The usage of one command, or of every command when none is named.
QString usage(QStringView command = {})
{
    // Each part keeps its own trailing line end. For example, usage(u"dump") gives "Usage:\n"
    // followed by dump's part. A name that matches no command gives "Usage:\n" alone.
    QString text = u"Usage:\n"_s;
    for (const auto &[name, part] : kCommandUsage) {
        if (command.isEmpty() || name == command)
            text += part;
    }
    // The version line is not a command with options, so it appears only in the full usage.
    if (command.isEmpty())
        text += u"  ranveko-cli --version\n"_s;
    return text;
}

// A command used wrongly: the one thing that is wrong when there is one to
// name (the whole usage would bury it), else the command's usage.
RanvekoError usageError(QStringView command, const QString &why = {})
{
    return RanvekoError(why.isEmpty() ? usage(command).chopped(1) : why); // printing adds the line end
}

// The three helpers below all pass a reason to usageError, so the user sees one short line and not
// the usage text.
RanvekoError unknownOption(QStringView command, const QString &option)
{
    return usageError(command, u"Unknown option '%1'"_s.arg(option));
}

RanvekoError missingValue(QStringView command, const QString &option)
{
    return usageError(command, u"The option '%1' needs a value"_s.arg(option));
}

RanvekoError badValue(QStringView command, const QString &option, const QString &value, const QString &allowed)
{
    // For example, badValue(u"print", "--dpi", "9", "a whole number from 24 to 600") gives "Bad
    // value '9' for the option '--dpi' (a whole number from 24 to 600)".
    return usageError(command, u"Bad value '%1' for the option '%2' (%3)"_s.arg(value, option, allowed));
}

// The specification file and, when asked for, the profile current in it.
struct Loaded
{
    // spec is always loaded. profile stays null without --profile: printSheets then warns, and
    // exportDxf passes the null pointer on.
    std::unique_ptr<Table> spec;
    std::unique_ptr<Table> profile;
};

// The specification is read with the vedaz fields and the profile file with the shtamp fields.
// profileIndex is 1-based; only its upper bound is checked here, because Options::number already
// keeps it at 1 or more. With 2 records and index 3, the message is "The profile file has 2
// profiles, not 3". setRecNo makes the chosen record the current one, which is the record callers
// read as the profile.
Loaded load(const QString &specFile, const QString &profileFile, int profileIndex)
{
    Loaded l;
    l.spec = std::make_unique<Table>(u"CDSVedaz"_s);
    l.spec->setFields(Schemas::vedaz());
    l.spec->loadPacket(TableFile::read(specFile));
    l.spec->open();
    if (!profileFile.isEmpty()) {
        l.profile = std::make_unique<Table>(u"CDSShtamp"_s);
        l.profile->setFields(Schemas::shtamp());
        l.profile->loadPacket(TableFile::read(profileFile));
        l.profile->open();
        const int count = l.profile->recordCount();
        if (profileIndex > count)
            throw RanvekoError(u"The profile file has %1 %2, not %3"_s.arg(count)
                                   .arg(count == 1 ? u"profile"_s : u"profiles"_s)
                                   .arg(profileIndex));
        l.profile->setRecNo(profileIndex);
    }
    return l;
}

// "--name value" pairs of the given names and the other arguments in order;
// any other "--" argument or a name without its value is a usage error.
struct Options
{
    // Names the command in the errors that number() throws.
    QString command;
    // Keyed by the option as typed, dashes included; a repeated option keeps its last value,
    // because insert replaces.
    QHash<QString, QString> values;
    QStringList files;

    QString text(const QString &name, const QString &fallback = {}) const { return values.value(name, fallback); }
    // An absent option returns the fallback without any range check, so a fallback outside [min,
    // max] can mark "not given"; exportDxf uses -1 that way. A given value must parse as an int
    // within the bounds: "--dpi 700" with 24..600 throws badValue.
    int number(const QString &name, int fallback, int min, int max) const
    {
        if (!values.contains(name))
            return fallback;
        bool ok = false;
        const int n = values[name].toInt(&ok);
        if (!ok || n < min || n > max)
            throw badValue(command, name, values[name], u"a whole number from %1 to %2"_s.arg(min).arg(max));
        return n;
    }
    // The specification and, with --profile, profile --profile-index of that file.
    Loaded load(const QString &specFile) const
    {
        // --profile-index defaults to the first profile and may not be below 1.
        return ::load(specFile, text(u"--profile"_s), number(u"--profile-index"_s, 1, 1, INT_MAX));
    }
};

// A known option name always takes the next argument as its value, even one that starts with "--".
// For example, "--out --x" sets --out to "--x". Any other argument starting with "--" is an
// unknown option; the rest become files in their given order.
Options parse(const QString &command, const QStringList &args, const QStringList &names)
{
    Options o;
    o.command = command;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (names.contains(a)) {
            // A known option as the last argument has nothing after it to take as its value.
            if (i + 1 == args.size())
                throw missingValue(command, a);
            o.values.insert(a, args[++i]);
        } else if (!a.startsWith(u"--")) {
            o.files << a;
        } else {
            throw unknownOption(command, a);
        }
    }
    return o;
}

// A null value becomes an empty cell. QString::number ignores the default Russian locale, so
// doubles are written with a decimal point in their shortest exact form; every other type uses
// QVariant's own text.
QString valueText(const FieldDef &f, const QVariant &v)
{
    if (v.isNull())
        return {};
    if (f.type == FieldType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

// The table as CSV: a header line of field names, then the shown lines.
void print(const Table &table);

// Arguments may come in any order, but exactly one table file is needed. No schema is set before
// loading, unlike pack and import. --log adds a final "# changes:" line after the CSV.
int dump(const QStringList &args)
{
    bool withLog = false;
    QString file;
    for (const QString &a : args) {
        if (a == u"--log")
            withLog = true;
        else if (a.startsWith(u"--"))
            throw unknownOption(u"dump", a);
        else if (file.isEmpty())
            file = a;
        else
            throw usageError(u"dump", u"One table file only"_s);
    }
    if (file.isEmpty())
        throw usageError(u"dump");
    Table table(u"dump"_s);
    table.loadPacket(TableFile::read(file));
    table.setFileName({}); // never write back what we only look at
    table.open();
    print(table);
    if (withLog)
        out() << "# changes: " << table.changeCount() << '\n';
    return 0;
}

int importFiles(const QStringList &args)
{
    // Every option is checked before any file is read, so a bad option never leaves half the files
    // imported.
    const Options o = parse(u"import"_s, args, {u"--format"_s, u"--sheet"_s, u"--into"_s, u"--out"_s});
    std::optional<ImportCommands::Format> format;
    if (o.values.contains(u"--format"_s)) {
        const QString f = o.text(u"--format"_s);
        if (f == u"obm")
            format = ImportCommands::Format::Exchange;
        else if (f == u"csv")
            format = ImportCommands::Format::Csv;
        else if (f == u"xlsx")
            format = ImportCommands::Format::Xlsx;
        else if (f == u"ods")
            format = ImportCommands::Format::Ods;
        else if (f == u"spec")
            format = ImportCommands::Format::Specification;
        else
            throw badValue(u"import", u"--format"_s, f, u"obm, csv, xlsx, ods or spec"_s);
    }
    const QString sheet = o.text(u"--sheet"_s);
    // "--sheet" given with an empty string is treated as a missing value and not as "first sheet".
    if (o.values.contains(u"--sheet"_s) && sheet.isEmpty())
        throw missingValue(u"import", u"--sheet"_s);
    const QString into = o.text(u"--into"_s, u"spec"_s);
    if (into != u"spec" && into != u"import")
        throw badValue(u"import", u"--into"_s, into, u"spec or import"_s);
    const bool intoImport = into == u"import";
    const QString outFile = o.text(u"--out"_s);
    if (o.values.contains(u"--out"_s) && outFile.isEmpty())
        throw missingValue(u"import", u"--out"_s);
    const QStringList &files = o.files;
    if (files.isEmpty())
        throw usageError(u"import", u"No file to import"_s);

    // The target's table name and schema follow --into, so the same files give differently shaped
    // lines for spec and for import.
    Table target(intoImport ? u"CDSImp"_s : u"CDSVedaz"_s);
    target.setFields(intoImport ? Schemas::imp() : Schemas::vedaz());
    target.createDataSet();
    for (const QString &file : files) {
        // An explicit --format applies to every file; without it, each file's own name decides its
        // format.
        const auto f = format.value_or(ImportCommands::formatForName(file));
        if (f == ImportCommands::Format::Specification) {
            // Specification files are refused when importing into a specification; the error stops
            // the whole import, so nothing is printed or written.
            if (!intoImport)
                throw RanvekoError(u"A specification file \"%1\" is read into the import table only (--into import)"_s
                                       .arg(file));
            // A specification file is read directly into the target; it skips readLines and the
            // append step.
            ImportCommands::readSpecification(target, file);
            continue;
        }
        const QList<ImportLine> lines = ImportCommands::readLines(f, file, sheet);
        if (intoImport)
            ImportCommands::appendToImp(target, lines);
        else
            ImportCommands::appendToVedaz(target, lines);
    }
    // Without --out, the lines are printed in the same CSV form that dump uses.
    if (outFile.isEmpty()) {
        print(target);
        return 0;
    }
    // the import table's lines leave as a specification, unnumbered
    Table spec(u"CDSVedaz"_s);
    spec.setFields(Schemas::vedaz());
    spec.createDataSet();
    // Values are copied by field name, so only fields that both schemas have carry over; the
    // others stay unset on the new line.
    for (int row = 0; row < target.recordCount(); ++row) {
        spec.append();
        for (int f = 0; f < spec.fieldCount(); ++f) {
            const int from = target.fieldIndex(spec.fields()[f].name);
            if (from >= 0)
                spec.setValue(f, target.valueAt(row, from));
        }
        spec.post();
    }
    spec.saveMerged(outFile);
    return 0;
}

// The values are joined with ';', and each is passed through Csv::field, both in the header line
// of field names and in every record line read by index.
void print(const Table &table)
{
    QStringList header;
    for (const FieldDef &f : table.fields())
        header << Csv::field(f.name);
    out() << header.join(u';') << '\n';
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList cells;
        for (int f = 0; f < table.fieldCount(); ++f)
            cells << Csv::field(valueText(table.fields()[f], table.valueAt(row, f)));
        out() << cells.join(u';') << '\n';
    }
}

int pack(const QStringList &args)
{
    // An unknown option in first place is named by itself rather than answered with the whole pack
    // usage.
    if (!args.isEmpty() && args[0].startsWith(u"--") && args[0] != u"--schema")
        throw unknownOption(u"pack", args[0]);
    // The layout is fixed: --schema NAME IN OUT, for example "pack --schema kat in.csv out.xml".
    if (args.size() != 4 || args[0] != u"--schema")
        throw usageError(u"pack");
    static const QList<std::pair<QString, FieldList (*)()>> schemas = {
        {u"vedaz"_s, &Schemas::vedaz}, {u"shtamp"_s, &Schemas::shtamp}, {u"base"_s, &Schemas::base},
        {u"kat"_s, &Schemas::kat},     {u"mainshab"_s, &Schemas::mainShab}, {u"shablines"_s, &Schemas::shabLines}};
    // The list stays empty when no entry matches args[1], and that empty list is what reports an
    // unknown schema.
    FieldList fields;
    for (const auto &[name, make] : schemas) {
        if (name == args[1])
            fields = make();
    }
    if (fields.isEmpty())
        throw RanvekoError(u"Unknown schema '%1'"_s.arg(args[1]));
    // The bound the import sets for its CSV files.
    const QList<QStringList> rows = Csv::parse(QString::fromUtf8(ReadFile::read(args[2], qint64(256) * 1024 * 1024)));
    if (rows.isEmpty())
        throw RanvekoError(u"The CSV file \"%1\" has no header line"_s.arg(args[2]));
    Table table(u"pack"_s);
    table.setFields(fields);
    table.createDataSet();
    QList<int> columns; // -1: a column without a name, as a trailing ";" makes
    for (const QString &name : rows.first())
        columns << (name.trimmed().isEmpty() ? -1 : table.field(name.trimmed()));
    for (qsizetype r = 1; r < rows.size(); ++r) {
        table.append();
        // A row shorter than the header leaves its last fields unset; cells beyond the header's
        // width are ignored.
        for (qsizetype c = 0; c < columns.size() && c < rows[r].size(); ++c) {
            if (columns[c] >= 0)
                table.setValue(columns[c], rows[r][c]);
        }
        table.post();
    }
    table.saveMerged(args[3]);
    return 0;
}

int exportDxf(const QStringList &args)
{
    const Options o =
        parse(u"export-dxf"_s, args, {u"--format"_s, u"--profile"_s, u"--profile-index"_s, u"--chars"_s});
    // The -1 fallback lies outside 0..2, so it can only mean that --format was not given.
    const int format = o.number(u"--format"_s, -1, 0, 2);
    if (format < 0)
        throw usageError(u"export-dxf", u"The option '--format' is required"_s);
    // Exactly two files: the specification to read and the DXF to write.
    if (o.files.size() != 2)
        throw usageError(u"export-dxf");
    const Loaded l = o.load(o.files[0]);
    TSpecification drawing;
    // --chars is passed on as text, 65 unless given; it is not checked here.
    DxfExport::fill(drawing, *l.spec, l.profile.get(), o.text(u"--chars"_s, u"65"_s), format);
    drawing.SaveToDXF(o.files[1]);
    return 0;
}

int printSheets(const QStringList &args)
{
    const Options o =
        parse(u"print"_s, args, {u"--to"_s, u"--profile"_s, u"--profile-index"_s, u"--date"_s, u"--dpi"_s});
    const QString target = o.text(u"--to"_s);
    // The option values are checked before the argument count, so a bad --dpi or --date is
    // reported even when other arguments are missing too.
    const int dpi = o.number(u"--dpi"_s, 150, 24, 600);
    // A string that is not an ISO date gives an invalid QDate, and the next check rejects it.
    const QDate date = o.values.contains(u"--date"_s) ? QDate::fromString(o.text(u"--date"_s), Qt::ISODate)
                                                       : QDate::currentDate();
    if (!date.isValid())
        throw badValue(u"print", u"--date"_s, o.text(u"--date"_s), u"a date YYYY-MM-DD"_s);
    // A bare "print" gets the print usage rather than the narrower "--to is required".
    if (args.isEmpty())
        throw usageError(u"print");
    if (target.isEmpty())
        throw usageError(u"print", u"The option '--to' is required"_s);
    if (o.files.isEmpty())
        throw usageError(u"print", u"No specification file"_s);
    if (o.files.size() > 1)
        throw usageError(u"print", u"Unexpected argument '%1' (one specification file only)"_s.arg(o.files[1]));
    // The export format is chosen only by the extension of --to.
    const std::optional<Print::Format> format = Print::formatForFile(target);
    if (!format)
        throw RanvekoError(u"Cannot tell the format of \"%1\" from its extension"_s.arg(target));
    const Loaded l = o.load(o.files[0]);
    // A missing profile is only a warning: the sheets are still written, with empty title blocks.
    if (!l.profile)
        err() << "Warning: no --profile given, the title blocks are left empty\n";
    const Print::PreparedSheets sheets =
        Print::PreparedSheets::prepare(Print::linesFrom(*l.spec), Print::variablesFrom(l.profile.get(), date));
    const QStringList written = Print::exportSheets(sheets, *format, target, dpi);
    // Only formats that write one image per sheet report a count, together with the folder that
    // holds the numbered files.
    if (Print::info(*format).pages)
        out() << written.size() << (written.size() == 1 ? " image" : " images") << " written to "
              << QDir::toNativeSeparators(QFileInfo(target).absolutePath()) << '\n';
    return 0;
}

// Each subcommand is matched together with its exact argument count; any other shape gets the
// settings usage.
int settings(const QStringList &args)
{
    SettingsStore store;
    const QString cmd = args.value(0);
    if (cmd == u"list" && args.size() == 1) {
        for (const auto &k : store.keys()) {
            out() << "[\\" << k.path << "]\n";
            for (const auto &v : k.values) {
                // A value with an empty name is shown as "@". Values of type Other are printed
                // without a type word.
                out() << (v.name.isEmpty() ? u"@"_s : v.name) << " = ";
                if (v.type == SettingsStore::Type::Integer)
                    out() << "dword " << v.number << '\n';
                else if (v.type == SettingsStore::Type::Other)
                    out() << v.text << '\n';
                else
                    out() << "string " << v.text << '\n';
            }
        }
        return 0;
    }
    if (cmd == u"get" && args.size() == 3) {
        if (!store.valueExists(args[1], args[2])) {
            err() << "No value '" << args[2] << "' under " << args[1] << '\n';
            // Exit code 2 separates "no such value" from the errors that exit with 1.
            return 2;
        }
        // The value is read first as a string; if the store throws for it, it is read again as an
        // integer.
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
            // toInt fails for anything that does not fit an int, for example "4294967295", so a
            // dword out of range is refused and never wrapped.
            const qint32 n = args[4].toInt(&ok);
            if (!ok)
                throw RanvekoError(u"'%1' is not a 32-bit integer"_s.arg(args[4]));
            store.writeInteger(args[1], args[2], n);
        } else {
            throw usageError(u"settings", u"Unknown value type '%1' (string or dword)"_s.arg(args[3]));
        }
        return 0;
    }
    if (cmd == u"delete" && args.size() == 3) {
        store.deleteValue(args[1], args[2]);
        return 0;
    }
    throw usageError(u"settings");
}

} // namespace

int main(int argc, char **argv)
{
    // Only printing draws; it needs fonts but never a display.
    const bool draws = argc > 1 && qstrcmp(argv[1], "print") == 0;
    // A platform the user already set is kept.
    if (draws && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // the platform's notes (no runtime folder, no display) are not ours to
    // report; failures reach standard error as messages
    if (draws)
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            // Debug, info and warning messages are dropped; only critical and fatal ones are
            // written.
            if (type == QtCriticalMsg || type == QtFatalMsg)
                err() << message << '\n';
        });
    // The platform variable has to be set before this object is built. Commands other than print
    // get the lighter QCoreApplication, which needs no graphics.
    std::unique_ptr<QCoreApplication> app =
        draws ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // Numbers and dates as the editor writes them: its interface is Russian
    // whatever the system's, and so is its decimal comma.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The program name is dropped, and the first remaining argument becomes the command.
    QStringList args = app->arguments().mid(1);
    const QString cmd = args.isEmpty() ? QString() : args.takeFirst();
    const bool known = std::any_of(kCommandUsage.begin(), kCommandUsage.end(),
                                   [&cmd](const auto &command) { return command.first == cmd; });
    // Help inside a known command prints only that command's usage and exits with 0, whatever else
    // is on the line. An unknown command with --help falls through to the error below.
    if (known && (args.contains(u"--help"_s) || args.contains(u"-h"_s))) {
        out() << usage(cmd);
        return 0;
    }
    try {
        if (cmd == u"dump")
            return dump(args);
        if (cmd == u"export-dxf")
            return exportDxf(args);
        if (cmd == u"print")
            return printSheets(args);
        if (cmd == u"pack")
            return pack(args);
        if (cmd == u"import")
            return importFiles(args);
        if (cmd == u"settings")
            return settings(args);
        if (cmd == u"--help" || cmd == u"-h") {
            out() << usage();
            return 0;
        }
        // "--version" with more arguments after it is not matched here and ends as an unknown
        // command.
        if (cmd == u"--version" && args.isEmpty()) {
            out() << "ranveko-cli " << RANVEKO_VERSION << '\n';
            return 0;
        }
        // Running with no command at all prints the full usage as an error, with exit code 1.
        throw RanvekoError(cmd.isEmpty() ? usage().chopped(1)
                                         : u"Unknown command '%1'\n"_s.arg(cmd) + usage().chopped(1));
    } catch (const RanvekoError &e) {
        // Every RanvekoError from a command ends here: its message on standard error and exit code
        // 1. Only "settings get" returns another failure code, 2.
        err() << e.message() << '\n';
        return 1;
    }
}
