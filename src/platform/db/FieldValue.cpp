/*
 * Converts between the engine's stored jet::Value and the program's text, integer, Boolean and
 * date types. The column's declared type picks each conversion, and for reading text the value's
 * own kind does. Readers turn NULL into an empty or zero result. Writers build a Value through the
 * jet::Value factories and refuse unsupported type pairs with a db::Error naming the field. Dates
 * travel as a double count of days through the os helpers and the regional format. equals, keyOf
 * and compare share numberOf, so searching, keying and sorting read numbers the same way.
 */
#include "platform/db/FieldValue.h"

#include "platform/db/DbError.h"
#include "platform/os/DateTime.h"
#include "platform/os/Locale.h"

#include "jet/Value.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace db::fieldvalue {

using ct = jet::ColumnType;

namespace {

bool isIntegerType(ct t)
{
    return t == ct::Byte || t == ct::Integer || t == ct::Long;
}

bool isTextType(ct t)
{
    return t == ct::Text || t == ct::Memo;
}

bool isRealType(ct t)
{
    return t == ct::Single || t == ct::Double;
}

// Used when text does not parse as the named kind, for example "'abc' ist kein gültiger
// Integerwert."
Error conversionError(const QString &text, const QString &what)
{
    return Error(QStringLiteral("'%1' ist kein gültiger %2.").arg(text, what));
}

// Used when the column type has no conversion to or from the requested program type at all.
Error accessError(const QString &fieldName, const QString &as)
{
    return Error(QStringLiteral("Das Feld '%1' kann nicht als %2 verwendet werden.").arg(fieldName, as));
}

// The general float format: shortest form up to `digits` significant digits, scientific
// ("1,5E20", "1E-5") only for very large or very small magnitudes.
QString formatReal(double x, int digits)
{
    // NaN and the infinities are named by fixed words before any number formatting is tried.
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(x, 'g', digits);
    int e = s.indexOf(QLatin1Char('e'));
    // Qt writes the exponent as "e+20" or "e-05". Reading it as an int and printing it again drops
    // the plus sign and leading zeros, so 1.5e+20 becomes "1,5E20" and 1e-05 becomes "1E-5".
    if (e >= 0) {
        QString mantissa = s.left(e);
        int exponent = s.mid(e + 1).toInt();
        s = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// value / 10^scale as a decimal text with the decimal comma and no trailing zeros.
QString formatScaled(unsigned __int128 magnitude, bool negative, int scale)
{
    std::string digits;
    if (magnitude == 0)
        digits = "0";
    while (magnitude > 0) {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    // Short digit strings are padded so at least one whole digit remains: magnitude 5 at scale 4
    // becomes "00005", whole "0", fraction "0005", printed "0,0005".
    if (scale > 0) {
        if (int(digits.size()) <= scale)
            digits.insert(0, std::size_t(scale) - digits.size() + 1, '0');
        std::string whole = digits.substr(0, digits.size() - std::size_t(scale));
        std::string frac = digits.substr(digits.size() - std::size_t(scale));
        // Trailing fraction zeros are dropped, and an empty fraction drops the comma too: 12500 at
        // scale 4 gives "1,25", and 20000 gives "2".
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
        digits = frac.empty() ? whole : whole + "," + frac;
    }
    // A negative value of zero magnitude prints as plain "0" at any scale.
    if (negative && digits != "0")
        digits.insert(0, 1, '-');
    return QString::fromStdString(digits);
}

// A Numeric column value as unsigned magnitude, sign and number of decimal places; its value is
// magnitude / 10^scale with the sign applied.
struct Number {
    unsigned __int128 magnitude = 0;
    bool negative = false;
    int scale = 0;
};

Number decodeNumeric(const jet::Value &v, int scale)
{
    // The scale comes from the column definition; the value supplies only magnitude and sign.
    return Number{v.decimal.magnitude, v.decimal.negative, scale};
}

double numericToDouble(const Number &n)
{
    // Display goes through formatScaled on the exact digits; this double serves only comparison
    // and rounding.
    double d = double(n.magnitude) / std::pow(10.0, n.scale);
    return n.negative ? -d : d;
}

// A stored number as a double, for comparisons and integer reads. Only for numeric kinds.
bool numberOf(const jet::Value &v, const jet::Column &c, double &out)
{
    const ct t = c.type;
    if (v.isNull())
        return false;
    if (isIntegerType(t)) {
        out = double(v.integer);
        return true;
    }
    if (t == ct::Currency) {
        // Currency is stored as a count of ten-thousandths, so 125000 reads as 12.5.
        out = double(v.integer) / 10000.0;
        return true;
    }
    if (isRealType(t) || t == ct::DateTime) {
        out = v.real;
        return true;
    }
    if (t == ct::Boolean) {
        // True reads as -1, the same number fromBoolean stores for true in integer columns.
        out = v.boolean ? -1 : 0;
        return true;
    }
    if (t == ct::Numeric) {
        out = numericToDouble(decodeNumeric(v, c.scale));
        return true;
    }
    return false;
}

int roundToInt(double x, const QString &text)
{
    double r = std::nearbyint(x); // half to even, as the platform's rounding
    // The negated range test also rejects NaN, whose comparisons are all false, so NaN throws
    // instead of being cast.
    if (!(r >= double(std::numeric_limits<int>::min()) && r <= double(std::numeric_limits<int>::max())))
        throw conversionError(text, QStringLiteral("Integerwert"));
    return int(r);
}

bool parseInteger(const QString &text, qint64 &out)
{
    QString s = text.trimmed();
    bool ok = false;
    // toLongLong fails on an empty string, so empty or blank text is rejected rather than read as
    // 0.
    out = s.toLongLong(&ok, 10);
    return ok;
}

QString upper(const QString &s)
{
    QString u = s;
    // Each UTF-16 code unit is upper-cased on its own, so a text keeps its length.
    for (QChar &c : u)
        c = c.toUpper();
    return u;
}

} // namespace

bool parseGermanNumber(const QString &text, double &out)
{
    QString s = text.trimmed();
    if (s.isEmpty() || s.contains(QLatin1Char('.')))
        return false;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    for (QChar c : s)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

QString toText(const jet::Value &v, const jet::Column &c)
{
    const ct t = c.type;
    if (v.isNull())
        return {};
    // The value's own kind picks the reading; the column type only refines it for Currency,
    // DateTime, Single and Guid.
    switch (v.kind()) {
    case jet::ValueKind::Text:
        return QString::fromStdU16String(v.text);
    case jet::ValueKind::Boolean:
        return v.boolean ? QStringLiteral("True") : QStringLiteral("False");
    case jet::ValueKind::Integer:
        if (t == ct::Currency)
            return formatScaled(v.integer < 0 ? (unsigned __int128)(-(v.integer + 1)) + 1
                                              : (unsigned __int128)v.integer,
                                v.integer < 0, 4);
        return QString::number(v.integer);
    case jet::ValueKind::Real:
        if (t == ct::DateTime)
            return os::Regional::formatDateTime(os::fromDays(v.real));
        return formatReal(v.real, t == ct::Single ? 7 : 15);
    case jet::ValueKind::Decimal: {
        Number n = decodeNumeric(v, c.scale);
        return formatScaled(n.magnitude, n.negative, n.scale);
    }
    case jet::ValueKind::Bytes:
        // Sixteen bytes in a Guid column print as a GUID; any other bytes print as hex.
        if (t == ct::Guid && v.bytes.size() == 16)
            return QString::fromStdString(jet::formatGuid(v.bytes.data()));
        return QString::fromStdString(jet::formatHex(v.bytes));
    }
    return {};
}

int toInteger(const jet::Value &v, const jet::Column &c, const QString &fieldName)
{
    const ct t = c.type;
    if (v.isNull())
        return 0;
    // Text must hold a whole number within int and is not rounded, so "2,5" throws.
    if (isTextType(t)) {
        QString s = QString::fromStdU16String(v.text);
        qint64 n = 0;
        if (!parseInteger(s, n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw conversionError(s, QStringLiteral("Integerwert"));
        return int(n);
    }
    if (isIntegerType(t))
        return int(v.integer);
    double d = 0;
    // Boolean and DateTime are excluded, so only Currency, reals and Numeric are rounded here,
    // half to even: 2.5 gives 2 and 3.5 gives 4. The error quotes the value's text form.
    if (t != ct::Boolean && t != ct::DateTime && numberOf(v, c, d))
        return roundToInt(d, toText(v, c));
    throw accessError(fieldName, QStringLiteral("Integer"));
}

bool toBoolean(const jet::Value &v, const jet::Column &c, const QString &fieldName)
{
    const ct t = c.type;
    if (v.isNull())
        return false;
    if (t == ct::Boolean)
        return v.boolean;
    if (isTextType(t)) {
        QString s = QString::fromStdU16String(v.text);
        if (s.isEmpty())
            return false;
        // Only the first letter counts, so "Yes" and "true" give true and "nein" gives false.
        QChar c = s.at(0).toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y'))
            return true;
        if (c == QLatin1Char('F') || c == QLatin1Char('N'))
            return false;
        throw conversionError(s, QStringLiteral("Boolescher Wert"));
    }
    double d = 0;
    // DateTime is refused; integers, Currency, reals and Numeric are true when not 0.
    if (t != ct::DateTime && numberOf(v, c, d))
        return d != 0;
    throw accessError(fieldName, QStringLiteral("Boolean"));
}

double toDateTime(const jet::Value &v, const jet::Column &c, const QString &fieldName)
{
    const ct t = c.type;
    if (v.isNull())
        return 0;
    // Single and Double values are taken directly as day counts.
    if (t == ct::DateTime || isRealType(t))
        return v.real;
    if (isTextType(t)) {
        QString s = QString::fromStdU16String(v.text);
        bool ok = false;
        QDateTime dt = os::Regional::parseDateTime(s, &ok);
        if (!ok)
            throw conversionError(s, QStringLiteral("Datums- und Zeitwert"));
        return os::toDays(dt);
    }
    throw accessError(fieldName, QStringLiteral("Datum"));
}

jet::Value fromText(const QString &text, const jet::Column &c, const QString &fieldName)
{
    const ct t = c.type;
    if (isTextType(t))
        return jet::Value::ofText(text.toStdU16String());
    // Non-text columns turn the empty text into NULL before any parsing. This also ensures that
    // text.at(0) below is read from a non-empty string.
    if (text.isEmpty())
        return jet::Value{};
    if (isIntegerType(t)) {
        qint64 n = 0;
        if (parseInteger(text, n))
            return jet::Value::ofInteger(n);
        // A whole number too long for any integer is one beyond the column's range: the engine
        // refuses it as such and names the range.
        static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
        const QString s = text.trimmed();
        if (wholeNumber.match(s).hasMatch())
            return jet::Value::ofInteger(s.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                                          : std::numeric_limits<qint64>::max());
        throw conversionError(text, QStringLiteral("Integerwert"));
    }
    if (isRealType(t) || t == ct::Currency) {
        double d = 0;
        if (!parseGermanNumber(text, d))
            throw conversionError(text, QStringLiteral("Gleitkommawert"));
        // Currency is rounded to the nearest ten-thousandth, so "12,34567" is stored as 123457.
        return t == ct::Currency ? jet::Value::ofInteger(std::llround(d * 10000.0)) : jet::Value::ofReal(d);
    }
    if (t == ct::DateTime) {
        bool ok = false;
        QDateTime dt = os::Regional::parseDateTime(text, &ok);
        if (!ok)
            throw conversionError(text, QStringLiteral("Datums- und Zeitwert"));
        return jet::Value::ofReal(os::toDays(dt));
    }
    if (t == ct::Boolean) {
        // Only the first letter decides, as in toBoolean.
        QChar c = text.at(0).toUpper();
        if (c == QLatin1Char('T') || c == QLatin1Char('Y'))
            return jet::Value::ofBoolean(true);
        if (c == QLatin1Char('F') || c == QLatin1Char('N'))
            return jet::Value::ofBoolean(false);
        throw conversionError(text, QStringLiteral("Boolescher Wert"));
    }
    throw accessError(fieldName, QStringLiteral("Text"));
}

jet::Value fromInteger(qint64 value, const jet::Column &c, const QString &fieldName)
{
    const ct t = c.type;
    if (isIntegerType(t))
        return jet::Value::ofInteger(value);
    if (t == ct::Currency)
        return jet::Value::ofInteger(value * 10000);
    if (isRealType(t) || t == ct::DateTime)
        return jet::Value::ofReal(double(value));
    if (isTextType(t))
        return jet::Value::ofText(QString::number(value).toStdU16String());
    if (t == ct::Boolean)
        return jet::Value::ofBoolean(value != 0);
    throw accessError(fieldName, QStringLiteral("Integer"));
}

jet::Value fromBoolean(bool value, const jet::Column &c, const QString &fieldName)
{
    const ct t = c.type;
    if (t == ct::Boolean)
        return jet::Value::ofBoolean(value);
    // True is stored as -1, the number numberOf gives for a true Boolean.
    if (isIntegerType(t))
        return jet::Value::ofInteger(value ? -1 : 0);
    if (isTextType(t))
        return jet::Value::ofText(value ? u"True" : u"False");
    throw accessError(fieldName, QStringLiteral("Boolean"));
}

jet::Value fromDateTime(double days, const jet::Column &c, const QString &fieldName)
{
    const ct t = c.type;
    if (t == ct::DateTime || isRealType(t))
        return jet::Value::ofReal(days);
    if (isTextType(t))
        return jet::Value::ofText(os::Regional::formatDateTime(os::fromDays(days)).toStdU16String());
    throw accessError(fieldName, QStringLiteral("Datum"));
}

bool equals(const jet::Value &v, const jet::Column &c, const QVariant &wanted, const QString &fieldName)
{
    const ct t = c.type;
    // NULL on either side never matches, so a search for NULL finds nothing.
    if (v.isNull() || !wanted.isValid() || wanted.isNull())
        return false;
    if (isTextType(t)) {
        QString want = wanted.toString();
        return upper(QString::fromStdU16String(v.text)) == upper(want);
    }
    // GUIDs compare by their braced text, upper-cased on both sides.
    if (t == ct::Guid)
        return upper(toText(v, c)) == upper(wanted.toString());
    double have = 0;
    if (!numberOf(v, c, have))
        throw accessError(fieldName, QStringLiteral("Suchkriterium"));
    double want = 0;
    // A text criterion is read first in C form and then in German form, so both "2.5" and "2,5"
    // match 2.5. For DateTime it must parse as a regional date.
    if (wanted.typeId() == QMetaType::QString) {
        const QString s = wanted.toString();
        bool ok = false;
        if (t == ct::DateTime) {
            QDateTime dt = os::Regional::parseDateTime(s, &ok);
            want = ok ? os::toDays(dt) : 0;
        } else {
            want = s.trimmed().toDouble(&ok);
            if (!ok)
                ok = parseGermanNumber(s, want);
        }
        if (!ok)
            throw Error(
                QStringLiteral("Datentypen in Kriterienausdruck unverträglich (Feld '%1').").arg(fieldName));
    } else if (wanted.typeId() == QMetaType::QDateTime) {
        want = os::toDays(wanted.toDateTime());
    } else if (wanted.typeId() == QMetaType::Bool) {
        // For Boolean columns only truth is compared, so any non-zero stored value matches true.
        // For other columns true counts as 1.
        want = wanted.toBool() ? (t == ct::Boolean ? -1 : 1) : 0;
        if (t == ct::Boolean)
            return (have != 0) == wanted.toBool();
    } else {
        bool ok = false;
        want = wanted.toDouble(&ok);
        if (!ok)
            throw Error(
                QStringLiteral("Datentypen in Kriterienausdruck unverträglich (Feld '%1').").arg(fieldName));
    }
    if (t == ct::Boolean)
        return (have != 0) == (want != 0);
    return have == want;
}

QString keyOf(const jet::Value &v, const jet::Column &c, bool *ok)
{
    *ok = false;
    if (v.isNull())
        return {};
    if (isTextType(c.type)) {
        *ok = true;
        return upper(QString::fromStdU16String(v.text));
    }
    double d = 0;
    // Booleans get no key, as in the QVariant overload. Seventeen significant digits give distinct
    // doubles distinct texts, so equal keys mean equal doubles.
    if (c.type != ct::Boolean && numberOf(v, c, d)) {
        *ok = true;
        return QString::number(d, 'g', 17);
    }
    return {};
}

QString keyOf(const QVariant &wanted, const jet::Column &c, bool *ok)
{
    *ok = false;
    if (!wanted.isValid() || wanted.isNull())
        return {};
    if (isTextType(c.type)) {
        *ok = true;
        return upper(wanted.toString());
    }
    // DateTime is excluded even though numberOf reads it, so date criteria always go through the
    // regional parsing in equals().
    if (c.type == ct::Boolean || c.type == ct::DateTime || c.type == ct::Guid || c.type == ct::Binary ||
        c.type == ct::Ole)
        return {};
    double d = 0;
    bool converted = false;
    if (wanted.typeId() == QMetaType::QString) {
        d = wanted.toString().trimmed().toDouble(&converted);
        if (!converted)
            converted = parseGermanNumber(wanted.toString(), d);
    } else if (wanted.typeId() != QMetaType::Bool && wanted.typeId() != QMetaType::QDateTime) {
        d = wanted.toDouble(&converted);
    }
    if (!converted)
        return {};
    *ok = true;
    return QString::number(d, 'g', 17);
}

int compare(const jet::Value &a, const jet::Value &b, const jet::Column &c)
{
    const ct t = c.type;
    // NULL sorts before any value, and two NULLs are equal: the result is 1 - 0, 0 - 1 or 0.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (isTextType(t))
        return os::textCollator().compare(QString::fromStdU16String(a.text),
                                          QString::fromStdU16String(b.text));
    double x = 0, y = 0;
    if (numberOf(a, c, x) && numberOf(b, c, y))
        return x < y ? -1 : x > y ? 1 : 0;
    // Types numberOf cannot read, such as Guid, fall back to comparing their text forms.
    QString s = toText(a, c), u = toText(b, c);
    return s < u ? -1 : s > u ? 1 : 0;
}

} // namespace db::fieldvalue
