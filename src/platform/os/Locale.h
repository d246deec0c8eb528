#pragma once

#include <QCollator>
#include <QLocale>

#include <string>

namespace os {

// The program is German whatever the system's locale says: dates, times, decimal comma and
// the order of names are those of German (Germany).
QLocale programLocale();

// Makes the program's locale the application's default locale. The program calls it at start,
// before anything formats, parses or sorts text.
void useProgramLocale();

// The one collator for ordering texts: German order, case ignored. GUI thread only.
const QCollator &textCollator();

// The upper case of a text, the same as QString::toUpper gives, in a fraction of its time for
// texts of ASCII and Latin-1 letters (names, classes, subjects), which sorts upper-case once per
// row.
QString upperText(const QString &text);
// The same upper case appended to to, for keys kept side by side in one buffer.
void appendUpperText(QStringView text, std::u16string &to);

} // namespace os
