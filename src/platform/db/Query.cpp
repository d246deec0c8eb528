/*
 * Runs a small SQL subset against the connection's writer: SELECT * FROM a table, optional
 * equality tests joined by AND, and an optional ORDER BY on one column. The parser reads lazily.
 * advance() puts exactly one token into m_tok, and each grammar method inspects it before
 * consuming it. Query::open parses, resolves column names to indices and scans every row of the
 * table, testing the conditions with fieldvalue::equals. It then stable-sorts the hits with
 * fieldvalue::compare and hands the row references to openRows.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"

#include "jet/Error.h"
#include "jet/Text.h"
#include "jet/Writer.h"

#include <algorithm>
#include <numeric>

namespace db {

namespace {

struct Token {
    // Word is a bare identifier or keyword, Name a bracketed one, Param a :name placeholder,
    // Symbol one of * = ( ) ;, and End the end of the input.
    enum Kind { End, Word, Name, Text, Number, Param, Symbol } kind = End;
    QString text;
};

class Parser {
public:
    // The first token is read here, so parse() starts with m_tok set. The parser keeps references,
    // so sql and params must outlive it.
    Parser(const QString &sql, const QVariantMap &params) : m_sql(sql), m_params(params) { advance(); }

    Select parse()
    {
        Select s;
        expectWord("SELECT");
        expectSymbol('*');
        expectWord("FROM");
        s.table = identifier();
        if (isWord("WHERE")) {
            advance();
            condition(s.where);
        }
        if (isWord("ORDER")) {
            advance();
            expectWord("BY");
            s.orderBy = identifier();
            if (isWord("ASC")) {
                advance();
            } else if (isWord("DESC")) {
                s.descending = true;
                advance();
            }
        }
        // One trailing semicolon is allowed; any token after it is a syntax error.
        if (m_tok.kind == Token::Symbol && m_tok.text == QLatin1String(";"))
            advance();
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("unerwartet: '%1'").arg(m_tok.text));
        return s;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw Error(QStringLiteral("Syntaxfehler in der Abfrage (%1).").arg(what));
    }

    bool isWord(const char *w) const
    {
        return m_tok.kind == Token::Word && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expectWord(const char *w)
    {
        if (!isWord(w))
            fail(QStringLiteral("%1 erwartet").arg(QLatin1String(w)));
        advance();
    }
    void expectSymbol(char c)
    {
        if (m_tok.kind != Token::Symbol || m_tok.text != QLatin1Char(c))
            fail(QStringLiteral("'%1' erwartet").arg(QLatin1Char(c)));
        advance();
    }
    QString identifier()
    {
        // Reserved words cannot be bare identifiers. A column named like one must be bracketed,
        // for example [Order]; ASC and DESC are not reserved.
        static const QStringList reserved{"SELECT", "FROM",  "WHERE", "AND", "OR",
                                          "NOT",    "ORDER", "BY",    "LIKE"};
        if (m_tok.kind == Token::Name ||
            (m_tok.kind == Token::Word && !reserved.contains(m_tok.text, Qt::CaseInsensitive))) {
            QString name = m_tok.text;
            advance();
            return name;
        }
        // fail never returns, so no value follows it.
        fail(QStringLiteral("Name erwartet"));
    }

    void condition(QList<Condition> &out)
    {
        // Parentheses only group, so the result is one flat list of conditions, all of which must
        // hold.
        term(out);
        while (isWord("AND")) {
            advance();
            term(out);
        }
    }
    void term(QList<Condition> &out)
    {
        if (m_tok.kind == Token::Symbol && m_tok.text == QLatin1String("(")) {
            advance();
            condition(out);
            expectSymbol(')');
            return;
        }
        Condition c;
        c.column = identifier();
        expectSymbol('=');
        // Only equality is read, with the column on the left and a literal or parameter on the
        // right.
        c.value = value();
        out.append(c);
    }
    QVariant value()
    {
        QVariant v;
        switch (m_tok.kind) {
        case Token::Text:
            v = m_tok.text;
            break;
        case Token::Number: {
            bool ok = false;
            // A number with a point fails toLongLong and becomes a double: "12" gives a qlonglong,
            // "2.5" a double.
            qlonglong n = m_tok.text.toLongLong(&ok);
            v = ok ? QVariant(n) : QVariant(m_tok.text.toDouble());
            break;
        }
        case Token::Param: {
            // Parameter names are looked up without the colon, exactly as written.
            auto it = m_params.constFind(m_tok.text);
            if (it == m_params.constEnd())
                throw Error(
                    QStringLiteral("Für den Parameter '%1' der Abfrage fehlt der Wert.").arg(m_tok.text));
            v = it.value();
            break;
        }
        default:
            fail(QStringLiteral("Wert erwartet"));
        }
        advance();
        return v;
    }

    void advance()
    {
        const int n = int(m_sql.size());
        // Every code unit up to 32, meaning control characters and the space, counts as
        // whitespace.
        while (m_at < n && m_sql.at(m_at).unicode() <= 32)
            ++m_at;
        m_tok = Token{};
        if (m_at >= n)
            return;
        const QChar c = m_sql.at(m_at);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            m_tok.kind = Token::Text;
            ++m_at;
            for (;;) {
                if (m_at >= n)
                    fail(QStringLiteral("Text ohne schließendes Anführungszeichen"));
                if (m_sql.at(m_at) == c) {
                    // A doubled quote inside the text stands for one quote character, so 'it''s'
                    // reads as it's.
                    if (m_at + 1 < n && m_sql.at(m_at + 1) == c) {
                        m_tok.text += c;
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    break;
                }
                m_tok.text += m_sql.at(m_at++);
            }
        } else if (c == QLatin1Char('[')) {
            // A bracketed name takes everything up to the next ], spaces included, so it cannot
            // contain ] itself.
            int close = int(m_sql.indexOf(QLatin1Char(']'), m_at));
            if (close < 0)
                fail(QStringLiteral("']' fehlt"));
            m_tok.kind = Token::Name;
            m_tok.text = m_sql.mid(m_at + 1, close - m_at - 1);
            m_at = close + 1;
        } else if (c == QLatin1Char(':') && m_at + 1 < n &&
                   (m_sql.at(m_at + 1).isLetter() || m_sql.at(m_at + 1) == QLatin1Char('_'))) {
            int s = ++m_at;
            while (m_at < n && (m_sql.at(m_at).isLetterOrNumber() || m_sql.at(m_at) == QLatin1Char('_')))
                ++m_at;
            m_tok.kind = Token::Param;
            m_tok.text = m_sql.mid(s, m_at - s);
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_at + 1 < n &&
                                   m_sql.at(m_at + 1).isDigit())) {
            int s = m_at++;
            while (m_at < n && (m_sql.at(m_at).isDigit() || m_sql.at(m_at) == QLatin1Char('.')))
                ++m_at;
            m_tok.kind = Token::Number;
            m_tok.text = m_sql.mid(s, m_at - s);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int s = m_at;
            while (m_at < n && (m_sql.at(m_at).isLetterOrNumber() || m_sql.at(m_at) == QLatin1Char('_')))
                ++m_at;
            m_tok.kind = Token::Word;
            m_tok.text = m_sql.mid(s, m_at - s);
        } else if (QStringLiteral("*=();").contains(c)) {
            m_tok.kind = Token::Symbol;
            m_tok.text = c;
            ++m_at;
        } else {
            fail(QStringLiteral("unerwartetes Zeichen '%1'").arg(c));
        }
    }

    const QString &m_sql;
    const QVariantMap &m_params;
    int m_at = 0;
    Token m_tok;
};

} // namespace

Select parseSelect(const QString &sql, const QVariantMap &params)
{
    return Parser(sql, params).parse();
}

Query::Query(Connection &connection) : RowSet(connection) {}

void Query::open()
{
    // The old rows are closed first, so a failed parse leaves the query closed rather than showing
    // stale rows.
    close();
    const Select select = parseSelect(m_sql, m_params);
    jet::Writer &w = connection().writer();
    try {
        // Rows are fetched under the definition's own name, not the text from the SQL.
        const jet::TableDef &def = w.table(select.table.toStdString());
        const std::string table = jet::toUtf8(def.name);
        auto indexOf = [&def, &select](const QString &name) {
            const jet::Column *c = def.column(name.toStdU16String());
            if (!c)
                throw Error(QStringLiteral("Das Feld '%1' gibt es in der Tabelle '%2' nicht.")
                                .arg(name, QString::fromStdU16String(def.name)));
            // A column's index is its position in def.columns, which the scan below also uses as
            // its position in each row's values.
            return std::size_t(c - def.columns.data());
        };
        QList<QPair<std::size_t, QVariant>> where;
        for (const Condition &c : select.where)
            where.append({indexOf(c.column), c.value});
        const bool sorted = !select.orderBy.isEmpty();
        const std::size_t sortColumn = sorted ? indexOf(select.orderBy) : 0;

        std::vector<jet::RowRef> hits;
        std::vector<jet::Value> keys;
        for (const jet::RowRef &r : w.rows(table)) {
            std::vector<jet::Value> values = w.values(table, r);
            bool ok = true;
            // The && short-circuits: once a condition fails, later ones are not evaluated for this
            // row and cannot throw for it.
            for (const auto &[i, want] : where)
                ok = ok && fieldvalue::equals(values[i], def.columns[i], want,
                                              QString::fromStdU16String(def.columns[i].name));
            if (!ok)
                continue;
            hits.push_back(r);
            if (sorted)
                keys.push_back(std::move(values[sortColumn]));
        }
        if (sorted) {
            std::vector<std::size_t> order(hits.size());
            std::iota(order.begin(), order.end(), 0);
            const jet::Column &col = def.columns[sortColumn];
            // Sorting indices stably keeps table order among equal keys, also when descending.
            // NULLs come first ascending and last descending.
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                int c = fieldvalue::compare(keys[a], keys[b], col);
                return select.descending ? c > 0 : c < 0;
            });
            std::vector<jet::RowRef> ordered;
            ordered.reserve(hits.size());
            for (std::size_t i : order)
                ordered.push_back(hits[i]);
            hits = std::move(ordered);
        }
        // Only jet::Error is translated below; a db::Error from a missing field or from equals
        // passes through unchanged.
        openRows(select.table, std::move(hits));
    } catch (const jet::Error &e) {
        throw Error::fromEngine(e);
    }
}

} // namespace db
