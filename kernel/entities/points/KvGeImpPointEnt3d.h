#pragma once

#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/foundation/KvGePoint3d.h"

// Base of the entities that stand for one point of space: positions, points
// on curves and points on surfaces. Each supplies `point`; the base answers
// the point-entity kind and tests a point against it.
class KvGeImpPointEnt3d : public KvGeImpEntity3d {
public:
    KvGeImpPointEnt3d() noexcept = default;
    // Only the type code travels with a copy.
    KvGeImpPointEnt3d(const KvGeImpPointEnt3d& other) noexcept = default;
    KvGeImpPointEnt3d& operator=(const KvGeImpPointEnt3d& other) noexcept = default;
    ~KvGeImpPointEnt3d() override = default;

    // Kind 3, or 2 to a public query when serving a 2-D handle.
    bool isKindOf(int code, bool asPublic) const override;
    // `point` equals p within the point tolerance.
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;

    // The point the entity stands for.
    virtual KvGePoint3d point() const = 0;
};
