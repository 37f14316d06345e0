#pragma once

#include <memory>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePointerArray.h"

class KvGeImpOffsetCurve3d;

// A curve made of component curves joined end to end: type 47, or 46
// stored negated when serving a 2-D handle. The components are not copied:
// each is linked under "CompositeCurve_Curve3d", which keeps it alive as
// long as the composite, and edits or transforms of a component show in
// every composite that holds it.
//
// The composite parameter runs over breakpoints: with two or more
// components from 0 in steps of each component's arc length, so that it
// approximates arc length; with one component over that component's own
// interval. Component i covers [breakpoint i, breakpoint i + 1], mapped
// linearly onto its interval.
//
// A component's own changes leave the breakpoints as they are until the
// list is set again. A component deleted from under the composite (by the
// handle that owns it) is replaced by a private copy while it is still
// whole, so that the composite stays usable.
class KvGeImpCompositeCurve3d : public KvGeImpCurve3d {
public:
    static constexpr const char* kComponentRelation = "CompositeCurve_Curve3d";
    static constexpr const char* kInvalidArcRelation = "CompositeCurve_InvalidArc";

    // The components a parameter range touches: first .. last (none when
    // last < first), the sub-intervals used of the first and the last, and
    // the points of the range's ends.
    struct PieceRange {
        int first = 0;
        int last = -1;
        KvGeImpInterval firstRange{1e-12};
        KvGeImpInterval lastRange{1e-12};
        KvGePoint3d start;
        KvGePoint3d end;
    };

    // No components: breakpoints [0], interval [0, 0].
    KvGeImpCompositeCurve3d() noexcept;
    // setCurveList(curves, explode).
    KvGeImpCompositeCurve3d(const KvGePointerArray& curves, bool explode);
    // Copies of every component, made next to the new curve, and the
    // other's interval.
    KvGeImpCompositeCurve3d(const KvGeImpCompositeCurve3d& other);
    ~KvGeImpCompositeCurve3d() override;
    // Shares the other's components; notifies modified.
    KvGeImpCompositeCurve3d& operator=(const KvGeImpCompositeCurve3d& other);

    // ------------------------------------------------------ components
    // Builds the component list from the curves (KvGeImpCurve3d pointers)
    // in order. Curves degenerate to a point are left out; with explode a
    // curve that explodes gives its pieces instead, and a composite brings
    // its invalid arcs along. Curves that were given but all left out give
    // one unit segment from the first one's start. Notifies modified.
    void setCurveList(const KvGePointerArray& curves, bool explode);
    void getCurveList(KvGePointerArray& curves) const { curves = mComponents; }
    void getBreakpoints(KvGeDoubleArray& breakpoints) const { breakpoints = mBreakpoints; }
    int numCurves() const noexcept { return mComponents.length(); }
    KvGeImpCurve3d* curveAt(int index) const noexcept {
        return static_cast<KvGeImpCurve3d*>(mComponents[index]);
    }
    // The arcs linked under "CompositeCurve_InvalidArc": fillers of concave
    // joints of an offset, which a trimmed offset drops.
    void getInvalidArcs(KvGePointerArray& arcs) const;
    // Moves the circular arcs of a planar composite whose ends miss a line
    // or arc neighbour's tangent continuity by a hair (normals turned by
    // less than 1e-6, points apart at the scale, taken as at least 1) back
    // onto it. A repaired arc is replaced by a moved copy; when both its
    // ends are repaired the neighbours are cut at the new contacts. A closed
    // composite's last and first components are neighbours. True when any
    // arc was replaced; nothing changes otherwise, storage failing included.
    static bool repairArcTangency(KvGeImpCompositeCurve3d& composite, double scale,
                                  const KvGeTol& tol);

    // ---------------------------------------------------- parameters
    // Component index and local parameter of a composite parameter; before
    // the first breakpoint into component 0, after the last into the last
    // component, extrapolating. The scale is d(local) / d(composite).
    double globalToLocalParam(double t, int& index) const;
    double globalToLocalParam(double t, int& index, double& scale) const;
    // The same on a given component.
    double localParamOn(int index, double t, double& scale) const;
    double localToGlobalParam(double u, int index) const;

    // The components that the range touches, a range end at a joint
    // counting on the component beyond it.
    PieceRange piecesInRange(const KvGeImpInterval& range, const KvGeTol& tol) const;

    // ------------------------------------------------- entity interface
    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;
    // Same public type, equal intervals and components pairwise equal.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // Transforms the components in place; with two or more the breakpoints
    // and the interval follow the change of length along x.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;
    void* createExternalObject() override;

    // -------------------------------------------------- curve interface
    void getInterval(KvGeImpInterval& interval, bool widenBelow = false,
                     bool widenAbove = false) const override;
    void resetInterval() override;
    // Stored without any check.
    void setInterval(const KvGeImpInterval& interval, bool notify) override;
    // Reverses the order and each component; the interval is mirrored.
    void reverseParam() override;
    // The nearest of the components' closest points, within the interval.
    void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onThis,
                              KvGeImpPointOnCurve3d& onOther, const KvGeTol& tol) const override;
    void closestPointOnCurve(const KvGePoint3d& point, KvGeImpPointOnCurve3d& pointOnCurve,
                             const KvGeTol& tol) const override;
    // A composite of the components' projections that are curves; the one
    // point when all of them project to points; else null.
    KvGeImpEntity3d* project(const KvGeImpPlanarEnt& plane, const KvGeVector3d& direction,
                             const KvGeTol& tol) const override;
    // The chain of the components' offsets with fillers at the joints
    // (0 arc, 1 chamfer, 2 extend, for convex joints); a position when every
    // component offsets to a point; null when a component's offset fails.
    // The ranges where the offset turns back go into the arrays.
    KvGeImpEntity3d* offset(double distance, const KvGeVector3d& planeNormal,
                            KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds,
                            int jointType, const KvGeTol& tol) const override;
    bool isClosed(const KvGeTol& tol) const override;
    bool isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const override;
    bool isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const override;
    // Never periodic.
    bool isPeriodic(double& period) const override;
    double length(double from, double to, double tol) const override;
    double paramAtLength(double datum, double length, bool forward, double tol) const override;
    bool isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const override;
    // Every component degenerate; the kind is the last one's.
    bool isDegenerateKind(int& kind, const KvGeTol& tol) const override;
    // Two copies, the first ending and the second starting at t; none
    // outside the interval. The components are copied, not cut.
    void split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override;
    // explodeRange over the interval.
    bool explode(KvGePointerArray& curves, KvGeIntArray& isNew) const override;
    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override;
    KvGePoint3d evalPoint(double t) const override;
    // Against the normal (0, 0, -1), whatever plane the curve lies in.
    bool area(double from, double to, double& area, const KvGeTol& tol) const override;
    KvGeImpBoundBlock3d& boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                    const KvGeImpInterval& range, bool oriented) const override;
    // The components' samples one after another, the joints once; the
    // derivatives are taken with respect to the composite parameter.
    void samplePoints(double from, double to, double chordTol,
                      KvGeImpPointOnCurve3d& pointOnCurve, KvGePoint3dArray& points,
                      KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                      KvGeVector3dArray* secondDerivatives) const override;
    void fillEvalRecord(int order, CurveEvalRecord& record, bool flag) const override;

    // Piece by piece, the invalid arcs left out; a hit at a joint is
    // reported once, with the codes it has for the composite as a whole,
    // and the composite's own joints are no hits. A zero normal is taken
    // from the curves' common plane.
    bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                       KvGeIntersectionRecord& record, const KvGeTol& tol) const override;
    bool intersectRanges(const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                         const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                         const KvGeTol& tol) const override;
    // At a distance other than 0 the curve base's search on the offset.
    bool selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d& planeNormal,
                           double offsetDistance, const KvGeTol& tol) const override;

    // The pieces over the range: whole components as they are (or their own
    // pieces when they explode), the cut first and last ones as new
    // zero-distance offset curves restricted to the range, flagged new.
    bool explodeRange(const KvGeImpInterval& range, KvGePointerArray& curves,
                      KvGeIntArray& isNew) const;

protected:
    // A component that changed leaves the breakpoints as they were, but what
    // was evaluated on this curve is no longer current.
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerDeleted(const DependencyLink* link) override;

private:
    // Links the curve unless it is linked already; false when it cannot be.
    bool keep(KvGeImpCurve3d* curve, const char* relation);
    // Breakpoints from the components and the interval over them.
    void rebuildBreakpoints();
    // The whole interval of component i.
    KvGeImpInterval componentInterval(int index) const;
    // Component i's part of the composite range [from, to] in its own
    // parameter, and the scale; false when it has none.
    bool localRange(int index, double from, double to, double& u0, double& u1,
                    double& scale) const;
    // The part of component i that the pieces of a range use.
    KvGeImpInterval pieceInterval(int index, const PieceRange& pieces) const;
    // Component i, or a view of the part of it the pieces use, which then
    // goes into `view`.
    const KvGeImpCurve3d* pieceToSearch(int index, const PieceRange& pieces,
                                        std::unique_ptr<KvGeImpOffsetCurve3d>& view) const;
    // A zero-distance offset of the component restricted to the range, made
    // next to this curve; null when it cannot be had.
    KvGeImpOffsetCurve3d* restrictedView(int index, const KvGeImpInterval& range) const;
    // Closes the gap between the offsets of two consecutive components;
    // true when it added or trimmed anything.
    bool fillOffsetJoint(double distance, const KvGeVector3d& normal,
                         const KvGeImpCurve3d& previous, const KvGeImpCurve3d& next,
                         KvGeImpCurve3d& previousPiece, KvGeImpCurve3d& nextPiece, int jointType,
                         const KvGeTol& tol, KvGePointerArray& pieces,
                         KvGePointerArray& invalidArcs) const;

    KvGePointerArray mComponents{0, 8};
    KvGeDoubleArray mBreakpoints{0, 8};
    KvGeImpInterval mInterval{1e-12};
};
