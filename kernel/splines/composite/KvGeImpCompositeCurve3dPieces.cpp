// The heavier curve slots of the composite curve, answered component by
// component: area, bound blocks, explode, sampling and closest points.

#include <cmath>
#include <memory>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnCurveSample.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"
#include "kernel/splines/polyline/KvGeImpAugPolyline3d.h"

namespace {

// The normal every composite area is measured against: the XY plane seen
// from below.
constexpr KvGeVector3d kAreaNormal(0.0, 0.0, -1.0);

// ((C(u) - M) x C'(u)) . n on one component, M the chord's midpoint.
double sweptArea(void* data, double u) {
    // The sample carries the midpoint as its target and the area normal as its direction. It is
    // reused between calls, and the point is moved only when the parameter changes.
    auto* sample = static_cast<KvGePointOnCurveSampleDir*>(data);
    KvGeImpPointOnCurve3d& onCurve = sample->pointOnCurve;
    if (onCurve.parameter() != u) onCurve.setParameter(u);
    return (onCurve.point() - sample->target)
        .crossProduct(onCurve.derivative(1))
        .dotProduct(sample->direction);
}

// The three low bits of k choose which edge vectors are added: k = 5 gives base + d1 + d3.
void appendCorners(const KvGeImpBoundBlock3d& block, KvGePoint3dArray& corners) {
    KvGePoint3d base;
    KvGeVector3d d1, d2, d3;
    block.get(base, d1, d2, d3);
    for (int k = 0; k < 8; ++k) {
        KvGePoint3d corner = base;
        if (k & 1) corner += d1;
        if (k & 2) corner += d2;
        if (k & 4) corner += d3;
        corners.append(corner);
    }
}

}  // namespace

// ---------------------------------------------------------------- ranges

bool KvGeImpCompositeCurve3d::localRange(int index, double from, double to, double& u0, double& u1,
                                         double& scale) const {
    // Clips the span of one component to [from, to] and converts it to local parameters. With
    // breakpoints 0, 2, 5 and a range of 1 to 3, component 0 covers 1 to 2 and component 1 covers
    // 2 to 3.
    const double lo = mBreakpoints[index];
    const double hi = mBreakpoints[index + 1];
    // The comparisons are strict, so a component that only touches the range at a breakpoint still
    // counts and gets a range of no length.
    if (hi < from || lo > to) return false;
    u0 = localParamOn(index, lo > from ? lo : from, scale);
    u1 = localParamOn(index, hi < to ? hi : to, scale);
    return true;
}

KvGeImpInterval KvGeImpCompositeCurve3d::pieceInterval(int index, const PieceRange& pieces) const {
    // When the range lies within one component, first equals last and this test wins, so
    // firstRange has to carry both cuts.
    if (index == pieces.first) return pieces.firstRange;
    if (index == pieces.last) return pieces.lastRange;
    return componentInterval(index);
}

// ------------------------------------------------------------------ area

bool KvGeImpCompositeCurve3d::area(double from, double to, double& value,
                                   const KvGeTol& tol) const {
    // The value is left untouched when the composite is empty or an end lies outside its interval.
    if (numCurves() == 0 || !mInterval.contains(from) || !mInterval.contains(to)) return false;
    const KvGePoint3d a = evalPoint(from);
    const KvGePoint3d b = evalPoint(to);
    // Measuring from the middle of the chord makes the straight closing line from b to a sweep
    // nothing, so only the components have to be integrated.
    const KvGePoint3d middle = a + (b - a) / 2.0;
    double sum = 0.0;
    bool any = false;
    for (int i = 0; i < numCurves() && mBreakpoints[i] <= to; ++i) {
        double u0 = 0.0, u1 = 0.0, scale = 1.0;
        // Components before the range are skipped; the loop condition stops at those beyond it.
        if (!localRange(i, from, to, u0, u1, scale)) continue;
        KvGeImpPointOnCurve3d onComponent(curveAt(i));
        KvGePointOnCurveSampleDir sample(middle, onComponent, kAreaNormal);
        const NmFunc swept(&sample, sweptArea);
        double integral = 0.0;
        double error = 0.0;
        double failPoint = 0.0;
        if (!swept.integrate(u0, u1, integral, tol.pointTolerance(), error, failPoint)) {
            // A piece seen edge-on from the chord's midpoint sweeps nothing,
            // and its integrand is rounding noise that no relative tolerance
            // is met by; any other failure fails the area.
            const double length = curveAt(i)->length(u0, u1, tol.pointTolerance());
            // No point of the piece is farther from the midpoint than its start's distance plus
            // its length, so length times reach bounds the integral. The failed result passes only
            // if it is a tiny fraction of that bound: with length 2, reach 3 and tolerance 1e-10,
            // at most 6e-10.
            const double reach = onComponent.pointAtParameter(u0).distanceTo(middle) + length;
            // Written as a negated comparison so that a NaN integral fails as well.
            if (!(std::fabs(integral) <= tol.pointTolerance() * length * reach)) return false;
        }
        sum += integral;
        any = true;
    }
    // Half the swept product is the area. A half circle of radius 1 run counterclockwise in the XY
    // plane sums to -pi and gives -pi/2; run clockwise it is positive. The last term is the
    // triangle of a, b and the midpoint, which is flat.
    value = sum / 2.0 - (a - middle).crossProduct(b - middle).dotProduct(kAreaNormal) / 2.0;
    return any;
}

// ----------------------------------------------------------- bound blocks

KvGeImpBoundBlock3d& KvGeImpCompositeCurve3d::boundBlock(KvGeImpBoundBlock3d& result,
                                                         int dimension,
                                                         const KvGeImpInterval& range,
                                                         bool oriented) const {
    // The block is built from the corners of the component blocks, not from the curves themselves,
    // so it encloses those blocks and can be looser than the tightest fit.
    const PieceRange pieces = piecesInRange(range, kvGeGlobalTol);
    // Room for eight corners per component, and for one component at least, since an empty range
    // would ask for none or fewer.
    KvGePoint3dArray corners(8 * (pieces.last - pieces.first + 1 > 0
                                      ? pieces.last - pieces.first + 1
                                      : 1));
    for (int i = pieces.first; i <= pieces.last; ++i) {
        KvGeImpBoundBlock3d block;
        curveAt(i)->boundBlock(block, dimension, pieceInterval(i, pieces), oriented);
        appendCorners(block, corners);
    }
    // Without any component the caller's block is returned as it came in, not even expanded.
    if (corners.isEmpty()) return result;
    if (oriented) {
        // The component blocks may be turned in different directions, so a new orientation is
        // fitted to all their corners together.
        result.setToPointSet(corners, kvGeGlobalTol.pointTolerance());
    } else {
        // Starting from a real corner avoids a made-up extreme value that could end up in the
        // block.
        KvGePoint3d lo = corners[0];
        KvGePoint3d hi = lo;
        for (int i = 1; i < corners.length(); ++i)
            for (unsigned k = 0; k < 3; ++k) {
                if (corners[i][k] < lo[k]) lo[k] = corners[i][k];
                if (corners[i][k] > hi[k]) hi[k] = corners[i][k];
            }
        result.set(lo, hi);
    }
    // A small margin keeps points on the boundary inside despite rounding, and gives a flat block
    // some thickness.
    return result.expandBy(1e-8);
}

// ---------------------------------------------------------------- explode

KvGeImpOffsetCurve3d* KvGeImpCompositeCurve3d::restrictedView(int index,
                                                              const KvGeImpInterval& range) const {
    // An offset by distance 0 follows the component exactly, so it can be limited to a part while
    // the component, which belongs to the composite, keeps its range. The caller owns the view.
    auto* view = new (KvGeImpOffsetCurve3d::allocTag(), this)
        KvGeImpOffsetCurve3d(curveAt(index), KvGeVector3d(), 0.0, true);
    if (!view) return nullptr;
    // A view that did not take up its base curve is of no use and counts as a failure.
    if (!view->curve()) {
        delete view;
        return nullptr;
    }
    setPieceType(view, KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
    view->setInterval(range, false);
    return view;
}

bool KvGeImpCompositeCurve3d::explode(KvGePointerArray& curves, KvGeIntArray& isNew) const {
    return explodeRange(mInterval, curves, isNew);
}

// The two arrays run in parallel: a nonzero entry in isNew marks a curve the caller has to delete,
// and 0 one that still belongs elsewhere. On failure both come back empty.
bool KvGeImpCompositeCurve3d::explodeRange(const KvGeImpInterval& range, KvGePointerArray& curves,
                                           KvGeIntArray& isNew) const {
    curves.setLogicalLength(0);
    isNew.setLogicalLength(0);
    // Without room for every piece nothing is handed out: a partial list
    // would leave a gap, and the new pieces in it would be lost.
    const auto fail = [&] {
        // Only curves made for this call are deleted; components of the composite stay.
        for (int k = 0; k < curves.length() && k < isNew.length(); ++k)
            if (isNew[k]) delete static_cast<KvGeImpCurve3d*>(curves[k]);
        curves.setLogicalLength(0);
        isNew.setLogicalLength(0);
        return false;
    };
    const auto keep = [&](KvGeImpCurve3d* piece, int made) {
        if (curves.append(piece) >= 0 && isNew.append(made) >= 0) return true;
        // If the curve went in but its flag did not, the curve is taken out again. Otherwise the
        // list would end in a pointer to the piece deleted on the next line.
        if (curves.length() > isNew.length()) curves.setLogicalLength(isNew.length());
        if (made) delete piece;
        return false;
    };
    const PieceRange pieces = piecesInRange(range, kvGeGlobalTol);
    for (int i = pieces.first; i <= pieces.last; ++i) {
        KvGeImpCurve3d* component = curveAt(i);
        // A component cut by the range is handed out as a view of the part
        // within it.
        KvGePoint3d start, end;
        // The cut is judged by points rather than parameters, and only at the two outer
        // components. A component without a start point is not treated as cut there.
        const bool cutAtStart = i == pieces.first && component->hasStartPoint(start) &&
                                !start.isEqualTo(pieces.start, kvGeGlobalTol);
        const bool cutAtEnd = i == pieces.last && component->hasEndPoint(end) &&
                              !end.isEqualTo(pieces.end, kvGeGlobalTol);
        if (cutAtStart || cutAtEnd) {
            KvGeImpOffsetCurve3d* view = restrictedView(i, pieceInterval(i, pieces));
            // A view that could not be stored has already been deleted by keep, so fail has only
            // the earlier pieces to clear.
            if (!view || !keep(view, 1)) return fail();
            continue;
        }
        // A component that can be exploded itself is replaced by its parts, so nested composites
        // come out as one flat list.
        KvGePointerArray own;
        KvGeIntArray ownNew;
        if (component->explode(own, ownNew)) {
            for (int k = 0; k < own.length(); ++k) {
                // A part without a flag is treated as not new, so it is not deleted here by
                // mistake.
                const int made = k < ownNew.length() ? ownNew[k] : 0;
                if (!keep(static_cast<KvGeImpCurve3d*>(own[k]), made)) {
                    // Part k was dealt with by keep and the earlier ones are in the list for fail,
                    // so only the new parts after k are left to delete.
                    for (int rest = k + 1; rest < own.length() && rest < ownNew.length(); ++rest)
                        if (ownNew[rest]) delete static_cast<KvGeImpCurve3d*>(own[rest]);
                    return fail();
                }
            }
            continue;
        }
        // A component that does not explode is handed out itself, still owned by the composite.
        if (!keep(component, 0)) return fail();
    }
    return true;
}

// --------------------------------------------------------------- sampling

void KvGeImpCompositeCurve3d::samplePoints(double from, double to, double chordTol,
                                           KvGeImpPointOnCurve3d& pointOnCurve,
                                           KvGePoint3dArray& points, KvGeDoubleArray& parameters,
                                           KvGeVector3dArray* firstDerivatives,
                                           KvGeVector3dArray* secondDerivatives) const {
    pointOnCurve.setCurve(this);
    points.setLogicalLength(0);
    parameters.setLogicalLength(0);
    if (firstDerivatives) firstDerivatives->setLogicalLength(0);
    if (secondDerivatives) secondDerivatives->setLogicalLength(0);
    // Second derivatives imply that the first are sampled too, even if the caller does not ask for
    // them.
    const int orders = secondDerivatives ? 2 : (firstDerivatives ? 1 : 0);
    bool first = true;
    for (int i = 0; i < numCurves() && mBreakpoints[i] <= to; ++i) {
        double u0 = 0.0, u1 = 0.0, scale = 1.0;
        if (!localRange(i, from, to, u0, u1, scale)) continue;
        const KvGeImpAugPolyline3d samples(*curveAt(i), u0, u1, chordTol, orders);
        KvGePoint3dArray vertices;
        samples.getPoints(vertices);
        KvGeVector3dArray d1, d2;
        if (orders >= 1) samples.getD1Vectors(d1);
        if (orders >= 2) samples.getD2Vectors(d2);
        const KvGeKnotVector& knots = samples.knots();
        // Each later component's first sample repeats the joint.
        for (int k = first ? 0 : 1; k < vertices.length(); ++k) {
            points.append(vertices[k]);
            // Knots are local to the component and are mapped to the composite. Two components
            // with 5 and 4 samples give 8 points, as the joint is kept once, with the derivatives
            // of the earlier component.
            parameters.append(k < knots.length() ? localToGlobalParam(knots[k], i)
                                                 : mBreakpoints[i]);
            // Derivatives with respect to the composite parameter, as
            // evaluate gives them.
            if (firstDerivatives && k < d1.length()) firstDerivatives->append(d1[k] * scale);
            if (secondDerivatives && k < d2.length())
                secondDerivatives->append(d2[k] * (scale * scale));
        }
        // Only a component that produced samples counts; after an empty one the next must still
        // supply its first point.
        if (!vertices.isEmpty()) first = false;
    }
}

// --------------------------------------------------------- closest points

const KvGeImpCurve3d* KvGeImpCompositeCurve3d::pieceToSearch(
    int index, const PieceRange& pieces, std::unique_ptr<KvGeImpOffsetCurve3d>& view) const {
    // Returns either the component or a view owned by the caller's pointer, so the result is good
    // only while that pointer lives. If no view can be made, the whole component is searched.
    const KvGeImpInterval sub = pieceInterval(index, pieces);
    // A component cut by the range is searched only within it.
    if (sub != componentInterval(index)) view.reset(restrictedView(index, sub));
    return view ? view.get() : curveAt(index);
}

// Searches the components one after another and keeps the nearest hit. If there is none, the
// output has its curve set but no point.
void KvGeImpCompositeCurve3d::closestPointOnCurve(const KvGePoint3d& point,
                                                  KvGeImpPointOnCurve3d& pointOnCurve,
                                                  const KvGeTol& tol) const {
    pointOnCurve.setCurve(this);
    const PieceRange pieces = piecesInRange(mInterval, tol);
    double best = 0.0;
    double bestParam = 0.0;
    KvGePoint3d bestPoint;
    bool found = false;
    for (int i = pieces.first; i <= pieces.last; ++i) {
        // Declared inside the loop so that a view lasts for one component and is then deleted.
        std::unique_ptr<KvGeImpOffsetCurve3d> view;
        const KvGeImpCurve3d* searched = pieceToSearch(i, pieces, view);
        KvGeImpPointOnCurve3d onPiece;
        searched->closestPointOnCurve(point, onPiece, tol);
        const KvGePoint3d candidate = onPiece.point();
        const double distance = candidate.distanceTo(point);
        // On a tie the earlier component wins. The found flag is needed because best starts at 0,
        // which no distance could beat.
        if (found && !(distance < best)) continue;
        found = true;
        best = distance;
        // A view has the parameters of its component, so the same conversion serves for both.
        bestParam = localToGlobalParam(onPiece.parameter(), i);
        bestPoint = candidate;
    }
    // The point is already known, so it is handed over together with its parameter.
    if (found) presetPointOnCurve(pointOnCurve, bestParam, bestPoint);
}

// The same search for a pair of points: the other curve is searched whole against one component at
// a time.
void KvGeImpCompositeCurve3d::closestPointsToCurve(const KvGeImpCurve3d& curve,
                                                   KvGeImpPointOnCurve3d& onThis,
                                                   KvGeImpPointOnCurve3d& onOther,
                                                   const KvGeTol& tol) const {
    onThis.setCurve(this);
    onOther.setCurve(&curve);
    const PieceRange pieces = piecesInRange(mInterval, tol);
    double best = 0.0;
    bool found = false;
    for (int i = pieces.first; i <= pieces.last; ++i) {
        std::unique_ptr<KvGeImpOffsetCurve3d> view;
        const KvGeImpCurve3d* searched = pieceToSearch(i, pieces, view);
        KvGeImpPointOnCurve3d onPiece, onCurve;
        searched->closestPointsToCurve(curve, onPiece, onCurve, tol);
        const KvGePoint3d a = onPiece.point();
        const KvGePoint3d b = onCurve.point();
        const double distance = a.distanceTo(b);
        if (found && !(distance < best)) continue;
        found = true;
        best = distance;
        // Both outputs are written at every improvement, so after the loop they hold the two
        // points of the same nearest pair.
        presetPointOnCurve(onThis, localToGlobalParam(onPiece.parameter(), i), a);
        // The parameter on the other curve needs no conversion, since that curve was not split.
        curve.presetPointOnCurve(onOther, onCurve.parameter(), b);
    }
}
