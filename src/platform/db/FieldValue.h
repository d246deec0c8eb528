#pragma once

#include "jet/Writer.h"

#include <QString>
#include <QVariant>

// How stored values are read and written as the program's types: the conversions of the
// original program on a German system (decimal comma, regional dates). Errors are db::Error
// naming the field.
namespace db::fieldvalue {

// NULL gives the empty text. Integers in plain decimals, fractions with a decimal comma and up
// to 15 significant digits (7 for single precision), dates in the regional short date and long
// time, Booleans "True"/"False", GUIDs in braces.
QString toText(const jet::Value &value, const jet::Column &column);
// NULL gives 0. Texts must hold an integer; fractions are rounded half to even.
int toInteger(const jet::Value &value, const jet::Column &column, const QString &fieldName);
// NULL gives False. Numbers are True when not 0; texts by their first letter (T/Y true,
// F/N false, empty false).
bool toBoolean(const jet::Value &value, const jet::Column &column, const QString &fieldName);
// NULL gives 0; texts in the regional date format.
double toDateTime(const jet::Value &value, const jet::Column &column, const QString &fieldName);

// Values to store in a column of the given type. An empty text stored into a column that is
// not text is NULL.
jet::Value fromText(const QString &text, const jet::Column &column, const QString &fieldName);
jet::Value fromInteger(qint64 value, const jet::Column &column, const QString &fieldName);
jet::Value fromBoolean(bool value, const jet::Column &column, const QString &fieldName);
jet::Value fromDateTime(double days, const jet::Column &column, const QString &fieldName);

// Whether a stored value equals a wanted one: texts without regard to case, numbers by value,
// NULL equal to nothing. Throws when the wanted value cannot be compared with the column.
bool equals(const jet::Value &value, const jet::Column &column, const QVariant &wanted,
            const QString &fieldName);
// The text under which equals() would find the value in a column: texts upper-cased, numbers
// in one form. ok is false when the value has no such key (NULL, a type without a key form, a
// wanted value that does not convert); callers then compare with equals().
QString keyOf(const jet::Value &value, const jet::Column &column, bool *ok);
QString keyOf(const QVariant &wanted, const jet::Column &column, bool *ok);
// Order of two stored values of one column for sorting: NULL first, texts by the locale's
// collation without regard to case, numbers by value.
int compare(const jet::Value &a, const jet::Value &b, const jet::Column &column);

// A number in the German form ("12", "-3,25", "1,5E3"); false when the text is not one.
bool parseGermanNumber(const QString &text, double &out);

} // namespace db::fieldvalue
