#pragma once

// Dense vectors and matrices written out in the numerical-layer tests.
#include <initializer_list>

#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

namespace kvtest {

inline NmVector vec(std::initializer_list<double> values) {
    return NmVector(static_cast<int>(values.size()), values.begin());
}

// The values row by row.
inline NmMatrix mat(int rows, int cols, std::initializer_list<double> values) {
    NmMatrix m(rows, cols);
    const double* p = values.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m.at(i, j) = *p++;
    return m;
}

}  // namespace kvtest
