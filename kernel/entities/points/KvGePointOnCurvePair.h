#pragma once

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmVector.h"

// Two private points on curves side by side: the user data of the squared
// distance of two curve pieces over their two parameters. Each is a copy of
// a given evaluator, frame included, so the search can move them freely.
class KvGePointOnCurvePair : public KvGeHeapObject<KvGePointOnCurvePair> {
public:
    KvGePointOnCurvePair(const KvGeImpPointOnCurve3d& first, const KvGeImpPointOnCurve3d& second)
        : first(first), second(second) {}

    // False when a copy lost its curve link or its frame (memory ran out),
    // so it would not evaluate what the original does.
    bool copiesAreFaithful(const KvGeImpPointOnCurve3d& originalFirst,
                           const KvGeImpPointOnCurve3d& originalSecond) const noexcept {
        return isFaithfulCopy(first, originalFirst) && isFaithfulCopy(second, originalSecond);
    }
    static bool isFaithfulCopy(const KvGeImpPointOnCurve3d& copy,
                               const KvGeImpPointOnCurve3d& original) noexcept {
        return copy.curve() == original.curve() &&
               (copy.transform() != nullptr) == (original.transform() != nullptr);
    }

    // |C1(x0) - C2(x1)|^2, the pair given as `pair`.
    static double squaredDistanceFunction(void* pair, const NmVector& x);
    // (2 (C1 - C2).C1'(x0), -2 (C1 - C2).C2'(x1)).
    static NmVector squaredDistanceGradient(void* pair, const NmVector& x);

    KvGeImpPointOnCurve3d first;
    KvGeImpPointOnCurve3d second;
};
