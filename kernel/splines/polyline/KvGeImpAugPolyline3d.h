#pragma once

#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

// A polyline that also carries, at each vertex, the first and second
// derivative of the curve it was sampled from. Type 41; a piece made for a
// 2-D curve stores -35. The derivative arrays are filled when built or, from
// the source curve at the knots, on first request; the caller keeps the
// source alive while that may happen.
//
// Linked to a curve under "Curve_SamplePoints" it follows that curve: a
// modification deletes it, a transformation that scales by more than 1.1
// deletes it, a milder one transforms it along.
class KvGeImpAugPolyline3d : public KvGeImpPolyline3d {
public:
    static constexpr const char* kCurveRelation = "Curve_SamplePoints";

    KvGeImpAugPolyline3d() noexcept;
    // The curve's adaptive samples between the parameters within the
    // tolerance, with numDerivs (0 to 2) derivative arrays filled at once;
    // the sample parameters become the knots, their range the interval.
    KvGeImpAugPolyline3d(const KvGeImpCurve3d& curve, double from, double to, double tol,
                         int numDerivs);
    // Chord-length knots; the vectors are the first derivatives.
    KvGeImpAugPolyline3d(const KvGePoint3dArray& points, const KvGeVector3dArray& vectors) noexcept;
    KvGeImpAugPolyline3d(const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                         const KvGeVector3dArray& vectors) noexcept;
    KvGeImpAugPolyline3d(const KvGeImpAugPolyline3d& other) noexcept;
    ~KvGeImpAugPolyline3d() override = default;
    // Polyline part, derivatives and tolerance, not the source; notifies
    // modified.
    KvGeImpAugPolyline3d& operator=(const KvGeImpAugPolyline3d& other);

    // Each reader completes the arrays it reads first. Out of range reads
    // give the origin or the zero vector, writes change nothing.
    void getPoints(KvGePoint3dArray& out) const { out = mControlPoints; }
    KvGePoint3d pointAt(int i) const { return controlPointAt(i); }
    void getD1Vectors(KvGeVector3dArray& out) const;
    KvGeVector3d d1At(int i) const;
    void getD2Vectors(KvGeVector3dArray& out) const;
    KvGeVector3d d2At(int i) const;
    double approxTolerance() const noexcept { return mTolerance; }
    const KvGeImpCurve3d* source() const noexcept { return mSource; }

    // Each notifies modified. setPointAt changes neither knots nor
    // derivatives.
    void setPointAt(int i, const KvGePoint3d& point);
    void setD1At(int i, const KvGeVector3d& vector);
    void setD2At(int i, const KvGeVector3d& vector);
    void setApproxTolerance(double tol);

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    // Same public type, vertices and first derivatives within tol.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // Vertices as points, derivatives by the linear part.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    // Pieces meeting at the point at u, their first derivatives interpolated
    // there; they keep this polyline's parameters.
    void split(double u, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;
    // The vertices and both derivative arrays run the other way; first
    // derivatives change sign. The source is read first, while its parameters
    // still match the knots.
    void reverseParam() override;

protected:
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform) override;

private:
    void completeD1() const;
    void completeD2() const;

    // Filled on first request: a cache of the source's values.
    mutable KvGeVector3dArray mD1{0, 8};
    mutable KvGeVector3dArray mD2{0, 8};
    const KvGeImpCurve3d* mSource = nullptr;
    double mTolerance = 0.0;
};
