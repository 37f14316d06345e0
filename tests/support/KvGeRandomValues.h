#pragma once

// Reproducible random points, vectors and angles for property tests.
#include <random>

#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace kvtest {

class RandomValues {
public:
    explicit RandomValues(unsigned long long seed = 20240611u) : mEngine(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(mEngine); }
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

private:
    std::mt19937_64 mEngine;
};

}  // namespace kvtest
