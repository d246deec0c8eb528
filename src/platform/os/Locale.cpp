#include "platform/os/Locale.h"

#include <algorithm>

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

QString upperText(const QString &text)
{
    // A Latin-1 lower-case letter has its upper case 0x20 below it, except the sharp s (two
    // letters) and y with diaeresis and the micro sign (outside Latin-1): those and every
    // character past Latin-1 are left to the full Unicode mapping.
    const qsizetype n = text.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
    auto lower = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
    };
    auto unmapped = [](char16_t c) { return c >= 0x100 || c == 0xB5 || c == 0xDF || c == 0xFF; };
    qsizetype i = 0;
    while (i < n && !lower(from[i])) {
        if (unmapped(from[i]))
            return text.toUpper();
        ++i;
    }
    if (i == n)
        return text;
    QString upper(n, Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(upper.data());
    std::copy(from, from + i, to);
    for (; i < n; ++i) {
        const char16_t c = from[i];
        if (unmapped(c))
            return text.toUpper();
        to[i] = lower(c) ? char16_t(c - 0x20) : c;
    }
    return upper;
}

} // namespace os
