// The field formats of the spline family and of the curves made of other
// curves: NURBS curves, cubic splines, composite and offset curves. As for
// every kind, a reader reads and checks all it needs before the entity sees
// any of it, and a writer refuses, before writing anything, what a reader
// would refuse.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/io/KvGeFieldGroup.h"
#include "kernel/io/KvGeFieldStream.h"
#include "kernel/io/KvGeFileIOX.h"
#include "kernel/io/KvGeFilerChecks.h"
#include "kernel/io/KvGeNestedEntity.h"
#include "kernel/splines/composite/KvGeCompositeCurve2d.h"
#include "kernel/splines/composite/KvGeCompositeCurve3d.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve2d.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/nurbs/KvGeLiftArrays2d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve2d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"
#include "kernel/splines/offset/KvGeOffsetCurve2d.h"
#include "kernel/splines/offset/KvGeOffsetCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"

namespace {

using Checks = KvGeFilerChecks;

template <class Imp, class Handle>
Imp* impOf(const Handle& handle) {
    return static_cast<Imp*>(handle.impEntity());
}

// ------------------------------------------------------- 2-D conversions

const KvGePoint3dArray& lifted(const KvGePoint3dArray& points) { return points; }
KvGePoint3dArray lifted(const KvGePoint2dArray& points) { return kvGeLiftPoints(points); }
const KvGeVector3d& lifted(const KvGeVector3d& v) { return v; }
KvGeVector3d lifted(const KvGeVector2d& v) { return kvGeLift(v); }

void dropped(const KvGePoint3dArray& points, KvGePoint3dArray& out) { out = points; }
void dropped(const KvGePoint3dArray& points, KvGePoint2dArray& out) { kvGeDropPoints(points, out); }
void dropped(const KvGeVector3dArray& vectors, KvGeVector3dArray& out) { out = vectors; }
void dropped(const KvGeVector3dArray& vectors, KvGeVector2dArray& out) {
    out.setLogicalLength(0);
    for (int i = 0; i < vectors.length(); ++i) out.append(kvGeDrop(vectors[i]));
}

// --------------------------------------------------------------- NURBS

// The definition a curve stores, its periodic form too, with Euclidean
// points: the constructors take that form back as it is, where the open
// form it exports would come back with the seam's knots still inserted.
struct StoredDefinition {
    int degree = 0;
    bool periodic = false;
    KvGeKnotVector knots{kvGeKnotTolerance};
    KvGePoint3dArray points;
    KvGeDoubleArray weights;
    // Every array copied whole.
    bool whole = false;

    explicit StoredDefinition(const KvGeImpNurbCurve3d& curve)
        : degree(curve.degree()), periodic(curve.isPeriodicForm()), knots(curve.knots()),
          points(curve.controlPoints()) {
        if (curve.isRational()) {
            weights = curve.weights();
            for (int i = 0; i < points.length() && i < weights.length(); ++i) points[i] = points[i] / weights[i];
        }
        whole = knots.length() == curve.knots().length() && points.length() == curve.controlPoints().length() &&
                weights.length() == (curve.isRational() ? curve.weights().length() : 0);
    }
};

template <class Handle>
struct NurbsKind;

template <>
struct NurbsKind<KvGeNurbCurve3d> {
    using Points = KvGePoint3dArray;
    using Vector = KvGeVector3d;
    static bool hasInterval(const KvGeLibVersion& v) { return v >= KvGeLibVersion::kVersion3_0; }
    static bool hasFitData(const KvGeLibVersion&) { return false; }
};

template <>
struct NurbsKind<KvGeNurbCurve2d> {
    using Points = KvGePoint2dArray;
    using Vector = KvGeVector2d;
    static bool hasInterval(const KvGeLibVersion& v) { return v >= KvGeLibVersion::kVersion3_1; }
    static bool hasFitData(const KvGeLibVersion& v) { return v != KvGeLibVersion::kVersion0_0; }
};

// Everything a NURBS record may hold. The tangent flags say whether a
// tangent follows in the stream.
template <class Handle>
struct NurbsRecord {
    using Kind = NurbsKind<Handle>;
    bool evaluationMode = false;
    bool periodic = false;
    std::int32_t degree = 0;
    KvGeKnotVector knots{kvGeKnotTolerance};
    KvGeDoubleArray weights;
    typename Kind::Points points;
    KvGeInterval interval;
    typename Kind::Points fitPoints;
    bool startGiven = false;
    bool endGiven = false;
    typename Kind::Vector startTangent;
    typename Kind::Vector endTangent;

    // The fields in stream order, through a field reader or writer alike.
    template <class Stream>
    Kvex::ErrorStatus move(Stream& stream, const KvGeLibVersion& version) {
        if (const Kvex::ErrorStatus s = stream(evaluationMode, periodic, degree, knots, weights, points)) return s;
        if (Kind::hasInterval(version))
            if (const Kvex::ErrorStatus s = stream(interval)) return s;
        if (!Kind::hasFitData(version)) return Kvex::kOk;
        if (const Kvex::ErrorStatus s = stream(fitPoints)) return s;
        if (fitPoints.isEmpty()) return Kvex::kOk;
        if (const Kvex::ErrorStatus s = stream(startGiven)) return s;
        if (startGiven)
            if (const Kvex::ErrorStatus s = stream(startTangent)) return s;
        if (const Kvex::ErrorStatus s = stream(endGiven)) return s;
        if (endGiven)
            if (const Kvex::ErrorStatus s = stream(endTangent)) return s;
        return Kvex::kOk;
    }

    Kvex::ErrorStatus check(const KvGeLibVersion& version) const {
        if (!interval.impInterval()) return Kvex::kOutOfMemory;
        if (const Kvex::ErrorStatus s = Checks::checkNurbsDefinition(degree, periodic, knots, points, weights))
            return s;
        // A curve of knots and points has both ends, and no more than its
        // knots to run over: beyond them its polynomials grow without bound.
        if (Kind::hasInterval(version) &&
            !(Checks::isRange(interval) && interval.isBounded() && interval.lowerBound() >= knots[0] &&
              interval.upperBound() <= knots[knots.length() - 1]))
            return Kvex::kInvalidData;
        if (!Checks::allFinite(fitPoints, startTangent, endTangent)) return Kvex::kInvalidData;
        return Kvex::kOk;
    }

    // The definition as stored; false when an array could not be copied
    // whole.
    bool gather(const Handle& curve, const KvGeLibVersion& version) {
        const StoredDefinition stored(*impOf<const KvGeImpNurbCurve3d>(curve));
        degree = stored.degree;
        periodic = stored.periodic;
        knots = stored.knots;
        weights = stored.weights;
        dropped(stored.points, points);
        evaluationMode = curve.evaluationMode() != 0;
        curve.getInterval(interval);
        const bool whole = stored.whole && knots.length() == stored.knots.length() &&
                           points.length() == stored.points.length() &&
                           weights.length() == stored.weights.length() && interval.impInterval();
        if (!whole || !Kind::hasFitData(version)) return whole;
        KvGeTol tolerance;
        bool tangentsGiven = false;
        if (!curve.getFitData(fitPoints, tolerance, tangentsGiven, startTangent, endTangent)) return true;
        // An end tangent not given comes out as the zero vector.
        startGiven = startTangent.length() > 0.0;
        endGiven = endTangent.length() > 0.0;
        return fitPoints.length() == curve.numFitPoints();
    }

    // A new curve of the definition, with the fit data as they are and the
    // interval last, so that neither changes what came before; assigned once
    // it is known to write. A periodic flag on an open definition closes the
    // curve, which may then hold what no stream may.
    Kvex::ErrorStatus apply(Handle& curve, const KvGeLibVersion& version) const {
        Handle made;
        auto* imp = impOf<KvGeImpNurbCurve3d>(made);
        const auto& controlPoints = lifted(points);
        if (!imp || controlPoints.length() != points.length()) return Kvex::kOutOfMemory;
        if (!imp->set(degree, knots, controlPoints, weights.isEmpty() ? nullptr : &weights, periodic))
            return Kvex::kInvalidData;
        if (made.numKnots() == 0) return Kvex::kOutOfMemory;
        if (!fitPoints.isEmpty()) {
            const auto& fit = lifted(fitPoints);
            if (fit.length() != fitPoints.length() ||
                !imp->attachFitData(fit, lifted(startTangent), lifted(endTangent), startGiven, endGiven,
                                    kvGeGlobalTol))
                return Kvex::kOutOfMemory;
        }
        if (Kind::hasInterval(version) && !made.setInterval(interval)) return Kvex::kOutOfMemory;
        NurbsRecord written;
        if (!written.gather(made, version)) return Kvex::kOutOfMemory;
        if (const Kvex::ErrorStatus s = written.check(version)) return s;
        const int numKnots = made.numKnots();
        const int numPoints = made.numControlPoints();
        const int numWeights = made.numWeights();
        const int numFitPoints = made.numFitPoints();
        if (!KvGeFieldGroup::assignMade(curve, made, [&](const Handle& c) {
                return c.numKnots() == numKnots && c.numControlPoints() == numPoints &&
                       c.numWeights() == numWeights && c.numFitPoints() == numFitPoints;
            }))
            return Kvex::kOutOfMemory;
        // A copy of a curve evaluates in mode 0.
        curve.setEvaluationMode(evaluationMode ? 1 : 0);
        return Kvex::kOk;
    }
};

template <class Handle>
Kvex::ErrorStatus readNurbs(KvGeFiler* filer, Handle& curve, const KvGeLibVersion& version) {
    if (!curve.impEntity()) return Kvex::kOutOfMemory;
    NurbsRecord<Handle> record;
    KvGeFieldReader reader(filer, version);
    if (const Kvex::ErrorStatus s = record.move(reader, version)) return s;
    if (const Kvex::ErrorStatus s = record.check(version)) return s;
    return record.apply(curve, version);
}

template <class Handle>
Kvex::ErrorStatus writeNurbs(KvGeFiler* filer, const Handle& curve, const KvGeLibVersion& version) {
    if (!curve.impEntity()) return Kvex::kInvalidData;
    NurbsRecord<Handle> record;
    if (!record.gather(curve, version)) return Kvex::kOutOfMemory;
    if (const Kvex::ErrorStatus s = record.check(version)) return s;
    KvGeFieldWriter writer(filer, version);
    return record.move(writer, version);
}

// -------------------------------------------------------- cubic splines

// The fit data that a cubic spline is computed from, as its constructor
// from parameters, points and derivatives takes them: that constructor
// computes the same curve from them again.
template <class Handle, class Points, class Vectors>
struct CubicSplineRecord {
    bool periodic = false;
    KvGeKnotVector params{kvGeKnotTolerance};
    Points points;
    Vectors derivs;
    // The reader marks both end tangents given: fit data with only one of
    // them would not read back.
    bool restorable = true;

    template <class Stream>
    Kvex::ErrorStatus move(Stream& stream) {
        return stream(periodic, params, points, derivs);
    }

    // The fit data a spline made from a record keeps, when they would write.
    Kvex::ErrorStatus keptBy(const Handle& made) {
        const auto* imp = impOf<KvGeImpNurbCurve3d>(made);
        if (!imp || !imp->fitData() || made.numControlPoints() == 0) return Kvex::kOutOfMemory;
        if (!gather(made)) return Kvex::kOutOfMemory;
        return valid() ? Kvex::kOk : Kvex::kInvalidData;
    }

    // Derivatives: none, the two ends', or one per point (a periodic list
    // may leave out the closing point's).
    bool valid() const {
        const int n = points.length();
        const int m = derivs.length();
        const bool tangents = m == 0 || m == 2 || m == n || (periodic && m == n - 1);
        return restorable && n >= 2 && params.length() == n && tangents && Checks::areFitParameters(params) &&
               Checks::allFinite(points, derivs);
    }

    // False when an array could not be copied whole.
    bool gather(const Handle& spline) {
        const KvGeImpFitData3d* fit = impOf<KvGeImpNurbCurve3d>(spline)->fitData();
        if (!fit) return true;
        restorable = fit->numTangents() == 0 || (fit->startTangentGiven() && fit->endTangentGiven());
        periodic = (fit->flags() & KvGeImpSplineEnt3d::kPeriodic) != 0;
        params = fit->knots();
        dropped(fit->controlPoints(), points);
        KvGeVector3dArray tangents;
        fit->tangents(tangents);
        dropped(tangents, derivs);
        return params.length() == fit->knots().length() && points.length() == fit->numControlPoints() &&
               derivs.length() == fit->numTangents();
    }

    // Bit for bit.
    bool operator==(const CubicSplineRecord& other) const {
        const auto bits = [](const auto& x, const auto& y) {
            return std::memcmp(&x, &y, sizeof x) == 0;
        };
        const auto same = [&bits](const auto& a, const auto& b) {
            if (a.length() != b.length()) return false;
            for (int i = 0; i < a.length(); ++i)
                if (!bits(a[i], b[i])) return false;
            return true;
        };
        return periodic == other.periodic && restorable == other.restorable &&
               bits(params.tolerance(), other.params.tolerance()) && same(params, other.params) &&
               same(points, other.points) && same(derivs, other.derivs);
    }

    // Fit data that the curve changes as it takes them (periodic points it
    // closes, coincident points it drops, parameters it measures again)
    // compute another curve from what it then keeps, which may hold what no
    // stream may: the spline is the one computed from the data it keeps,
    // and those must come back unchanged from it, so that what it writes
    // reads back as itself.
    Kvex::ErrorStatus apply(Handle& spline) const {
        Handle made(params, points, derivs, periodic);
        CubicSplineRecord written;
        if (const Kvex::ErrorStatus s = written.keptBy(made)) return s;
        if (!(written == *this)) {
            made = Handle(written.params, written.points, written.derivs, written.periodic);
            CubicSplineRecord again;
            if (const Kvex::ErrorStatus s = again.keptBy(made)) return s;
            if (!(again == written)) return Kvex::kInvalidData;
        }
        const auto* imp = impOf<KvGeImpNurbCurve3d>(made);
        // The curve computed must be one a NURBS record could hold.
        const StoredDefinition computed(*imp);
        if (!computed.whole) return Kvex::kOutOfMemory;
        if (const Kvex::ErrorStatus s = Checks::checkNurbsDefinition(computed.degree, computed.periodic,
                                                                     computed.knots, computed.points,
                                                                     computed.weights))
            return s;
        const int n = written.points.length();
        const int m = written.derivs.length();
        if (!KvGeFieldGroup::assignMade(spline, made, [n, m](const Handle& c) {
                const KvGeImpFitData3d* fit = impOf<KvGeImpNurbCurve3d>(c)->fitData();
                return fit && fit->numControlPoints() == n && fit->numTangents() == m && c.numControlPoints() > 0;
            }))
            return Kvex::kOutOfMemory;
        // A copy of a curve evaluates in mode 0; a cubic spline in mode 1.
        impOf<KvGeImpNurbCurve3d>(spline)->setEvaluationMode(1);
        return Kvex::kOk;
    }
};

template <class Record, class Handle>
Kvex::ErrorStatus readCubicSpline(KvGeFiler* filer, Handle& spline, const KvGeLibVersion& version) {
    if (!spline.impEntity()) return Kvex::kOutOfMemory;
    Record record;
    KvGeFieldReader reader(filer, version);
    if (const Kvex::ErrorStatus s = record.move(reader)) return s;
    if (!record.valid()) return Kvex::kInvalidData;
    return record.apply(spline);
}

template <class Record, class Handle>
Kvex::ErrorStatus writeCubicSpline(KvGeFiler* filer, const Handle& spline, const KvGeLibVersion& version) {
    if (!spline.impEntity()) return Kvex::kInvalidData;
    Record record;
    if (!record.gather(spline)) return Kvex::kOutOfMemory;
    if (!record.valid()) return Kvex::kInvalidData;
    KvGeFieldWriter writer(filer, version);
    return record.move(writer);
}

using CubicSplineRecord3d = CubicSplineRecord<KvGeCubicSplineCurve3d, KvGePoint3dArray, KvGeVector3dArray>;
using CubicSplineRecord2d = CubicSplineRecord<KvGeCubicSplineCurve2d, KvGePoint2dArray, KvGeVector2dArray>;

// ----------------------------------------------------------- composites

// What a composite takes as a component: a curve with both ends that is
// more than a point (its list leaves points out, and a component without
// ends gives its breakpoints none).
bool isComponent(const KvGeImpCurve3d& curve) {
    KvGeImpInterval range(1e-12);
    curve.getInterval(range);
    if (!range.isBounded() || !std::isfinite(range.lowerBound()) || !std::isfinite(range.upperBound()))
        return false;
    int kind = 0;
    return !curve.isDegenerateKind(kind, kvGeGlobalTol) ||
           (kind != KvGeEntityType::kPosition3d && kind != KvGeEntityType::kPosition2d);
}

// Nested handles read so far, deleted with the list unless handed over.
template <class Entity>
class ReadComponents {
public:
    ReadComponents() = default;
    ReadComponents(const ReadComponents&) = delete;
    ReadComponents& operator=(const ReadComponents&) = delete;
    ~ReadComponents() {
        for (int i = 0; i < mHandles.length(); ++i) delete static_cast<Entity*>(mHandles[i]);
    }

    bool append(std::unique_ptr<Entity>& handle) {
        if (mHandles.append(handle.get()) < 0) return false;
        handle.release();
        return true;
    }

    // The implementations of the handles, in order; false when the list of
    // them could not be had.
    bool implementations(KvGePointerArray& imps) const {
        imps.setLogicalLength(0);
        for (int i = 0; i < mHandles.length(); ++i)
            if (imps.append(static_cast<Entity*>(mHandles[i])->impEntity()) < 0) return false;
        return true;
    }

    // Each handle goes with its implementation: with the composite that
    // linked it, or at once when nothing did.
    void handOver() {
        for (int i = 0; i < mHandles.length(); ++i) {
            std::unique_ptr<Entity> handle(static_cast<Entity*>(mHandles[i]));
            KvGeNestedEntity::handOver(handle);
        }
        mHandles.setLogicalLength(0);
    }

private:
    KvGePointerArray mHandles{0, 8};
};

template <class Handle, class Entity>
Kvex::ErrorStatus readComposite(KvGeFiler* filer, Handle& composite, const KvGeLibVersion& version) {
    auto* imp = impOf<KvGeImpCompositeCurve3d>(composite);
    if (!imp) return Kvex::kOutOfMemory;
    std::int32_t count = 0;
    if (const Kvex::ErrorStatus s = KvGeFieldReader(filer, version)(count)) return s;
    if (count < 1) return Kvex::kInvalidData;
    // Grown as the components arrive, never sized from the count.
    ReadComponents<Entity> components;
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<Entity> component;
        if (const Kvex::ErrorStatus s = KvGeNestedEntity::read(filer, version, KvGeEntityRole::kCurve, component))
            return s;
        const auto* curve = impOf<const KvGeImpCurve3d>(*component);
        if (!curve || !isComponent(*curve)) return Kvex::kInvalidData;
        if (!components.append(component)) return Kvex::kOutOfMemory;
    }
    KvGePointerArray imps;
    if (!components.implementations(imps)) return Kvex::kOutOfMemory;
    // Not exploded: the list written is the composite's own already.
    imp->setCurveList(imps, false);
    bool whole = imp->numCurves() == imps.length();
    for (int i = 0; whole && i < imps.length(); ++i) whole = imp->curveAt(i) == imps[i];
    components.handOver();
    return whole ? Kvex::kOk : Kvex::kOutOfMemory;
}

template <class Curve, class Handle>
Kvex::ErrorStatus writeComposite(KvGeFiler* filer, const Handle& composite, const KvGeLibVersion& version) {
    const auto* imp = impOf<const KvGeImpCompositeCurve3d>(composite);
    if (!imp || imp->numCurves() < 1) return Kvex::kInvalidData;
    for (int i = 0; i < imp->numCurves(); ++i)
        if (!isComponent(*imp->curveAt(i))) return Kvex::kInvalidData;
    KvGePointerArray curves;
    composite.getCurveList(curves);
    const std::int32_t count = imp->numCurves();
    if (curves.length() != count) return Kvex::kOutOfMemory;
    for (int i = 0; i < count; ++i)
        if (!curves[i]) return Kvex::kOutOfMemory;
    if (const Kvex::ErrorStatus s = KvGeFieldWriter(filer, version)(count)) return s;
    for (int i = 0; i < count; ++i)
        if (const Kvex::ErrorStatus s = KvGeNestedEntity::write(filer, version, *static_cast<const Curve*>(curves[i])))
            return s;
    return Kvex::kOk;
}

// -------------------------------------------------------------- offsets

// Bit for bit: a transformation within rounding of the identity is still
// one to keep.
template <class Matrix>
bool sameEntries(const Matrix& a, const Matrix& b) {
    return std::memcmp(a.entry, b.entry, sizeof a.entry) == 0;
}

// The base, [the normal,] the distance, the transformation, the direction;
// applied in that order to the offset, whose setCurve starts it afresh.
template <class Handle, class Entity, class Matrix, class... Normal>
Kvex::ErrorStatus readOffset(KvGeFiler* filer, Handle& offset, const KvGeLibVersion& version, Normal&... normal) {
    const auto* imp = impOf<const KvGeImpOffsetCurve3d>(offset);
    if (!imp) return Kvex::kOutOfMemory;
    std::unique_ptr<Entity> base;
    if (const Kvex::ErrorStatus s = KvGeNestedEntity::read(filer, version, KvGeEntityRole::kCurve, base)) return s;
    double distance = 0.0;
    Matrix transform;
    bool forward = true;
    if (const Kvex::ErrorStatus s = KvGeFieldReader(filer, version)(normal..., distance, transform, forward))
        return s;
    if (!base->impEntity() || !Checks::allFinite(normal..., distance, transform)) return Kvex::kInvalidData;
    offset.setCurve(KvGeNestedEntity::asCurve(*base));
    (offset.setNormal(normal), ...);
    offset.setOffsetDistance(distance);
    if (!sameEntries(transform, Matrix::kIdentity)) offset.transformBy(transform);
    if (!forward) offset.reverseParameter();
    // The base's link and the kept transformation are the allocations.
    const bool whole = imp->curve() == base->impEntity() && sameEntries(offset.transformation(), transform);
    KvGeNestedEntity::handOver(base);
    return whole ? Kvex::kOk : Kvex::kOutOfMemory;
}

template <class Handle, class... Normal>
Kvex::ErrorStatus writeOffset(KvGeFiler* filer, const Handle& offset, const KvGeLibVersion& version,
                              const Normal&... normal) {
    const auto* imp = impOf<const KvGeImpOffsetCurve3d>(offset);
    if (!imp || !imp->curve()) return Kvex::kInvalidData;
    const auto* base = offset.curve();
    if (!base) return Kvex::kOutOfMemory;
    const double distance = offset.offsetDistance();
    const auto transform = offset.transformation();
    const bool forward = offset.paramDirection();
    if (!Checks::allFinite(normal..., distance, transform)) return Kvex::kInvalidData;
    if (const Kvex::ErrorStatus s = KvGeNestedEntity::write(filer, version, *base)) return s;
    return KvGeFieldWriter(filer, version)(normal..., distance, transform, forward);
}

}  // namespace

// ------------------------------------------------------ the kinds' overloads

// A kind's pair of overloads, each handing the call to its format.
#define KVGE_SPLINE_FIELDS(Kind, readFields, writeFields)                                              \
    Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, Kind& entity,                            \
                                            const KvGeLibVersion& version) {                           \
        return readFields(filer, entity, version);                                                     \
    }                                                                                                  \
    Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const Kind& entity,                     \
                                             const KvGeLibVersion& version) {                          \
        return writeFields(filer, entity, version);                                                    \
    }

KVGE_SPLINE_FIELDS(KvGeNurbCurve2d, readNurbs, writeNurbs)
KVGE_SPLINE_FIELDS(KvGeNurbCurve3d, readNurbs, writeNurbs)
KVGE_SPLINE_FIELDS(KvGeCubicSplineCurve2d, readCubicSpline<CubicSplineRecord2d>, writeCubicSpline<CubicSplineRecord2d>)
KVGE_SPLINE_FIELDS(KvGeCubicSplineCurve3d, readCubicSpline<CubicSplineRecord3d>, writeCubicSpline<CubicSplineRecord3d>)
KVGE_SPLINE_FIELDS(KvGeCompositeCurve2d, (readComposite<KvGeCompositeCurve2d, KvGeEntity2d>), writeComposite<KvGeCurve2d>)
KVGE_SPLINE_FIELDS(KvGeCompositeCurve3d, (readComposite<KvGeCompositeCurve3d, KvGeEntity3d>), writeComposite<KvGeCurve3d>)

#undef KVGE_SPLINE_FIELDS

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeOffsetCurve2d& entity,
                                        const KvGeLibVersion& version) {
    return readOffset<KvGeOffsetCurve2d, KvGeEntity2d, KvGeMatrix2d>(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeOffsetCurve2d& entity,
                                         const KvGeLibVersion& version) {
    return writeOffset(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeOffsetCurve3d& entity,
                                        const KvGeLibVersion& version) {
    KvGeVector3d normal;
    return readOffset<KvGeOffsetCurve3d, KvGeEntity3d, KvGeMatrix3d>(filer, entity, version, normal);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeOffsetCurve3d& entity,
                                         const KvGeLibVersion& version) {
    return writeOffset(filer, entity, version, entity.normal());
}
