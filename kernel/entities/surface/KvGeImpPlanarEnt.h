#pragma once

#include <cstdint>

#include "kernel/entities/surface/KvGeImpSurface.h"
#include "kernel/entities/surface/KvGeSurfaceEvalRecord.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpEllipArc3d;
class KvGeImpInterval;
class KvGeImpLinearEnt3d;

// The plane's frame as a record sees it: origin and axes already carried
// through the record's transform.
class KvGePlaneEvalData : public KvGeEvaluatorDataSurface {
public:
    KvGePlaneEvalData() noexcept = default;
    ~KvGePlaneEvalData() override;

    KvGePoint3d origin;
    KvGeVector3d uAxis;
    KvGeVector3d vAxis;
};

// Implementation of planes (public type 25) and bounded planes (9): the image
// of the (u, v) parameter plane under S(u, v) = origin + u·uAxis + v·vAxis,
// optionally cut down by an envelope, a lower and an upper bound on each
// parameter, each present or absent. The axes may have any length and need
// not be orthogonal; the normal is unit(uAxis × vAxis), negated when the
// reversed-normal flag is set.
class KvGeImpPlanarEnt : public KvGeImpSurface {
public:
    // Envelope bits.
    static constexpr std::uint16_t kULowerBounded = 1u << 0;
    static constexpr std::uint16_t kUUpperBounded = 1u << 1;
    static constexpr std::uint16_t kVLowerBounded = 1u << 2;
    static constexpr std::uint16_t kVUpperBounded = 1u << 3;
    static constexpr std::uint16_t kEnvelopeBits = 0xF;

    // The XY frame through the origin, unbounded.
    KvGeImpPlanarEnt() noexcept;
    // The XY frame; bounded: type 9 with the envelope [0, 1] x [0, 1].
    explicit KvGeImpPlanarEnt(bool bounded) noexcept;
    KvGeImpPlanarEnt(const KvGePoint3d& pntU, const KvGePoint3d& origin, const KvGePoint3d& pntV,
                     bool bounded) noexcept;
    KvGeImpPlanarEnt(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                     const KvGeVector3d& vAxis, bool bounded) noexcept;
    KvGeImpPlanarEnt(const KvGePoint3d& point, const KvGeVector3d& normal);
    KvGeImpPlanarEnt(double a, double b, double c, double d);
    // Everything but the links.
    KvGeImpPlanarEnt(const KvGeImpPlanarEnt& other) noexcept;
    // Frame, envelope, orientation and type code; notifies modified.
    KvGeImpPlanarEnt& operator=(const KvGeImpPlanarEnt& other);
    ~KvGeImpPlanarEnt() override;

    // ------------------------------------------------------------- setters

    // uAxis = pntU − origin, vAxis = pntV − origin; vAxis negated when the
    // normal is reversed, so the normal always follows the three points.
    KvGeImpPlanarEnt& set(const KvGePoint3d& pntU, const KvGePoint3d& origin,
                          const KvGePoint3d& pntV, bool bounded);
    // Stored as given, even when the normal is reversed.
    KvGeImpPlanarEnt& set(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                          const KvGeVector3d& vAxis, bool bounded);
    // Unbounded, with unit axes from the perpendicular-vector rule.
    KvGeImpPlanarEnt& set(const KvGePoint3d& point, const KvGeVector3d& normal);
    // The plane a·x + b·y + c·z + d = 0, unbounded.
    KvGeImpPlanarEnt& set(double a, double b, double c, double d);
    KvGeImpPlanarEnt& setUnbounded();

    // ----------------------------------------------- object and entity part

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    KvGeImpEntity3d& translateBy(const KvGeVector3d& v) override;
    void* createExternalObject() override;

    // ------------------------------------------------------ surface part

    // The affine coordinates of the point's foot on the carrier plane.
    KvGePoint2d paramOf(const KvGePoint3d& point, const KvGeTol& tol) const override;
    // New linear entities next to this one, null where an edge is missing;
    // the caller deletes them.
    bool getBoundaryCurves(BoundaryCurves& curves) const override;
    KvGePoint3d closestBoundaryPointTo(const KvGePoint3d& point,
                                       const KvGeTol& tol) const override;
    KvGePoint3d closestBoundaryPointToCurve(const KvGeImpCurve3d& curve,
                                            KvGePoint3d& pointOnCurve,
                                            const KvGeTol& tol) const override;
    KvGePoint3d closestPointToSurface(const KvGeImpSurface& surface, KvGePoint3d& pointOnOther,
                                      const KvGeTol& tol) const override;
    KvGePoint3d closestPointToCurve(const KvGeImpCurve3d& curve, KvGePoint3d& pointOnCurve,
                                    const KvGeTol& tol) const override;
    // A curve of no closed form: first crossing in the region, else least
    // height over it, else nearest edge.
    KvGePoint3d closestPointToGeneralCurve(const KvGeImpCurve3d& curve, KvGePoint3d& pointOnCurve,
                                           const KvGeTol& tol) const;
    // The foot of the point when it lies in the region, else the nearest
    // boundary point.
    KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const override;
    void closestPointsToSurface(const KvGeImpSurface& surface, KvGeImpPointOnSurface& onOther,
                                KvGeImpPointOnSurface& onThis,
                                const KvGeTol& tol) const override;
    void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onCurve,
                              KvGeImpPointOnSurface& onThis, const KvGeTol& tol) const override;
    void closestPointOnSurface(const KvGePoint3d& point, KvGeImpPointOnSurface& pointOnSurface,
                               const KvGeTol& tol) const override;
    void getEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const override;
    void getNaturalEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const override;
    // Notifies interval changed.
    void setEnvelope(const KvGeImpInterval& u, const KvGeImpInterval& v) override;
    bool isClosedInU(const KvGeTol& tol) const override;
    bool isClosedInV(const KvGeTol& tol) const override;
    KvGePoint3d evalPoint(double u, double v) const override;
    void fillEvalRecord(int order, SurfaceEvalRecord& record, bool firstPartials) const override;
    KvGeVector3d evalNormal(SurfaceEvalRecord& record) const override;

    // ------------------------------------------------------- plane queries

    KvGeVector3d normal() const noexcept;
    const KvGePoint3d& pointOnPlane() const noexcept { return mOrigin; }
    double signedDistanceTo(const KvGePoint3d& p) const noexcept;
    // (a, b, c) the unit normal, d = −origin·normal.
    void getCoefficients(double& a, double& b, double& c, double& d) const noexcept;
    // Orthonormal: axis1 along uAxis, axis2 in the plane, right-handed about
    // the unreversed normal.
    void getCoordSystem(KvGePoint3d& origin, KvGeVector3d& axis1,
                        KvGeVector3d& axis2) const noexcept;
    void get(KvGePoint3d& origin, KvGeVector3d& uAxis, KvGeVector3d& vAxis) const noexcept;
    void get(KvGePoint3d& pntU, KvGePoint3d& origin, KvGePoint3d& pntV) const noexcept;

    bool isParallelTo(const KvGeImpPlanarEnt& other, const KvGeTol& tol) const noexcept;
    bool isParallelTo(const KvGeImpLinearEnt3d& line, const KvGeTol& tol) const;
    bool isPerpendicularTo(const KvGeImpPlanarEnt& other, const KvGeTol& tol) const noexcept;
    bool isPerpendicularTo(const KvGeImpLinearEnt3d& line, const KvGeTol& tol) const;
    // The carrier planes coincide, whatever the envelopes.
    bool isCoplanarTo(const KvGeImpPlanarEnt& other, const KvGeTol& tol) const noexcept;
    // For a point of the carrier plane: within the envelope, or within the
    // point tolerance of the edge reached by clamping one parameter.
    bool isInsideEnvelope(const KvGePoint3d& p, const KvGeTol& tol) const noexcept;

    // The crossing point, which must lie within the line's interval and the
    // envelope. A line parallel to the plane has none, also when it lies in
    // it. The point is written whenever the line is not parallel.
    bool intersectWith(const KvGeImpLinearEnt3d& line, KvGePoint3d& point,
                       const KvGeTol& tol) const;
    // The common part written into the given line: a line, ray or segment as
    // the envelopes cut it. False for parallel planes.
    bool intersectWith(const KvGeImpPlanarEnt& other, KvGeImpLinearEnt3d& line,
                       const KvGeTol& tol) const;
    // Up to two points where the arc crosses this entity, within both; false
    // with count 0 when there are none, also for an arc in a parallel plane.
    bool intersectWith(const KvGeImpEllipArc3d& arc, int& count, KvGePoint3d& p1, KvGePoint3d& p2,
                       const KvGeTol& tol) const;
    // The closest pair of two planar entities, this one's point first.
    void closestPointToPlanarEnt(const KvGeImpPlanarEnt& other, KvGePoint3d& thisPoint,
                                 KvGePoint3d& otherPoint, const KvGeTol& tol) const;

    // Writes the existing edges into the caller's four linear entities and
    // sets the missing ones' pointers to null; the edges run once around the
    // region, anticlockwise about uAxis × vAxis. True when one exists.
    bool setBoundaryLines(KvGeImpLinearEnt3d* (&lines)[4]) const;

    std::uint16_t envelopeFlags() const noexcept { return mEnvelopeFlags; }
    bool isBounded() const noexcept { return (mEnvelopeFlags & kEnvelopeBits) != 0; }

private:
    friend void kvGeEndPlaneLinksAtUnload(KvGeImpPlanarEnt& plane);


    // The part of the unbounded plane's intersection line inside the bounded one.
    static bool intersectBoundedWith(const KvGeImpPlanarEnt& bounded,
                                     const KvGeImpPlanarEnt& unbounded, KvGeImpLinearEnt3d& line,
                                     const KvGeTol& tol);
    // A point of the region: the origin when the envelope holds (0, 0).
    KvGePoint3d regionPoint() const noexcept;

    void setFrame(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                  const KvGeVector3d& vAxis) noexcept;
    void setBounded(bool bounded) noexcept;
    void copyEnvelope(const KvGeImpPlanarEnt& other) noexcept;
    // The record's frame: its cache when it has one, else the frame carried
    // through the record's transform.
    void recordFrame(const SurfaceEvalRecord& record, KvGePoint3d& origin, KvGeVector3d& uAxis,
                     KvGeVector3d& vAxis) const noexcept;

    std::uint16_t mEnvelopeFlags = 0;
    double mULower = 0.0;
    double mUUpper = 0.0;
    double mVLower = 0.0;
    double mVUpper = 0.0;
    KvGePoint3d mOrigin;
    KvGeVector3d mVAxis{0.0, 1.0, 0.0};
    KvGeVector3d mUAxis{1.0, 0.0, 0.0};
};

// The load-time planes end their links while the relation table still
// stands: partners hear of the deletion as from the destructor.
void kvGeEndPlaneLinksAtUnload(KvGeImpPlanarEnt& plane);
