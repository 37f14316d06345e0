#pragma once

#include <cstdint>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3d.h"

// The exact offset of a base curve: every base point C(t) moved by the
// signed distance d along unit(N x C'(t)), N the offset normal. Type 64, or
// 63 stored negated when serving a 2-D handle.
//
// The base is never copied or changed: it is linked under
// "ExactOffsetCurve_Curve", which keeps it alive, and a transform of the
// offset is recorded here instead of being applied to it. The parameter runs
// as the base's, or reversed (lo + hi - t over the innermost base's
// interval). An offset of an offset is a chain; every query resolves it to
// one offset of the innermost base. With distance 0 the curve is a view of a
// piece of its base.
//
// A base deleted from under the offset (by the handle that owns it) is
// replaced by a private copy while it is still whole.
class KvGeImpOffsetCurve3d : public KvGeImpCurve3d {
public:
    static constexpr const char* kBaseRelation = "ExactOffsetCurve_Curve";

    // The chain resolved: one offset of `base` by `distance` along `normal`,
    // seen through `transform`, its parameter running with the base's when
    // `forward`.
    struct Chain {
        const KvGeImpCurve3d* base = nullptr;
        KvGeVector3d normal;
        double distance = 0.0;
        KvGeMatrix3d transform;
        bool forward = true;
    };

    // keepChain keeps an offset curve as the base; otherwise its chain is
    // collapsed onto the innermost base. The normal is normalised unless it
    // is zero; a distance that is not finite is taken as 0.
    KvGeImpOffsetCurve3d(KvGeImpCurve3d* curve, const KvGeVector3d& normal, double distance,
                         bool keepChain);
    // The same base, linked again, and a copy of the transform.
    KvGeImpOffsetCurve3d(const KvGeImpOffsetCurve3d& other);
    ~KvGeImpOffsetCurve3d() override;
    KvGeImpOffsetCurve3d& operator=(const KvGeImpOffsetCurve3d& other);

    // ------------------------------------------------------ own queries
    const KvGeImpCurve3d* curve() const noexcept { return mBase; }
    const KvGeVector3d& normal() const noexcept { return mNormal; }
    double offsetDistance() const noexcept { return mDistance; }
    bool paramDirection() const noexcept { return mDirection != 0; }
    // The identity when there is none.
    KvGeMatrix3d transformation() const noexcept;
    Chain resolveChain() const;
    // The innermost base's parameter of a parameter of this curve.
    double baseParam(double t) const;

    // A new base over its own interval; a non-zero normal is taken into the
    // base's plane, or cleared for a base that is not planar; the direction
    // and the transform are reset. Notifies modified.
    void setCurve(KvGeImpCurve3d* curve);
    void setNormal(const KvGeVector3d& normal);
    // A distance that is not finite is refused.
    void setOffsetDistance(double distance);

    // The parameter ranges where the offset runs backwards (it has turned
    // over itself between two cusps), ascending, at most about maxRoots
    // boundaries searched for. Empty when it never does.
    void validIntervals(KvGeDoubleArray& starts, KvGeDoubleArray& ends, int maxRoots) const;

    // ------------------------------------------------- entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // Recorded on top of the stored transform; the base is not touched.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    void* createExternalObject() override;

    // -------------------------------------------------- curve interface
    void getInterval(KvGeImpInterval& interval, bool widenBelow = false,
                     bool widenAbove = false) const override;
    void resetInterval() override;
    void setInterval(const KvGeImpInterval& interval, bool notify) override;
    void reverseParam() override;
    // This offset moved further by the distance, finished by the curve
    // base's offset assembly.
    KvGeImpEntity3d* offset(double distance, const KvGeVector3d& planeNormal,
                            KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds, int option,
                            const KvGeTol& tol) const override;
    // The innermost base's own exact offset base, or the innermost base.
    KvGeImpCurve3d* exactOffsetBase() const override;
    double paramOf(const KvGePoint3d& point, const KvGeTol& tol) const override;
    bool isClosed(const KvGeTol& tol) const override;
    bool isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const override;
    bool isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const override;
    bool isPeriodic(double& period) const override;
    double length(double from, double to, double tol) const override;
    double paramAtLength(double datum, double length, bool forward, double tol) const override;
    bool isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const override;
    bool isDegenerateKind(int& kind, const KvGeTol& tol) const override;
    // Two copies, the first ending and the second starting at t; none
    // outside the interval.
    void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;
    bool explode(KvGePointerArray& curves, KvGeIntArray& isNew) const override;
    // One offset piece of each piece the base explodes into over the range.
    bool explodeRange(const KvGeImpInterval& range, KvGePointerArray& curves,
                      KvGeIntArray& isNew) const;
    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override;
    KvGePoint3d evalPoint(double t) const override;
    void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const override;
    // A view without a transform is met as the piece of its base it shows;
    // any other offset by the curve base's search.
    bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                       KvGeIntersectionRecord& record, const KvGeTol& tol) const override;
    // The innermost base's, over the range this curve shows, at the summed
    // distance (the given one taken along this curve's normal).
    bool selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d& planeNormal,
                           double offsetDistance, const KvGeTol& tol) const override;

protected:
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform) override;
    void onPartnerDeleted(const DependencyLink* link) override;

private:
    // The base linked, or none when the link cannot be made.
    void bindBase(KvGeImpCurve3d* curve);
    void setTransform(const KvGeMatrix3d* xform);

    KvGeVector3d mNormal;
    double mDistance = 0.0;
    KvGeImpInterval mInterval{1e-12};
    KvGeImpCurve3d* mBase = nullptr;
    KvGeMatrix3d* mTransform = nullptr;
    std::uint8_t mDirection = 1;
};
