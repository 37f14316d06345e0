#pragma once

#include <cstdint>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint3dArray.h"

// Implementation base of every curve defined by knots and control points:
// polylines, fit data, NURBS and cubic spline curves, discrete splines. Type
// 39, or 33 stored negated when serving a 2-D handle.
//
// It answers what follows from the data alone (interval, closedness,
// planarity and linearity with cached answers, periodicity, degeneracy,
// equality, transformation, reversal, degree-1 sampling) and leaves degree,
// evaluation, copies, projection and splitting to the derived class.
//
// The flag word holds the properties in its low byte and, at the same bit
// position in its high byte, the mark that the property is known.
class KvGeImpSplineEnt3d : public KvGeImpCurve3d {
public:
    static constexpr std::uint16_t kPeriodic = 0x0002;
    static constexpr std::uint16_t kRational = 0x0004;
    static constexpr std::uint16_t kLinear = 0x0008;
    static constexpr std::uint16_t kPlanar = 0x0010;
    static constexpr std::uint16_t kPeriodicKnown = 0x0200;
    static constexpr std::uint16_t kRationalKnown = 0x0400;
    static constexpr std::uint16_t kLinearTested = 0x0800;
    static constexpr std::uint16_t kPlanarTested = 0x1000;

    // No knots, no control points, flags 0, interval [0, 0].
    KvGeImpSplineEnt3d() noexcept;
    explicit KvGeImpSplineEnt3d(const KvGePoint3dArray& controlPoints) noexcept;
    // Periodicity known; the interval is left unbounded for the derived
    // class to set.
    KvGeImpSplineEnt3d(const KvGeKnotVector& knots, const KvGePoint3dArray& controlPoints,
                       bool isPeriodic) noexcept;
    KvGeImpSplineEnt3d(const KvGeImpSplineEnt3d& other) noexcept;
    // Type code, knots, control points, flags and interval; no notice.
    KvGeImpSplineEnt3d& operator=(const KvGeImpSplineEnt3d& other) noexcept;
    ~KvGeImpSplineEnt3d() override = default;

    // ------------------------------------------------------- own queries
    int numKnots() const noexcept { return mKnots.length(); }
    // 0 outside the knots.
    double knotAt(int i) const noexcept;
    // Out of range changes nothing. Notifies modified.
    // Virtual so that a curve with caches over its knots can drop them.
    virtual void setKnotAt(int i, double value);
    const KvGeKnotVector& knots() const noexcept { return mKnots; }
    int numControlPoints() const noexcept { return mControlPoints.length(); }
    const KvGePoint3dArray& controlPoints() const noexcept { return mControlPoints; }
    const KvGeImpInterval& interval() const noexcept { return mInterval; }

    std::uint16_t flags() const noexcept { return mFlags; }
    bool isRational() const noexcept { return (mFlags & kRational) != 0; }
    // Set or clear the periodic bit, periodicity known; notify modified.
    void markPeriodic();
    void markNonPeriodic();
    // Forgets the cached linear and planar answers.
    void invalidateShapeCache() const noexcept {
        mFlags = static_cast<std::uint16_t>(mFlags & ~(kLinearTested | kPlanarTested));
    }

    // ---------------------------------------------------- entity interface
    bool isKindOf(int code, bool asPublic) const override;
    // Same public type, control points pairwise within tol, knots equal
    // within this curve's knot tolerance.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // Control points only; the cached shape answers are dropped, since an
    // absolute fitting tolerance does not survive a scaling.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;

    // ----------------------------------------------------- curve interface
    void getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                 KvGePoint3d& end) const override;
    // The widening flags put that bound at the knot range's end.
    void getInterval(KvGeImpInterval& interval, bool widenBelow = false,
                     bool widenAbove = false) const override;
    void resetInterval() override;
    // A periodic curve given a part of its knot range stops being periodic.
    void setInterval(const KvGeImpInterval& interval, bool notify) override;
    // Knots and control points reversed; the interval is mirrored with them,
    // so the reversed curve covers the same points.
    void reverseParam() override;
    bool isClosed(const KvGeTol& tol) const override;
    bool isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const override;
    bool isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const override;
    bool isPeriodic(double& period) const override;
    bool isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const override;
    bool isDegenerateKind(int& kind, const KvGeTol& tol) const override;
    KvGeImpBoundBlock3d& boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                    const KvGeImpInterval& range, bool oriented) const override;
    // Degree 1: the point at `from`, then every vertex inside (from, to),
    // then the point at `to`. Other degrees use the curve base.
    void samplePoints(double from, double to, double chordTol,
                      KvGeImpPointOnCurve3d& pointOnCurve, KvGePoint3dArray& points,
                      KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                      KvGeVector3dArray* secondDerivatives) const override;
    // The override would hide the base's form through an augmented polyline.
    using KvGeImpCurve3d::samplePoints;

    // ---------------------------------------------------------- spline slots
    // setInterval with [knotRangeStart, knotRangeEnd], notifying.
    virtual void resetIntervalToKnots();
    virtual int degree() const = 0;
    virtual int order() const;
    // order - 1 - multiplicity, the knots compared within tol / order.
    virtual int continuityAtKnot(int index, const KvGeTol& tol) const;
    virtual double startParam() const;
    virtual double endParam() const;
    virtual KvGePoint3d startPoint() const;
    virtual KvGePoint3d endPoint() const;
    virtual double knotRangeStart() const;
    virtual double knotRangeEnd() const;
    virtual bool hasFitData() const = 0;
    // The origin outside the control points.
    virtual KvGePoint3d controlPointAt(int i) const;
    // Out of range changes nothing; drops the shape caches, notifies modified.
    virtual void setControlPointAt(int i, const KvGePoint3d& point);
    virtual bool refreshKnots() = 0;

protected:
    void setFlags(std::uint16_t flags) noexcept { mFlags = flags; }
    // Whether the first derivative vanishes within tol at some knot, the
    // degeneracy test's second half: the curve evaluated at every knot. A
    // class that knows its derivatives at the knots answers without that.
    virtual bool vanishesAtAKnot(const KvGeTol& tol) const;
    // isLinear and isPlanar for a fit through the given points (the control
    // points, or a rational curve's Euclidean ones), with the cached answers.
    bool isLinearThrough(const KvGePoint3dArray& points, KvGeImpLinearEnt3d& line,
                         const KvGeTol& tol) const;
    bool isPlanarThrough(const KvGePoint3dArray& points, KvGeImpPlanarEnt& plane,
                         const KvGeTol& tol) const;

    KvGeKnotVector mKnots{kvGeKnotTolerance};
    KvGePoint3dArray mControlPoints{0, 8};
    // The shape caches change in queries.
    mutable std::uint16_t mFlags = 0;
    KvGeImpInterval mInterval{1e-12};
};
