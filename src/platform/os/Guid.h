#pragma once

#include <QString>

namespace os {

// A new random GUID in its registry text form: 38 characters, braces around five groups of
// 8, 4, 4, 4 and 12 upper-case hexadecimal digits joined by '-'.
QString newGuidText();

} // namespace os
