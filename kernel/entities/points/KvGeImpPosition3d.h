#pragma once

#include "kernel/entities/points/KvGeImpPointEnt3d.h"

// A free position: a point entity that stores its point. Type 5, or 4 stored
// negated when it serves a 2-D handle (z is then 0).
class KvGeImpPosition3d : public KvGeImpPointEnt3d {
public:
    KvGeImpPosition3d() noexcept;
    explicit KvGeImpPosition3d(const KvGePoint3d& point) noexcept;
    KvGeImpPosition3d(double x, double y, double z) noexcept;
    KvGeImpPosition3d(const KvGeImpPosition3d& other) noexcept;
    ~KvGeImpPosition3d() override = default;
    // Type code and point; notifies modified.
    KvGeImpPosition3d& operator=(const KvGeImpPosition3d& other);

    // Each notifies modified.
    KvGeImpPosition3d& set(const KvGePoint3d& point);
    KvGeImpPosition3d& set(double x, double y, double z);

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;

    // Equal public codes and points within the point tolerance.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;

    KvGePoint3d point() const override { return mPoint; }

private:
    KvGePoint3d mPoint;
};
