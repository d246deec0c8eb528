#include "platform/os/Locale.h"

namespace os {

QLocale programLocale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

void useProgramLocale()
{
    QLocale::setDefault(programLocale());
}

const QCollator &textCollator()
{
    static const QCollator collator = [] {
        QCollator c{programLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}

namespace {

// A Latin-1 lower-case letter has its upper case 0x20 below it, except the sharp s (two
// letters) and y with diaeresis and the micro sign (outside Latin-1): those and every character
// past Latin-1 are left to the full Unicode mapping.
bool latinLower(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}
bool unmapped(char16_t c)
{
    return c >= 0x100 || c == 0xB5 || c == 0xDF || c == 0xFF;
}

// Writes the upper case of the n characters at from to into; false, with into half written,
// where one of them needs the full mapping.
bool latinUpper(const char16_t *from, std::size_t n, char16_t *into)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = from[i];
        if (unmapped(c))
            return false;
        into[i] = latinLower(c) ? char16_t(c - 0x20) : c;
    }
    return true;
}

} // namespace

QString upperText(const QString &text)
{
    const qsizetype n = text.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype i = 0;
    while (i < n && !latinLower(from[i])) {
        if (unmapped(from[i]))
            return text.toUpper();
        ++i;
    }
    if (i == n)
        return text;
    QString upper(n, Qt::Uninitialized);
    if (!latinUpper(from, std::size_t(n), reinterpret_cast<char16_t *>(upper.data())))
        return text.toUpper();
    return upper;
}

void appendUpperText(QStringView text, std::u16string &to)
{
    const std::size_t start = to.size();
    const std::size_t n = std::size_t(text.size());
    to.resize(start + n);
    if (latinUpper(text.utf16(), n, to.data() + start))
        return;
    to.resize(start);
    const QString upper = text.toString().toUpper();
    to.append(reinterpret_cast<const char16_t *>(upper.constData()), std::size_t(upper.size()));
}

} // namespace os
