#pragma once

#include <cstdint>

#include "kernel/entities/intersect/KvGeNewtonIntersect.h"
#include "kernel/entities/sampling/KvGeCurveSampleData.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeDoubleArray;
class KvGeImpCurve3d;
class KvGeImpInterval;
class KvGeImpPlanarEnt;
class KvGeImpPointOnCurve3d;
class KvGeIntersectionRecord;
class KvGePoint3d;
class KvGeTol;

// The general intersection of two curves, or of two ranges of one curve,
// for curves without a closed form: the pieces are bounded span by span
// (a fitted volume around the samples, a cone around their tangents) and
// split until a pair is either apart, or can meet at most once and goes to
// a Newton search. Coplanar curves are searched in two dimensions, in their
// plane's coordinates. Points only: overlaps are the coincident-piece
// search's. The recorded points and parameters are those of the curves as
// they are, whatever frame the search ran in.
//
// Clears the record; true when at least one point was recorded. A line, ray
// or segment as curve 2 is taken as the segment over range 2 (a side
// without bound ends 1e6 out), cut to the part that can reach curve 1, and
// is not sampled. A touch is recorded at its exact point, which may lie in
// a neighbouring span of the one whose search met it.
bool intersectCurvePair(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                        const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                        const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                        const KvGeTol& tol);

// The configuration code of a meeting at both evaluators' current
// parameters, by the one rule of KvGeIntersectionConfiguration.h, from the
// derivatives as the evaluators give them (in the search's frame, with the
// normal in it too). Curve 1 gets the code with curve 2 as subject, curve 2
// the code with curve 1 as subject.
int intersectionConfiguration(const KvGeImpPointOnCurve3d& subject,
                              const KvGeImpPointOnCurve3d& other, const KvGeVector3d& normal,
                              const KvGeTol& tol);

// Whether the record already holds the point (within tol) with both
// parameters within 1e-6 of (u, w), read in the record's current roles.
bool isIntersectionRecorded(const KvGePoint3d& point, double u, double w,
                            const KvGeIntersectionRecord& record, const KvGeTol& tol);

// Newton searches the two engines have started since load. Tests read it
// to see that a pair was settled without one.
std::uint64_t intersectionNewtonSearches() noexcept;

// ------------------------------------------- shared with self-intersection

// The frame a search runs in: for coplanar curves M maps their plane onto
// z = offset and only x and y are used (dimension 2); else the identity in
// three dimensions. The normal is the caller's, in the frame; it orients
// the configuration codes.
struct KvGeSearchFrame {
    KvGeMatrix3d matrix;
    double offset = 0.0;
    int dimension = 3;
    KvGeVector3d normal;
};

// Sets the frame up for the plane (null: not coplanar) and applies it to
// both evaluators, which then evaluate in frame coordinates.
void setUpSearchFrame(const KvGeImpPlanarEnt* plane, const KvGeVector3d& planeNormal,
                      const KvGeTol& tol, KvGeImpPointOnCurve3d& e1, KvGeImpPointOnCurve3d& e2,
                      KvGeSearchFrame& frame);

// A range whose two ends are one point: a parameter at one end stands for
// the other end as well.
struct KvGeRangeSeam {
    bool closed = false;
    double lower = 0.0;
    double upper = 0.0;
};
KvGeRangeSeam rangeSeamOf(const KvGeImpCurve3d& curve, const KvGeImpInterval& range,
                          const KvGeTol& tol);

// Records the candidate (u, w) at the point (curve 1's, untransformed)
// unless the record holds it already: isIntersectionRecorded, or both
// parameters within 1e-6 of a recorded point's, either end of a closed
// range standing for the other. A point that is not a number on either
// curve is no candidate. Codes from both evaluators (set to u and w) when
// coplanar, else KvGeIntersectionCode::kNotCoplanar twice. storedTol goes
// with it. True when it was added.
bool recordCandidate(const KvGePoint3d& point, double u, double w, KvGeImpPointOnCurve3d& e1,
                     KvGeImpPointOnCurve3d& e2, bool coplanar, const KvGeVector3d& normal,
                     const KvGeRangeSeam& seam1, const KvGeRangeSeam& seam2,
                     KvGeIntersectionRecord& record, const KvGeTol& tol, double storedTol);

// One curve's spans in a search: samples, volumes and cones are made on
// demand and kept in the sample data's tree. A span whose volume cannot be
// fitted however many samples it gets is remembered for the call and
// counts as meeting everything, so that no intersection is lost to a fit
// that gave up.
class KvGeSpanSearch {
public:
    // Cone angles below which a piece counts as nearly straight.
    static constexpr double kNarrowCone = 0.2;
    static constexpr double kVeryNarrowCone = 0.1;
    // A pair that a search could not settle, or whose cone bounds nothing,
    // is looked at closer down to this depth and goes to the end game there.
    static constexpr int kEndGameDepth = 20;

    KvGeSpanSearch(KvGeImpPointOnCurve3d& evaluator, KvGeCurveSampleData& data) noexcept
        : mEvaluator(evaluator), mData(data) {}
    KvGeSpanSearch(const KvGeSpanSearch&) = delete;
    KvGeSpanSearch& operator=(const KvGeSpanSearch&) = delete;

    KvGeSampleSpanNode* root() const noexcept { return mData.spanTree().root(); }
    KvGeSamplePointList& samples() noexcept { return mData.sampleList(); }
    int dimension() const noexcept { return mData.dimension(); }

    // The node's span with its volume and cone made, once.
    KvGeSampleSpan& prepare(KvGeSampleSpanNode* node) noexcept;
    // The half of the node's span below (above) its middle, made when
    // missing; null when the span cannot be split (too few samples between
    // its ends, too narrow for its parameters' rounding) or no node can be had.
    KvGeSampleSpanNode* half(KvGeSampleSpanNode* node, bool upper) noexcept;
    bool canSplit(const KvGeSampleSpanNode* node) const noexcept;
    // A span whose volume gave up and whose every sample point is not a
    // number: splitting it can tell nothing more.
    bool isHopeless(const KvGeSampleSpanNode* node) const noexcept;

    // The cone's angle, pi for a cone without axis.
    static double coneAngle(const KvGeSampleSpan& span) noexcept;
    static double lowerOf(const KvGeSampleSpan& s) noexcept { return s.interval.lowerBound(); }
    static double upperOf(const KvGeSampleSpan& s) noexcept { return s.interval.upperBound(); }
    static double middleOf(const KvGeSampleSpan& s) noexcept {
        return (lowerOf(s) + upperOf(s)) / 2;
    }
    // Appends both parameters or neither, so that the arrays stay in step.
    static void appendPair(KvGeDoubleArray& us, KvGeDoubleArray& ws, double u, double w) noexcept;
    // Only fitted volumes can prove two spans apart.
    static bool apart(const KvGeSampleSpan& a, const KvGeSampleSpan& b, double tol) noexcept;

private:
    bool gaveUpOn(const KvGeSampleSpanNode* node) const noexcept;
    // Whether a value of a sample of the span is not a number: no volume
    // can be fitted to it.
    bool holdsNoNumber(const KvGeSampleSpan& s) const noexcept;

    KvGeImpPointOnCurve3d& mEvaluator;
    KvGeCurveSampleData& mData;
    KvGePointerArray mGaveUp{0, 8};
};

// Whether two pieces meeting with these first and second derivatives touch
// rather than cross: tangents parallel within a small angle, or one without
// direction, or an angle so small against their difference of curvature
// that a second crossing close by could not leave the tolerance between.
bool meetsTangentially(const KvGeVector3d& t1, const KvGeVector3d& s1, const KvGeVector3d& t2,
                       const KvGeVector3d& s2, double tol) noexcept;

// Counted entries to the Newton searches of KvGeNewtonIntersect.h.
bool engineNewtonFirstOrder(const KvGeNewtonRequest& request, NmVector& t);
bool engineNewtonPolished(const KvGeNewtonRequest& request, NmVector& t);
