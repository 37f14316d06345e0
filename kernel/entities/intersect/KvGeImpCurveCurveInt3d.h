#pragma once

#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeDoubleArray;
class KvGeImpCurve3d;
class KvGeImpPointOnCurve3d;
class KvGeIntArray;
class KvGePoint3dArray;

// The intersection of two curves over a parameter range on each, type 60 (or
// 59 stored negated behind a 2-D handle). The first query computes it, by
// the first curve's own intersect operation, and the result stays until a
// curve, a range, the normal or the tolerance changes. The curves are linked
// to it under "CurveCurveInt3d_Curve3d", never owned: their notices drop the
// result, and a deleted curve leaves the object with no curves at all.
//
// Queries take an index below the matching count; an index out of range
// reads as an empty intersection.
class KvGeImpCurveCurveInt3d : public KvGeImpEntity3d {
public:
    static constexpr const char* kCurveRelation = "CurveCurveInt3d_Curve3d";

    // No curves, unbounded ranges, a zero normal, the global tolerance.
    KvGeImpCurveCurveInt3d() noexcept;
    KvGeImpCurveCurveInt3d(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2,
                           const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                           const KvGeVector3d& planeNormal, const KvGeTol& tol);
    // Each range the curve's current interval.
    KvGeImpCurveCurveInt3d(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2,
                           const KvGeVector3d& planeNormal, const KvGeTol& tol);
    // Linked to the same curves, with the other's results.
    KvGeImpCurveCurveInt3d(const KvGeImpCurveCurveInt3d& other);
    KvGeImpCurveCurveInt3d& operator=(const KvGeImpCurveCurveInt3d& other);
    ~KvGeImpCurveCurveInt3d() override;

    // ------------------------------------------------------------- setting
    // A zero normal is derived from the curves' common plane (with the
    // tolerance held before). A curve that cannot be linked is not taken.
    KvGeImpCurveCurveInt3d& set(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2,
                                const KvGeVector3d& planeNormal, const KvGeTol& tol);
    KvGeImpCurveCurveInt3d& set(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2,
                                const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                                const KvGeVector3d& planeNormal, const KvGeTol& tol);
    // The two curves exchange roles; a computed result, overlaps included,
    // is read the other way round without being computed again.
    KvGeImpCurveCurveInt3d& swapCurves();

    // ------------------------------------------------------------- queries
    KvGeImpCurve3d* curve1() const noexcept { return mCurve1; }
    KvGeImpCurve3d* curve2() const noexcept { return mCurve2; }
    void getRanges(KvGeImpInterval& range1, KvGeImpInterval& range2) const;
    KvGeTol tolerance() const noexcept { return mTol; }
    // The stored normal; a zero one is derived first: (0, 0, 1) without both
    // curves, the common plane's normal, or zero for curves in no one plane.
    KvGeVector3d planeNormal();

    // These compute the result when it is not current.
    int intersectionCount();
    KvGePoint3d intersectionPoint(int i);
    void intersectionParameters(int i, double& param1, double& param2);
    void intersectionConfigurations(int i, int& code1, int& code2);
    double intersectionTolerance(int i);
    // Curve 1's code is a tangent code.
    bool isTangential(int i);
    // Curve 1's code is a crossing code; an undetermined or non-coplanar
    // meeting is neither tangential nor transversal.
    bool isTransversal(int i);
    // The point on curve 1 (2) at the intersection; nothing without it.
    void getPointOnCurve1(int i, KvGeImpPointOnCurve3d& pointOnCurve);
    void getPointOnCurve2(int i, KvGeImpPointOnCurve3d& pointOnCurve);
    // The six arrays emptied, then one entry per isolated intersection.
    void getResults(KvGePoint3dArray& points, KvGeDoubleArray& params1, KvGeDoubleArray& params2,
                    KvGeIntArray& codes1, KvGeIntArray& codes2, KvGeDoubleArray& tolerances);
    int overlapCount();
    void overlapRanges(int i, KvGeImpInterval& range1, KvGeImpInterval& range2, KvGePoint3d& start,
                       KvGePoint3d& end, bool& sameDirection);
    // What the handles read of the overlaps: the ranges alone, into
    // intervals that may be missing, and the first overlap's sense (true
    // without one).
    void overlapRanges(int i, KvGeImpInterval* range1, KvGeImpInterval* range2);
    bool firstOverlapSameDirection();
    KvGeImpCurveCurveInt3d& noOp1() noexcept { return *this; }
    KvGeImpCurveCurveInt3d& noOp2() noexcept { return *this; }

    // ------------------------------------------------------ entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    // The same kind and equal curves in the same roles (global tolerance);
    // ranges, normals and results are not compared.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // The points and overlap ends are moved; the curves are not.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    // At an isolated intersection, or on both curves where they overlap.
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;

protected:
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerDeleted(const DependencyLink* link) override;
    void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform) override;
    void onPartnerIntervalChanged(const DependencyLink* link) override;

private:
    // Computes the result unless it is current or a curve is missing.
    void evaluate();
    // Drops the result and takes the normal; a zero one is derived again,
    // oriented like the one before.
    void reset(const KvGeVector3d& normal);
    // Links exactly the given curves, the old links going, and stores them.
    void relinkCurves(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2, const KvGeVector3d& normal);
    // A notice that comes through the link of a current curve.
    bool isCurrentLink(const DependencyLink* link) const noexcept;
    bool hasPoint(int i) const noexcept { return i >= 0 && i < mResults.numPoints(); }
    void pointOnCurveAt(int i, bool onSecond, KvGeImpPointOnCurve3d& pointOnCurve);
    // The result rebuilt with every point and overlap end moved, or with the
    // two curves' roles exchanged.
    void rebuildResults(const KvGeMatrix3d* xform, bool exchangeRoles);

    KvGeVector3d mNormal;
    KvGeImpCurve3d* mCurve1 = nullptr;
    KvGeImpCurve3d* mCurve2 = nullptr;
    KvGeImpInterval mRange1{1e-12};
    KvGeImpInterval mRange2{1e-12};
    KvGeIntersectionRecord mResults;
    KvGeTol mTol;
    bool mComputed = false;
    bool mComputing = false;
};
