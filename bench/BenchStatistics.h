#pragma once

// Figures Google Benchmark does not compute itself, for ComputeStatistics().

#include <algorithm>
#include <vector>

inline double maximum(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}
