#include "platform/grid/Wildcard.h"

namespace grid {

namespace {

bool same(QChar a, QChar b, bool caseSensitive)
{
    if (caseSensitive)
        return a == b;
    return a == b || a.toUpper() == b.toUpper();
}

} // namespace

bool matchesWildcard(const QString &text, const QString &pattern, bool caseSensitive)
{
    // Greedy matching with one back-tracking point: linear for the patterns filters use and
    // never exponential, however many stars a pattern holds.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && same(text[t], pattern[p], caseSensitive)) {
            ++t;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace grid
