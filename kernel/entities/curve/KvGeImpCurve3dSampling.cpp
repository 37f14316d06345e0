// The curve base's adaptive chordal sampling and its bound blocks over a
// range, fitted to the cached samples and cached on the curve in turn.

#include <cmath>
#include <memory>

#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/bounds/KvGeIntervalBoundBlock.h"
#include "kernel/entities/core/KvGeDependencyLink.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/sampling/KvGeCurveSampleData.h"
#include "kernel/entities/sampling/KvGeSamplePointList.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/foundation/NmVector.h"
#include "kernel/splines/polyline/KvGeImpAugPolyline3d.h"

namespace {

constexpr int kDeepestRefinement = 20;
// The two off-centre probes of a span, as fractions of its parameter range.
constexpr double kProbeNear = 0.31026371807130004;
constexpr double kProbeFar = 0.6897362819287;

// Sample layout: parameter, point, then the derivatives asked for.
constexpr int kPointAt = 1;
constexpr int kFirstAt = 4;
constexpr int kSecondAt = 7;

// The failure value of a curve that cannot be evaluated.
constexpr double kUnevaluableExtent = 1e7;
// Where the sample data bounds an unbounded side of a range.
constexpr double kFarBound = 1e6;
// Past the fit's density test: a fit that still fails with more samples
// than this has values it cannot use, which no further sample mends.
constexpr int kMostSamples = 2049;
constexpr double kBlockSwell = 1e-8;

int sampleSize(const KvGeVector3dArray* first, const KvGeVector3dArray* second) noexcept {
    if (second) return 10;
    return first ? 7 : 4;
}

void put(NmVector& sample, int at, const KvGePoint3d& p) noexcept {
    for (unsigned k = 0; k < 3; ++k) sample[at + static_cast<int>(k)] = p[k];
}
void put(NmVector& sample, int at, const KvGeVector3d& v) noexcept {
    for (unsigned k = 0; k < 3; ++k) sample[at + static_cast<int>(k)] = v[k];
}

// The sample at t, with as many derivatives as the sample has room for.
void sampleAt(KvGeImpPointOnCurve3d& onCurve, double t, NmVector& sample) {
    const int size = sample.size();
    sample[0] = t;
    put(sample, kPointAt, onCurve.pointAtParameter(t));
    if (size > kFirstAt) put(sample, kFirstAt, onCurve.derivative(1));
    if (size > kSecondAt) put(sample, kSecondAt, onCurve.derivative(2));
}

KvGePoint3d pointOf(const double* sample) noexcept {
    return KvGePoint3d(sample[kPointAt], sample[kPointAt + 1], sample[kPointAt + 2]);
}

// Distance of the curve's point at the blend of the two parameters from the
// same blend of the two chord ends.
double chordGap(KvGeImpPointOnCurve3d& onCurve, double tA, double tB, const KvGePoint3d& pA,
                const KvGePoint3d& pB, double weightB, double weightA) {
    const KvGePoint3d onChord(weightB * pB.x + weightA * pA.x, weightB * pB.y + weightA * pA.y,
                              weightB * pB.z + weightA * pA.z);
    return onCurve.pointAtParameter(weightB * tB + weightA * tA).distanceTo(onChord);
}

// Writes the block's own fields into the result, keeping the result's code.
void assignBlock(KvGeImpBoundBlock3d& result, const KvGeImpBoundBlock3d& block) noexcept {
    KvGePoint3d base;
    KvGeVector3d d1, d2, d3;
    block.get(base, d1, d2, d3);
    result.set(base, d1, d2, d3);
    result.setIsBox(block.isBox());
}

bool hasNaN(const KvGePoint3d& p) noexcept {
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

}  // namespace

// ---------------------------------------------------------------- sampling

void KvGeImpCurve3d::refineSamples(KvGeSamplePointList& samples, int first, int last,
                                   double chordTol, int& depth,
                                   KvGeImpPointOnCurve3d& pointOnCurve) const {
    ++depth;
    // Restored on every way out, so that siblings start at the same level.
    struct Restore {
        int& depth;
        ~Restore() { --depth; }
    } restore{depth};
    if (depth > kDeepestRefinement) return;
    const double* a = samples.valuesAt(first);
    const double* b = samples.valuesAt(last);
    if (!a || !b) return;
    const double tA = a[0];
    const double tB = b[0];
    // Either direction counts; a parameter that is not a number ends here.
    if (!(std::fabs(tB - tA) >= kvGeKnotTolerance)) return;
    const KvGePoint3d pA = pointOf(a);
    const KvGePoint3d pB = pointOf(b);

    const double tm = (tA + tB) / 2;
    NmVector middle(samples.dimension());
    if (middle.size() != samples.dimension()) return;
    sampleAt(pointOnCurve, tm, middle);
    const KvGePoint3d pm = pointOf(&middle[0]);
    const KvGePoint3d chordMiddle((pA.x + pB.x) / 2, (pA.y + pB.y) / 2, (pA.z + pB.z) / 2);
    if (pm.distanceTo(chordMiddle) < chordTol &&
        chordGap(pointOnCurve, tA, tB, pA, pB, kProbeNear, kProbeFar) < chordTol &&
        chordGap(pointOnCurve, tB, tA, pB, pA, kProbeNear, kProbeFar) < chordTol)
        return;

    samples.setCursor(first);
    if (!samples.insertAfterCursor(middle)) return;
    const int inserted = samples.cursor();
    refineSamples(samples, first, inserted, chordTol, depth, pointOnCurve);
    refineSamples(samples, inserted, last, chordTol, depth, pointOnCurve);
}

void KvGeImpCurve3d::samplePoints(double from, double to, double chordTol,
                                  KvGeImpPointOnCurve3d& pointOnCurve, KvGePoint3dArray& points,
                                  KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                                  KvGeVector3dArray* secondDerivatives) const {
    pointOnCurve.setCurve(this);
    const auto empty = [&]() {
        points.setLogicalLength(0);
        parameters.setLogicalLength(0);
        if (firstDerivatives) firstDerivatives->setLogicalLength(0);
        if (secondDerivatives) secondDerivatives->setLogicalLength(0);
    };
    empty();

    const int size = sampleSize(firstDerivatives, secondDerivatives);
    KvGeSamplePointList samples(size);
    NmVector sample(size);
    if (samples.dimension() != size || sample.size() != size) return;
    sampleAt(pointOnCurve, from, sample);
    if (!samples.append(sample)) return;
    sampleAt(pointOnCurve, to, sample);
    if (!samples.append(sample)) return;
    int depth = 0;
    refineSamples(samples, 0, samples.tail(), chordTol, depth, pointOnCurve);

    const int count = samples.count();
    points.setLogicalLength(count);
    parameters.setLogicalLength(count);
    if (firstDerivatives) firstDerivatives->setLogicalLength(count);
    if (secondDerivatives) secondDerivatives->setLogicalLength(count);
    if (points.length() != count || parameters.length() != count ||
        (firstDerivatives && firstDerivatives->length() != count) ||
        (secondDerivatives && secondDerivatives->length() != count)) {
        // All the samples or none.
        empty();
        return;
    }
    int i = 0;
    for (int cell = 0; cell >= 0 && i < count; cell = samples.next(cell), ++i) {
        const double* v = samples.valuesAt(cell);
        parameters[i] = v[0];
        points[i] = pointOf(v);
        if (firstDerivatives)
            (*firstDerivatives)[i] = KvGeVector3d(v[kFirstAt], v[kFirstAt + 1], v[kFirstAt + 2]);
        if (secondDerivatives)
            (*secondDerivatives)[i] =
                KvGeVector3d(v[kSecondAt], v[kSecondAt + 1], v[kSecondAt + 2]);
    }
}

void KvGeImpCurve3d::samplePoints(double from, double to, double chordTol, KvGePoint3dArray& points,
                                  KvGeDoubleArray& parameters, KvGeVector3dArray* firstDerivatives,
                                  KvGeVector3dArray* secondDerivatives) const {
    const int derivatives = secondDerivatives ? 2 : (firstDerivatives ? 1 : 0);
    std::unique_ptr<KvGeImpAugPolyline3d> polyline(
        new (KvGeImpAugPolyline3d::allocTag(), this)
            KvGeImpAugPolyline3d(*this, from, to, chordTol, derivatives));
    if (!polyline) {
        points.setLogicalLength(0);
        parameters.setLogicalLength(0);
        if (firstDerivatives) firstDerivatives->setLogicalLength(0);
        if (secondDerivatives) secondDerivatives->setLogicalLength(0);
        return;
    }
    polyline->setInterval(KvGeImpInterval(from, to), true);
    polyline->getPoints(points);
    parameters.setLogicalLength(0);
    const KvGeKnotVector& knots = polyline->knots();
    for (int i = 0; i < knots.length(); ++i) parameters.append(knots[i]);
    if (firstDerivatives) polyline->getD1Vectors(*firstDerivatives);
    if (secondDerivatives) polyline->getD2Vectors(*secondDerivatives);
}

// ------------------------------------------------------------ bound blocks

void KvGeImpCurve3d::cacheIntervalBoundBlock(const KvGeImpBoundBlock3d& block,
                                             const KvGeImpInterval& range) const {
    auto* entry =
        new (KvGeIntervalBoundBlock::allocTag(), this) KvGeIntervalBoundBlock(block, range);
    if (!entry) return;
    // The cache is bookkeeping on the curve, not a change of its geometry.
    const_cast<KvGeImpCurve3d*>(this)->addLink(entry, KvGeIntervalBoundBlock::kCurveRelation);
    entry->deleteIfUnkept();
}

bool KvGeImpCurve3d::findIntervalBoundBlock(const KvGeImpInterval& range,
                                            KvGeImpBoundBlock3d& block) const {
    const char* relation = KvGeIntervalBoundBlock::kCurveRelation;
    for (DependencyLink* link = firstLink(relation); link; link = nextLink(link, relation)) {
        if (link->first() != this) continue;
        const auto* entry = dynamic_cast<const KvGeIntervalBoundBlock*>(link->second());
        if (!entry || !(entry->getInterval() == range)) continue;
        assignBlock(block, entry->getBoundBlock());
        return true;
    }
    return false;
}

KvGeImpBoundBlock3d& KvGeImpCurve3d::boundBlock(KvGeImpBoundBlock3d& result, int dimension,
                                                const KvGeImpInterval& range, bool oriented) const {
    KvGeImpBoundBlock3d block;
    if (!findIntervalBoundBlock(range, block)) {
        // A curve that gives no number inside the range has no extent to
        // fit; the probe stays inside the range, where the samples will be.
        const double lo = range.isBoundedBelow() ? range.lowerBound() : -kFarBound;
        const double hi = range.isBoundedAbove() ? range.upperBound() : kFarBound;
        KvGeImpPointOnCurve3d onThis(this);
        if (hasNaN(onThis.pointAtParameter((lo + hi) / 2))) {
            result.set(KvGePoint3d::kOrigin,
                       KvGePoint3d(kUnevaluableExtent, kUnevaluableExtent, kUnevaluableExtent));
            return result;
        }

        KvGeCurveSampleData* data =
            findOrCreateSampleData(onThis, range, dimension, KvGeMatrix3d::kIdentity, 0.0);
        KvGeSampleSpanNode* root = data ? data->spanTree().root() : nullptr;
        if (!root) return result;
        KvGeSamplePointList& samples = data->sampleList();
        KvGeSampleSpan& span = root->span;
        const double a = span.interval.lowerBound();
        const double b = span.interval.upperBound();
        int count = samples.countBetween(span.first, span.last);
        double step = count > 1 ? (b - a) / (count - 1) : b - a;
        KvGeBoundBlockN volume;
        bool fitted = volume.fit(samples, dimension, span.first, span.last, step, 0.0);
        while (!fitted) {
            if (!sampleRange(onThis, a, b, dimension, samples, span.first, span.last, span.mid))
                break;
            const int refined = samples.countBetween(span.first, span.last);
            if (refined <= count || refined > kMostSamples) break;
            count = refined;
            step /= 2;
            fitted = volume.fit(samples, dimension, span.first, span.last, step, 0.0);
        }
        data->deleteIfUnkept();
        if (!fitted) {
            // Samples that never bound the curve are values it cannot use.
            result.set(KvGePoint3d::kOrigin,
                       KvGePoint3d(kUnevaluableExtent, kUnevaluableExtent, kUnevaluableExtent));
            return result;
        }
        block.setFromBoundBlockN(volume);
        cacheIntervalBoundBlock(block, range);
    }
    if (!oriented) {
        KvGePoint3d lo, hi;
        block.getMinMaxPoints(lo, hi);
        block.set(lo, hi);
    }
    assignBlock(result, block);
    result.expandBy(kBlockSwell);
    return result;
}
