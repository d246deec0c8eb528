/*
 * Implements the read-only commands tables, schema and dump. Each opens the database named by the
 * first argument with the optional --password converted to UTF-16, and writes its result to stdout
 * through put. A return of 2 means the arguments did not fit and 0 means success; errors from the
 * jet library propagate as exceptions. dump builds JSON text in a reused buffer, rendering each
 * cell by its column type with appendJsonValue and names and text with appendJsonString.
 */
#include "Command.h"

#include "jet/Database.h"
#include "jet/Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// cmd.args.at(0) throws std::out_of_range when there is no argument, so the callers check the
// count first.
jet::Database openDatabase(const CommandLine &cmd)
{
    return jet::Database::open(cmd.args.at(0), jet::fromUtf8(cmd.option("password")));
}

// A second argument limits the work to that one table; otherwise every table from tableNames is
// used, in that order.
std::vector<std::u16string> selectedTables(const jet::Database &db, const CommandLine &cmd)
{
    if (cmd.args.size() > 1)
        return {jet::fromUtf8(cmd.args[1])};
    return db.tableNames();
}

void put(const std::string &s)
{
    std::fwrite(s.data(), 1, s.size(), stdout);
}

// Appends text as a JSON string. Runs of plain ASCII are copied as they are and runs of other
// characters converted in one go: the dump spends most of its time here.
void appendJsonString(std::string &out, std::u16string_view text)
{
    // Printable ASCII other than the quote and the backslash is copied byte for byte; DEL (0x7F)
    // also counts as plain.
    auto plain = [](char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; };
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        if (plain(text[i])) {
            while (end < text.size() && plain(text[end]))
                ++end;
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            for (std::size_t k = i; k < end; ++k)
                out[at + (k - i)] = char(text[k]);
        } else if (text[i] >= 0x80) {
            while (end < text.size() && text[end] >= 0x80)
                ++end;
            jet::appendUtf8(out, text.substr(i, end - i));
        } else {
            end = i + 1;
            switch (text[i]) {
            case u'"':
                out += "\\\"";
                break;
            case u'\\':
                out += "\\\\";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\t':
                out += "\\t";
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(text[i]));
                out += buf;
            }
            }
        }
        i = end;
    }
    out.push_back('"');
}

void appendJsonNumber(std::string &out, double v)
{
    // JSON has no NaN or infinity, so these values are written as quoted strings.
    if (!std::isfinite(v)) {
        out += std::isnan(v) ? "\"NaN\"" : (v > 0 ? "\"Infinity\"" : "\"-Infinity\"");
        return;
    }
    char buf[64];
    // to_chars with no format given writes the shortest text that reads back as the same double,
    // so 0.1 stays "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendJsonValue(std::string &out, const jet::Value &v)
{
    using jet::ColumnType;
    // NULL is checked before the type, so any column can yield null.
    if (v.null) {
        out += "null";
        return;
    }
    switch (v.type) {
    case ColumnType::Boolean:
        out += v.boolean ? "true" : "false";
        break;
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long: {
        // 24 bytes hold the longest 64-bit value, which is 20 characters including the sign.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.integer);
        out.append(buf, r.ptr);
        break;
    }
    case ColumnType::Single:
    case ColumnType::Double:
        appendJsonNumber(out, v.real);
        break;
    // Currency, Numeric, DateTime, GUID and binary values are written as quoted text from the
    // library's formatters, not as JSON numbers.
    case ColumnType::Currency:
        out += '"' + jet::formatCurrency(v.integer) + '"';
        break;
    case ColumnType::Numeric:
        out += '"' + jet::formatDecimal(v.decimal) + '"';
        break;
    case ColumnType::DateTime:
        out += '"' + jet::formatDateTime(v.real) + '"';
        break;
    case ColumnType::Guid:
        out += '"' + jet::formatGuid(v.bytes.data()) + '"';
        break;
    case ColumnType::Binary:
    case ColumnType::Ole:
        out += '"' + jet::formatHex(v.bytes) + '"';
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        appendJsonString(out, v.text);
        break;
    }
}

} // namespace

int commandTables(const CommandLine &cmd)
{
    if (cmd.args.size() != 1)
        return 2;
    const auto db = openDatabase(cmd);
    for (const auto &name : db.tableNames())
        put(jet::toUtf8(name) + "\n");
    return 0;
}

int commandSchema(const CommandLine &cmd)
{
    if (cmd.args.empty() || cmd.args.size() > 2)
        return 2;
    const auto db = openDatabase(cmd);
    for (const auto &name : selectedTables(db, cmd)) {
        const jet::Table table = db.table(name);
        const jet::TableDef &def = table.def();
        put("TABLE " + jet::toUtf8(table.name()) + " (rows " + std::to_string(def.rowCount) +
            ", definition page " + std::to_string(def.firstPage()) + ", last autonumber " +
            std::to_string(def.lastAutoNumber) + ")\n");
        for (const auto &c : def.columns) {
            std::string line =
                "  " + std::to_string(c.number) + " " + jet::toUtf8(c.name) + " " + jet::typeName(c.type);
            if (c.type == jet::ColumnType::Text)
                line += "(" + std::to_string(c.length / 2) + ")";
            if (c.type == jet::ColumnType::Numeric)
                line += "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
            line += c.fixed() ? " fixed" : " variable";
            if (c.autoLong())
                line += " autonumber";
            if (c.autoGuid())
                line += " autoguid";
            if (c.compressedUnicode())
                line += " compressed";
            put(line + "\n");
        }
        for (const auto &ix : def.indexes) {
            // A logical index points to a real index by position. The real index holds column
            // numbers, and columnPosition maps each one to its entry in def.columns.
            const jet::RealIndex &real = def.realIndexes[ix.realIndex];
            std::string line = "  INDEX " + jet::toUtf8(ix.name) + " (";
            for (std::size_t k = 0; k < real.columns.size(); ++k) {
                const int at = def.columnPosition(real.columns[k].columnNumber);
                line += (k ? ", " : "") + jet::toUtf8(def.columns[std::size_t(at)].name) +
                        (real.columns[k].ascending ? "" : " desc");
            }
            line += ")";
            if (ix.kind == jet::LogicalIndex::PrimaryKey)
                line += " primary";
            if (ix.kind == jet::LogicalIndex::ForeignKey)
                line += " foreign";
            if (real.unique())
                line += " unique";
            line += " root " + std::to_string(real.rootPage);
            put(line + "\n");
        }
    }
    return 0;
}

int commandDump(const CommandLine &cmd)
{
    // The --json flag is required, since JSON is the only output format.
    if (!cmd.has("json") || cmd.args.empty() || cmd.args.size() > 2)
        return 2;
    const auto db = openDatabase(cmd);
    const auto names = selectedTables(db, cmd);
    put("[");
    std::string out;
    for (std::size_t t = 0; t < names.size(); ++t) {
        const jet::Table table = db.table(names[t]);
        out.clear();
        // Every table except the first is preceded by a comma, so the array stays valid without a
        // trailing separator.
        out += t ? ",\n{\"table\":" : "\n{\"table\":";
        appendJsonString(out, table.name());
        out += ",\"columns\":[";
        for (std::size_t i = 0; i < table.columns().size(); ++i) {
            const auto &c = table.columns()[i];
            out += i ? ",{\"name\":" : "{\"name\":";
            appendJsonString(out, c.name);
            out += ",\"type\":\"";
            out += jet::typeName(c.type);
            out += "\"}";
        }
        out += "],\"rows\":[";
        bool first = true;
        for (auto cursor = table.scan(); cursor.next();) {
            out += first ? "\n[" : ",\n[";
            first = false;
            for (std::size_t i = 0; i < cursor.values().size(); ++i) {
                if (i)
                    out.push_back(',');
                appendJsonValue(out, cursor.value(i));
            }
            out.push_back(']');
            // The buffer is flushed once it passes 65536 bytes. This keeps memory bounded on large
            // tables without writing once per row.
            if (out.size() > (1 << 16)) {
                put(out);
                out.clear();
            }
        }
        out += "]}";
        put(out);
    }
    put("\n]\n");
    return 0;
}
