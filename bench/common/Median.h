#pragma once

#include <algorithm>
#include <vector>

// The middle of the figures of several runs: one slow run on a shared machine does not move it.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
