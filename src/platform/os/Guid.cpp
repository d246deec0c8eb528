/*
 * Makes new random GUIDs as braced, upper-case registry text.
 */
#include "platform/os/Guid.h"

#include <QUuid>

namespace os {

QString newGuidText()
{
    // QUuid writes lower-case hex digits, so toUpper makes them upper case.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace os
