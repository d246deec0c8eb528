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

} // namespace os
