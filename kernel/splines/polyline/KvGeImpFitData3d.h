#pragma once

#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

// The data a spline is fitted through: fit points with their parameters (the
// polyline's vertices and knots), a fit tolerance, and tangents: either a
// start and an end tangent, each optional, or one tangent per fit point.
// Type 40 (34 in 2-D), the polyline's.
class KvGeImpFitData3d : public KvGeImpPolyline3d {
public:
    // Fit tolerance the global default, no tangents.
    KvGeImpFitData3d() noexcept;
    KvGeImpFitData3d(const KvGeImpFitData3d& other) noexcept;
    // A tangent list of its own: both given flags set.
    KvGeImpFitData3d(const KvGePoint3dArray& fitPoints, const KvGeVector3dArray& tangents,
                     const KvGeTol& fitTolerance, bool isPeriodic) noexcept;
    KvGeImpFitData3d(const KvGePoint3dArray& fitPoints, const KvGeTol& fitTolerance,
                     bool isPeriodic) noexcept;
    KvGeImpFitData3d(const KvGePoint3dArray& fitPoints, const KvGeVector3d& startTangent,
                     const KvGeVector3d& endTangent, bool startTangentGiven,
                     bool endTangentGiven, const KvGeTol& fitTolerance) noexcept;
    KvGeImpFitData3d(const KvGeKnotVector& knots, const KvGePoint3dArray& fitPoints,
                     const KvGeVector3dArray& tangents, const KvGeTol& fitTolerance,
                     bool isPeriodic) noexcept;
    // Points and tangents sampled from the curve, steps chosen so that the
    // chord and the cubic through the ends stay within epsilon of the curve
    // at mid-step. A non-positive epsilon samples nothing.
    KvGeImpFitData3d(const KvGeImpCurve3d& curve, double epsilon);
    ~KvGeImpFitData3d() override = default;
    // Everything but the links; notifies modified.
    KvGeImpFitData3d& operator=(const KvGeImpFitData3d& other);

    // Each sets chord-length (or the given) knots, resets the flags and the
    // interval and notifies modified.
    void set(const KvGePoint3dArray& fitPoints, const KvGeTol& fitTolerance, bool isPeriodic);
    void set(const KvGePoint3dArray& fitPoints, const KvGeVector3dArray& tangents,
             const KvGeTol& fitTolerance, bool isPeriodic);
    void set(const KvGeKnotVector& knots, const KvGePoint3dArray& fitPoints,
             const KvGeTol& fitTolerance, bool isPeriodic);

    KvGeTol tolerance() const noexcept { return mFitTolerance; }
    void setTolerance(const KvGeTol& tol) noexcept { mFitTolerance = tol; }
    int numTangents() const noexcept { return mTangents.length(); }
    // The zero vector out of range; a write out of range changes nothing.
    KvGeVector3d tangentAt(int i) const noexcept;
    void setTangentAt(int i, const KvGeVector3d& vector) noexcept;
    void tangents(KvGeVector3dArray& out) const noexcept { out = mTangents; }
    // False, the vector untouched, when that tangent is not given.
    bool startTangent(KvGeVector3d& out) const noexcept;
    bool endTangent(KvGeVector3d& out) const noexcept;
    bool startTangentGiven() const noexcept { return mStartTangentGiven; }
    bool endTangentGiven() const noexcept { return mEndTangentGiven; }
    void setStartTangent(const KvGeVector3d& vector) noexcept;
    void setEndTangent(const KvGeVector3d& vector) noexcept;
    void clearStartTangent() noexcept;
    void clearEndTangent() noexcept;
    // One tangent per fit point (a periodic list may omit the closing one).
    bool hasTangentPerPoint() const noexcept;
    bool canRelax() const noexcept;
    // The smaller of the fit and the global tolerances, each kind apart.
    void effectiveTolerance(KvGeTol& out) const noexcept;

    // Moves the interior fit points within the fit tolerance towards the
    // cubic Bezier through the end points and end tangents, then sets the
    // fit tolerance to zero; nothing unless canRelax.
    void relax();
    // Drops fit points (with their tangents) that repeat the last kept one.
    void removeCoincidentPoints();
    // Closes the fit points, with matching end tangents, and marks them
    // periodic.
    void makeClosed();
    void flattenToXY();

    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // Fit points and tangents.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    // Fit points only.
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;
    // On a fit point, at its knot.
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;
    bool isOnWithParam(const KvGePoint3d& point, double& t, const KvGeTol& tol) const override;

private:
    // Index of the first fit point within tol, or -1.
    int fitPointAt(const KvGePoint3d& p, const KvGeTol& tol) const noexcept;
    void sample(const KvGeImpCurve3d& curve, double epsilon);

    KvGeTol mFitTolerance = kvGeGlobalTol;
    KvGeVector3dArray mTangents{0, 8};
    bool mStartTangentGiven = false;
    bool mEndTangentGiven = false;
};
