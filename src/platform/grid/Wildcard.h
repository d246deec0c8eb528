#pragma once

#include <QString>

namespace grid {

// Whether text matches pattern as a whole, '*' standing for any run of characters (also an
// empty one); every other character is taken literally.
bool matchesWildcard(const QString &text, const QString &pattern, bool caseSensitive);

} // namespace grid
