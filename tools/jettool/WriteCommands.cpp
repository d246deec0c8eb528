/*
 * Implements the commands that create or change databases: create, insert, update and delete.
 * Values arrive as command-line text (COL=VALUE) or as JSON. fromText turns text into a jet::Value
 * according to the column's type, and fromJson routes JSON values to it; a value that does not fit
 * throws jet::Error naming the value and the column. insert, update and delete open a jet::Writer
 * and make all their changes between beginGroup and commitGroup, calling rollbackGroup and
 * rethrowing on any exception. update and delete look up their rows before the group begins.
 */
#include "Command.h"
#include "Json.h"

#include "jet/Create.h"
#include "jet/Error.h"
#include "jet/Text.h"
#include "jet/Writer.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

using jet::Value;
using ct = jet::ColumnType;

// Marked noreturn, so switch cases that end in bad need no return or break.
[[noreturn]] void bad(const jet::Column &c, const std::string &text, const char *what)
{
    throw jet::Error("The value '" + text + "' for column '" + jet::toUtf8(c.name) + "' is not " + what + ".");
}

// The whole text must be consumed: "12abc" stops after 2 of its 5 characters and is refused.
// Values beyond long long make stoll throw, and that is also reported through bad.
std::int64_t parseInteger(const jet::Column &c, const std::string &t)
{
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(t, &used, 10);
    } catch (...) {
        bad(c, t, "a whole number");
    }
    if (used != t.size())
        bad(c, t, "a whole number");
    return v;
}

// Follows the same whole-text rule as parseInteger, using std::stod.
double parseReal(const jet::Column &c, const std::string &t)
{
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(t, &used);
    } catch (...) {
        bad(c, t, "a number");
    }
    if (used != t.size())
        bad(c, t, "a number");
    return v;
}

// A decimal text ("-12.34") as an integer scaled by 10^scale; refuses digits beyond the scale.
unsigned __int128 parseScaled(const jet::Column &c, const std::string &t, int scale, bool &negative)
{
    std::size_t i = 0;
    negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    unsigned __int128 v = 0;
    int frac = -1;
    bool digits = false;
    for (; i < t.size(); ++i) {
        char ch = t[i];
        // Only the first dot is the decimal point; a second one falls through to the digit check
        // and is refused.
        if (ch == '.' && frac < 0) {
            frac = 0;
            continue;
        }
        if (ch < '0' || ch > '9')
            bad(c, t, "a decimal number");
        digits = true;
        // Digits past the scale are accepted only as zeros: with scale 4, "1.23450" passes and
        // "1.23451" fails.
        if (frac >= 0 && ++frac > scale) {
            if (ch != '0')
                bad(c, t, "a decimal number with that many decimals");
            continue;
        }
        v = v * 10 + unsigned(ch - '0');
        // Stops once the magnitude reaches 2^120, well before a step could overflow 128 bits.
        if (v >> 120)
            bad(c, t, "a decimal number in range");
    }
    // A sign alone, a dot alone, or empty text has no digits and is refused.
    if (!digits)
        bad(c, t, "a decimal number");
    // Pads the missing decimals: "-12.34" at scale 4 collects 1234 with frac 2, is multiplied by
    // 10 twice to give 123400, and sets negative.
    for (int k = frac < 0 ? 0 : frac; k < scale; ++k)
        v *= 10;
    return v;
}

// Counts days from a fixed origin in the Gregorian calendar; only differences between two results
// are used.
int daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end of the year.
    y -= m <= 2;
    // Rounds toward negative infinity, so years before 0 land in the correct 400-year era of
    // 146097 days.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year counted from 1 March; (153 * month index + 2) / 5 gives the days before that
    // month.
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int(doe) - 719468;
}

double parseDate(const jet::Column &c, const std::string &t)
{
    int y, mo, d, h = 0, mi = 0, s = 0;
    char tail = 0;
    // n is 3 for a date alone and 6 with a time. Any character after the seconds is read into tail
    // and makes n 7, which is refused.
    int n = std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if ((n != 3 && n != 6) || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 59)
        bad(c, t, "a date (YYYY-MM-DD HH:MM:SS)");
    // Days relative to 1899-12-30 plus the time as a fraction of a day: "1900-01-01 06:00:00"
    // gives 2 + 0.25 = 2.25.
    double days = daysFromCivil(y, mo, d) - daysFromCivil(1899, 12, 30);
    // For "1899-12-29 12:00:00", days is -1 and the result is -1.5.
    double frac = (h * 3600 + mi * 60 + s) / 86400.0;
    // Before 1899-12-30 the fraction still counts forward within the day.
    return days < 0 ? days - frac : days + frac;
}

std::vector<std::uint8_t> parseHex(const jet::Column &c, const std::string &t)
{
    // Each byte needs two digits, so an odd length is refused; "0aFF" gives 0x0A, 0xFF.
    if (t.size() % 2)
        bad(c, t, "hexadecimal bytes");
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < t.size(); i += 2) {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
            char ch = t[i + std::size_t(k)];
            v <<= 4;
            if (ch >= '0' && ch <= '9')
                v |= unsigned(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                v |= unsigned(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                v |= unsigned(ch - 'A' + 10);
            else
                bad(c, t, "hexadecimal bytes");
        }
        out.push_back(std::uint8_t(v));
    }
    return out;
}

std::vector<std::uint8_t> parseGuid(const jet::Column &c, const std::string &t)
{
    std::string h;
    std::string s = t;
    // Braces are optional. Without them the text must be 36 characters long, with dashes at the
    // four group borders.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        bad(c, t, "a GUID");
    for (char ch : s)
        if (ch != '-')
            h.push_back(ch);
    std::vector<std::uint8_t> b = parseHex(c, h);
    // The first three groups are stored little-endian.
    std::swap(b[0], b[3]);
    // Together with the swap above, this reverses bytes 0 to 3, then bytes 4 and 5, then bytes 6
    // and 7: 00112233-4455-6677 gives 33 22 11 00 55 44 77 66.
    std::swap(b[1], b[2]);
    std::swap(b[4], b[5]);
    std::swap(b[6], b[7]);
    return b;
}

Value fromText(const jet::Column &c, const std::string &t)
{
    switch (c.type) {
    case ct::Boolean:
        // Booleans accept only true or 1 and false or 0, spelled exactly so.
        if (t == "true" || t == "1")
            return Value::ofBoolean(true);
        if (t == "false" || t == "0")
            return Value::ofBoolean(false);
        bad(c, t, "true or false");
    case ct::Byte:
    case ct::Integer:
    case ct::Long:
        return Value::ofInteger(parseInteger(c, t));
    case ct::Single:
    case ct::Double:
        return Value::ofReal(parseReal(c, t));
    case ct::Currency: {
        bool neg = false;
        unsigned __int128 v = parseScaled(c, t, 4, neg);
        // Currency is held as a 64-bit integer scaled by 10^4, so the magnitude must fit INT64_MAX
        // before the sign is applied.
        if (v > (unsigned __int128)INT64_MAX)
            bad(c, t, "a currency amount in range");
        return Value::ofInteger(neg ? -std::int64_t(v) : std::int64_t(v));
    }
    case ct::Numeric: {
        bool neg = false;
        jet::Decimal d;
        d.magnitude = parseScaled(c, t, c.scale, neg);
        // "-0" and "-0.00" give a zero magnitude, which is stored as not negative.
        d.negative = neg && d.magnitude != 0;
        d.scale = c.scale;
        d.precision = c.precision;
        return Value::ofDecimal(d);
    }
    case ct::DateTime:
        return Value::ofReal(parseDate(c, t));
    case ct::Guid:
        return Value::ofBytes(parseGuid(c, t));
    case ct::Binary:
    case ct::Ole:
        return Value::ofBytes(parseHex(c, t));
    // Text, Memo and any other type take the text unchanged.
    default:
        return Value::ofUtf8(t);
    }
}

Value fromJson(const jet::Column &c, const Json &j)
{
    switch (j.kind) {
    case Json::Kind::Null:
        return Value::ofNull();
    case Json::Kind::Bool:
        if (c.type != ct::Boolean)
            bad(c, j.boolean ? "true" : "false", "of the column's type");
        return Value::ofBoolean(j.boolean);
    // A JSON number is refused for text columns. Otherwise it is converted from its digits as
    // written, so 1 also fills a Boolean column.
    case Json::Kind::Number:
        if (c.type == ct::Text || c.type == ct::Memo)
            bad(c, j.text, "text");
        return fromText(c, j.text);
    // Strings go through the same conversion, so "12" fills an Integer column.
    case Json::Kind::String:
        return fromText(c, j.text);
    default:
        bad(c, "(array or object)", "a value");
    }
}

// "COL=VALUE" with the value typed by the column; an empty value is NULL.
std::pair<std::string, Value> assignment(const jet::TableDef &t, const std::string &arg)
{
    // Splits at the first '=', so the value may itself contain '='. A missing '=' or an empty
    // column name is refused.
    auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0)
        throw jet::Error("Expected COLUMN=VALUE, got '" + arg + "'.");
    std::string col = arg.substr(0, eq), text = arg.substr(eq + 1);
    const jet::Column *c = t.column(jet::fromUtf8(col));
    if (!c)
        throw jet::Error("Table '" + jet::toUtf8(t.name) + "' has no column '" + col + "'.");
    // An empty value means NULL for every column type, text types included.
    if (text.empty() && c->type != ct::Text && c->type != ct::Memo)
        return {jet::toUtf8(c->name), Value::ofNull()};
    if (text.empty())
        return {jet::toUtf8(c->name), Value::ofNull()};
    // The name returned is taken from the column definition, not from the argument.
    return {jet::toUtf8(c->name), fromText(*c, text)};
}

std::u16string password(const CommandLine &cmd)
{
    return jet::fromUtf8(cmd.option("password"));
}

std::vector<jet::RowRef> matching(jet::Writer &w, const std::string &table, const CommandLine &cmd)
{
    std::vector<std::string> wheres = cmd.all("where");
    // A search without a condition is refused, and so is one that matches nothing, so update and
    // delete never report zero rows.
    if (wheres.empty())
        throw jet::Error("At least one --where COL=VALUE is needed.");
    jet::ColumnValues where;
    for (const auto &a : wheres)
        where.push_back(assignment(w.table(table), a));
    std::vector<jet::RowRef> rows = w.find(table, where);
    if (rows.empty())
        throw jet::Error("No row of table '" + table + "' matches.");
    return rows;
}

} // namespace

int commandCreate(const CommandLine &cmd)
{
    if (cmd.args.size() != 2)
        return 2;
    Json schema;
    try {
        schema = Json::parseFile(cmd.args[1]);
    } catch (const std::runtime_error &e) {
        throw jet::Error(std::string("Cannot read the schema: ") + e.what());
    }
    jet::CreateSchema s;
    // The schema is an object whose "tables" array lists objects, each with a "name" and optional
    // "columns" and "indexes" arrays.
    const Json *tables = schema.member("tables");
    if (!tables || tables->kind != Json::Kind::Array)
        throw jet::Error("The schema needs a \"tables\" array.");
    for (const Json &jt : tables->items) {
        jet::CreateTable t;
        const Json *name = jt.member("name");
        if (!name || name->kind != Json::Kind::String)
            throw jet::Error("Every table of the schema needs a \"name\".");
        t.name = name->text;
        if (const Json *cols = jt.member("columns"))
            for (const Json &jc : cols->items) {
                jet::CreateColumn c;
                const Json *n = jc.member("name"), *ty = jc.member("type");
                if (!n || !ty)
                    throw jet::Error("Every column of table '" + t.name + "' needs a name and a type.");
                c.name = n->text;
                if (!jet::columnTypeFromName(ty->text, c.type))
                    throw jet::Error("Column '" + c.name + "' has the unknown type '" + ty->text + "'.");
                // size, precision and scale are read from the value's text with std::stoi and then
                // narrowed. Non-numeric text throws std::invalid_argument, which main reports as
                // an error.
                if (const Json *sz = jc.member("size"))
                    c.size = std::uint16_t(std::stoi(sz->text));
                // Flags read the boolean field, which stays false for any value that is not a JSON
                // boolean.
                if (const Json *r = jc.member("required"))
                    c.required = r->boolean;
                if (const Json *a = jc.member("autonumber"))
                    c.autoNumber = a->boolean;
                if (const Json *p = jc.member("precision"))
                    c.precision = std::uint8_t(std::stoi(p->text));
                if (const Json *sc = jc.member("scale"))
                    c.scale = std::uint8_t(std::stoi(sc->text));
                t.columns.push_back(c);
            }
        if (const Json *idx = jt.member("indexes"))
            for (const Json &ji : idx->items) {
                jet::CreateIndex i;
                if (const Json *n = ji.member("name"))
                    i.name = n->text;
                if (const Json *cs = ji.member("columns"))
                    for (const Json &c : cs->items)
                        i.columns.push_back(c.text);
                if (const Json *p = ji.member("primary"))
                    i.primary = p->boolean;
                if (const Json *u = ji.member("unique"))
                    i.unique = u->boolean;
                t.indexes.push_back(i);
            }
        s.tables.push_back(t);
    }
    jet::Create::database(cmd.args[0], s, cmd.option("password"));
    return 0;
}

int commandInsert(const CommandLine &cmd)
{
    if (cmd.args.size() != 3)
        return 2;
    Json rows;
    try {
        rows = Json::parseFile(cmd.args[2]);
    } catch (const std::runtime_error &e) {
        throw jet::Error(std::string("Cannot read the rows: ") + e.what());
    }
    if (rows.kind != Json::Kind::Array)
        throw jet::Error("The rows must be a JSON array of objects.");
    jet::Writer w(cmd.args[0], password(cmd));
    const std::string &table = cmd.args[1];
    const jet::TableDef &t = w.table(table);
    // Every row is inserted within one group: a single bad row triggers rollbackGroup for the
    // whole group, and the exception reaches main.
    w.beginGroup();
    try {
        for (const Json &r : rows.items) {
            if (r.kind != Json::Kind::Object)
                throw jet::Error("Every row must be a JSON object.");
            jet::ColumnValues values;
            // Members are applied in file order, and each name must match a column of the table.
            for (const auto &[col, v] : r.members) {
                const jet::Column *c = t.column(jet::fromUtf8(col));
                if (!c)
                    throw jet::Error("Table '" + jet::toUtf8(t.name) + "' has no column '" + col + "'.");
                values.emplace_back(jet::toUtf8(c->name), fromJson(*c, v));
            }
            w.insert(table, values);
        }
        w.commitGroup();
    } catch (...) {
        w.rollbackGroup();
        throw;
    }
    // Reached only after commitGroup, so the count is the length of the whole array.
    std::printf("%zu rows inserted\n", rows.items.size());
    return 0;
}

int commandUpdate(const CommandLine &cmd)
{
    if (cmd.args.size() != 2 || cmd.all("set").empty())
        return 2;
    jet::Writer w(cmd.args[0], password(cmd));
    const std::string &table = cmd.args[1];
    jet::ColumnValues changes;
    // Changes are converted before any row is looked up, so a bad --set fails before anything is
    // written.
    for (const auto &a : cmd.all("set"))
        changes.push_back(assignment(w.table(table), a));
    // Rows are found before the group begins, and the same list of changes is applied to each of
    // them.
    std::vector<jet::RowRef> rows = matching(w, table, cmd);
    w.beginGroup();
    try {
        for (jet::RowRef r : rows)
            w.update(table, r, changes);
        w.commitGroup();
    } catch (...) {
        w.rollbackGroup();
        throw;
    }
    std::printf("%zu rows updated\n", rows.size());
    return 0;
}

int commandDelete(const CommandLine &cmd)
{
    if (cmd.args.size() != 2)
        return 2;
    jet::Writer w(cmd.args[0], password(cmd));
    const std::string &table = cmd.args[1];
    std::vector<jet::RowRef> rows = matching(w, table, cmd);
    w.beginGroup();
    try {
        for (jet::RowRef r : rows)
            w.remove(table, r);
        w.commitGroup();
    } catch (...) {
        w.rollbackGroup();
        throw;
    }
    std::printf("%zu rows deleted\n", rows.size());
    return 0;
}
