/*
 * Reads JSON text into the Json tree with a recursive-descent Parser that walks one string by a
 * single offset. Json::parse builds a Parser over the source, asks it for one value at depth 0,
 * and then requires that only whitespace remains. parseFile reads a whole file and hands its bytes
 * to parse. Every error becomes a std::runtime_error naming the offset reached. Objects keep their
 * members in file order, duplicates included, and numbers keep the text they were written with.
 */
#include "Json.h"

#include "jet/Text.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Holds a reference to the source, so the string must outlive the parser; i is its only state and
// is never moved backwards.
struct Parser {
    const std::string &s;
    std::size_t i = 0;

    // Reports the offset where reading stopped, which can lie just past the offending character
    // because that character is often consumed first.
    [[noreturn]] void fail(const std::string &what)
    {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(i));
    }
    // Skips only space, tab, LF and CR; any other byte ends the run.
    void ws()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    void expect(char c)
    {
        ws();
        if (i >= s.size() || s[i] != c)
            fail(std::string("expected '") + c + "'");
        ++i;
    }
    // Reads exactly four hex digits of either case, most significant first: "00e9" gives 0xE9.
    unsigned hex4()
    {
        if (i + 4 > s.size())
            fail("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s[i++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }
    std::string str()
    {
        expect('"');
        std::string out;
        while (true) {
            if (i >= s.size())
                fail("unterminated string");
            char c = s[i++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i >= s.size())
                fail("unterminated escape");
            char e = s[i++];
            switch (e) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                std::u16string units(1, char16_t(hex4()));
                if (units[0] >= 0xD800 && units[0] < 0xDC00 && i + 1 < s.size() && s[i] == '\\' &&
                    s[i + 1] == 'u') {
                    i += 2;
                    units.push_back(char16_t(hex4()));
                }
                jet::appendUtf8(out, units);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }
    // Chooses the kind from the first non-blank character. depth counts the containers around the
    // value, and a value more than 100 levels down is refused before the recursion goes deeper.
    Json value(int depth)
    {
        if (depth > 100)
            fail("nesting too deep");
        ws();
        if (i >= s.size())
            fail("unexpected end");
        Json j;
        char c = s[i];
        if (c == '{') {
            ++i;
            j.kind = Json::Kind::Object;
            ws();
            // An empty container is handled before the loop, because the loop always expects a
            // member or item first; so "[1,]" fails inside value with "unexpected character".
            if (i < s.size() && s[i] == '}') {
                ++i;
                return j;
            }
            while (true) {
                ws();
                std::string k = str();
                expect(':');
                j.members.emplace_back(k, value(depth + 1));
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                expect('}');
                return j;
            }
        }
        if (c == '[') {
            ++i;
            j.kind = Json::Kind::Array;
            ws();
            if (i < s.size() && s[i] == ']') {
                ++i;
                return j;
            }
            while (true) {
                j.items.push_back(value(depth + 1));
                ws();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                expect(']');
                return j;
            }
        }
        if (c == '"') {
            j.kind = Json::Kind::String;
            j.text = str();
            return j;
        }
        // The keywords are matched as prefixes only: in "[truex]" the x is left over, and the
        // following expect(']') fails on it.
        if (s.compare(i, 4, "true") == 0) {
            i += 4;
            j.kind = Json::Kind::Bool;
            j.boolean = true;
            return j;
        }
        if (s.compare(i, 5, "false") == 0) {
            i += 5;
            j.kind = Json::Kind::Bool;
            return j;
        }
        if (s.compare(i, 4, "null") == 0) {
            i += 4;
            return j;
        }
        // Anything else is read as a number: the longest run of digits, signs, dots and exponent
        // letters, stored as written without checking its form.
        std::size_t start = i;
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
            ++i;
        if (i == start)
            fail("unexpected character");
        j.kind = Json::Kind::Number;
        j.text = s.substr(start, i - start);
        return j;
    }
};

} // namespace

// A linear search that returns the first member with that name, so among duplicate keys the
// earliest wins. A non-object has no members and gives nullptr.
const Json *Json::member(const std::string &name) const
{
    for (const auto &[k, v] : members)
        if (k == name)
            return &v;
    return nullptr;
}

Json Json::parse(const std::string &source)
{
    Parser p{source};
    Json j = p.value(0);
    p.ws();
    // Only trailing whitespace may follow the value, so "1 2" fails here.
    if (p.i != source.size())
        p.fail("text after the value");
    return j;
}

Json Json::parseFile(const std::string &path)
{
    // Binary mode leaves the bytes unchanged, CR LF included, and ws then skips the CR.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}
