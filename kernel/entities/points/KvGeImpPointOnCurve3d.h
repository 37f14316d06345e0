#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/entities/points/KvGeImpPointEnt3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpCurve3d;

// The point of a curve at a parameter: the kernel's evaluation workhorse.
// It fills its evaluation record lazily through the curve's fillEvalRecord
// and keeps the values until the parameter, the curve or the transform
// changes. While it has a curve it is linked to it under
// "PointOnCurve3d_Curve3d", so the curve's notices reach it and the curve
// cannot be deleted from under it. Type 7, or 6 stored negated in 2-D.
//
// A transform applied to it is accumulated on top of the curve: evaluation
// then describes the transformed curve, while the curve stays as it is.
class KvGeImpPointOnCurve3d : public KvGeImpPointEnt3d {
public:
    static constexpr const char* kCurveRelation = "PointOnCurve3d_Curve3d";

    KvGeImpPointOnCurve3d() noexcept;
    explicit KvGeImpPointOnCurve3d(const KvGeImpCurve3d* curve);
    KvGeImpPointOnCurve3d(const KvGeImpCurve3d* curve, double t);
    // Same curve, parameter and values; no evaluator cache; its own copy of
    // the transform.
    KvGeImpPointOnCurve3d(const KvGeImpPointOnCurve3d& other);
    ~KvGeImpPointOnCurve3d() override;
    // As the copy, then notifies modified.
    KvGeImpPointOnCurve3d& operator=(const KvGeImpPointOnCurve3d& other);

    const KvGeImpCurve3d* curve() const noexcept { return mCurve; }
    double parameter() const noexcept { return mRecord.parameter(); }
    // The accumulated transform, or null.
    const KvGeMatrix3d* transform() const noexcept { return mRecord.transform(); }

    // Binds to another curve (null detaches), dropping the transform and the
    // cached values. When the link cannot be made it is left detached.
    void setCurve(const KvGeImpCurve3d* curve);
    // Always clears the values and notifies modified, even for the current t.
    void setParameter(double t);
    // For callers that already know the point at t.
    void presetPoint(double t, const KvGePoint3d& point);

    KvGePoint3d point() const override;
    KvGePoint3d pointAtParameter(double t);
    KvGePoint3d pointAt(const KvGeImpCurve3d* curve, double t);
    // Order 1 to 3; any other order is the zero vector.
    KvGeVector3d derivative(int order) const;
    KvGeVector3d derivativeAtParameter(int order, double t);
    KvGeVector3d derivativeAt(int order, const KvGeImpCurve3d* curve, double t);
    bool hasZeroFirstDerivative(const KvGeTol& tol) const;

    // False, k untouched, where the first derivative vanishes.
    bool curvature(double& k) const;
    // v is the part of the second derivative perpendicular to the first: the
    // curvature vector only for a curve parametrised by arc length.
    bool curvatureVector(double& k, KvGeVector3d& v) const;
    bool curvatureAtParameter(double t, double& k);
    bool curvatureVectorAtParameter(double t, double& k, KvGeVector3d& v);

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;

    // Same public code, same or equal curves, same transforms and equal
    // points; the parameters are not compared.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;

protected:
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerDeleted(const DependencyLink* link) override;

private:
    // Fills the record up to `order` when that value is not current.
    void ensure(int order) const;
    // Clears the valid bits; the evaluator cache stays for the next fill.
    void invalidate() noexcept;
    void copyRecordFrom(const KvGeImpPointOnCurve3d& other);

    const KvGeImpCurve3d* mCurve = nullptr;
    // Filled by queries: a cache, not state.
    mutable CurveEvalRecord mRecord;
};
