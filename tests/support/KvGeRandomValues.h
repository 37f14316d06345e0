#pragma once

// Reproducible random points, vectors and angles for property tests.
#include <random>

#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace kvtest {

class RandomValues {
public:
    explicit RandomValues(unsigned long long seed = 20240611u) : mEngine(seed) {}

    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(mEngine);
    }
    KvGeVector3d vector(double range = 10.0) {
        return {uniform(-range, range), uniform(-range, range), uniform(-range, range)};
    }
    KvGePoint3d point(double range = 10.0) {
        return {uniform(-range, range), uniform(-range, range), uniform(-range, range)};
    }
    // A vector of length at least 0.1 in a range of 1.
    KvGeVector3d direction() {
        for (;;) {
            const KvGeVector3d v = vector(1.0);
            if (v.squaredLength() >= 0.01) return v;
        }
    }
    double angle() { return uniform(-7.0, 7.0); }
    // Affine, with a well-conditioned linear part (random entries plus 2·I).
    KvGeMatrix3d affine() {
        KvGeMatrix3d m;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) m.entry[i][j] = uniform(-1.0, 1.0) + (i == j ? 2.0 : 0.0);
        }
        return m;
    }
    // With a projective row as well, still well-conditioned.
    KvGeMatrix3d projective() {
        KvGeMatrix3d m = affine();
        for (int j = 0; j < 3; ++j) m.entry[3][j] = uniform(-0.5, 0.5);
        m.entry[3][3] = uniform(1.5, 2.5);
        return m;
    }

private:
    std::mt19937_64 mEngine;
};

}  // namespace kvtest
