#pragma once

// Surfaces with exact derivatives for the tests of the surface base and of
// points on surfaces: a torus and a bilinear patch. Each counts its fills,
// normals and evaluator caches, and is placed in space by a frame matrix that
// transformBy updates. Also a straight segment with exact closest points, for
// boundary searches.
#include <cmath>
#include <functional>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "kernel/entities/surface/KvGeImpSurface.h"
#include "kernel/entities/surface/KvGeSurfaceEvalRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/extension/KvGeExtensionEntries.h"

namespace kvtest {

class TestSurface : public KvGeImpSurface {
public:
    static constexpr int kShapeValues = 12;

    // The cache a record keeps: the shape and the frame, already transformed
    // by the record's transform.
    struct EvalData : KvGeEvaluatorDataSurface {
        double shape[kShapeValues] = {};
        KvGeMatrix3d frame;
    };

    // The local point and partials at (u, v): S, Su, Suu, Sv, Svv, Suv.
    struct Local {
        KvGePoint3d p;
        KvGeVector3d su, suu, sv, svv, suv;
    };

    ~TestSurface() override { --sLive; }

    int type(bool asPublic) const override { return asPublic ? publicType() : mKind; }

    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override {
        mFrame.preMultiplyBy(xform);
        flipNormalIfMirrored(xform);
        notifyTransformed(xform);
        return *this;
    }

    bool getBoundaryCurves(BoundaryCurves& curves) const override {
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            curves[i] = boundary[i] ? static_cast<KvGeImpCurve3d*>(boundary[i]->copy()) : nullptr;
            any = any || curves[i];
        }
        return any;
    }
    void getEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const override {
        u = mU;
        v = mV;
    }
    void getNaturalEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const override {
        u = mNaturalU;
        v = mNaturalV;
    }
    void setEnvelope(const KvGeImpInterval& u, const KvGeImpInterval& v) override {
        mU = u;
        mV = v;
        notifyIntervalChanged();
    }
    bool isClosedInU(const KvGeTol& tol) const override { return probeClosedInU(tol); }
    bool isClosedInV(const KvGeTol& tol) const override { return probeClosedInV(tol); }

    KvGePoint3d evalPoint(double u, double v) const override {
        if (probeLog) probeLog(u, v);
        return mFrame * evalLocal(mShape, u, v).p;
    }

    void fillEvalRecord(int order, SurfaceEvalRecord& record, bool firstPartials) const override {
        ++fills;
        lastOrder = order;
        EvalData* data = cache(record);
        if (!data) return;
        const KvGePoint2d& uv = record.parameter();
        const Local l = evalLocal(data->shape, uv.x, uv.y);
        // Only what was asked for, so that the tests can count the fills.
        record.setPoint(data->frame * l.p);
        if (order >= 1 || firstPartials) {
            record.setUDerivative(1, data->frame * l.su);
            record.setVDerivative(1, data->frame * l.sv);
        }
        if (order >= 2) {
            record.setUDerivative(2, data->frame * l.suu);
            record.setVDerivative(2, data->frame * l.svv);
            record.setMixedPartial(data->frame * l.suv);
        }
    }

    KvGeVector3d evalNormal(SurfaceEvalRecord& record) const override {
        ++normals;
        EvalData* data = cache(record);
        if (!data) return KvGeVector3d();
        const KvGePoint2d& uv = record.parameter();
        const Local l = evalLocal(data->shape, uv.x, uv.y);
        KvGeVector3d n = (data->frame * l.su).crossProduct(data->frame * l.sv).normal();
        if (isNormalReversed()) n.negate();
        record.setNormal(n);
        return n;
    }

    // Changes one shape value and tells the dependants.
    void setShapeValue(int i, double value) {
        mShape[i] = value;
        notifyModified();
    }
    double shapeValue(int i) const { return mShape[i]; }
    const KvGeMatrix3d& frame() const { return mFrame; }

    static int live() noexcept { return sLive; }

    // Prototypes copied out by getBoundaryCurves; owned by the test.
    const KvGeImpCurve3d* boundary[4] = {nullptr, nullptr, nullptr, nullptr};
    // Sees every evalPoint.
    std::function<void(double u, double v)> probeLog;
    mutable int fills = 0;
    mutable int normals = 0;
    mutable int cachesMade = 0;
    mutable int lastOrder = -1;

protected:
    TestSurface(int kind, const KvGeImpInterval& naturalU, const KvGeImpInterval& naturalV)
        : mKind(kind), mU(naturalU), mV(naturalV), mNaturalU(naturalU), mNaturalV(naturalV) {
        setEntityType(kind);
        ++sLive;
    }
    TestSurface(const TestSurface& other)
        : KvGeImpSurface(other), mKind(other.mKind), mU(other.mU), mV(other.mV),
          mNaturalU(other.mNaturalU), mNaturalV(other.mNaturalV), mFrame(other.mFrame) {
        for (int i = 0; i < kShapeValues; ++i) mShape[i] = other.mShape[i];
        for (int i = 0; i < 4; ++i) boundary[i] = other.boundary[i];
        ++sLive;
    }

    virtual Local evalLocal(const double* shape, double u, double v) const = 0;

    double mShape[kShapeValues] = {};

private:
    EvalData* cache(SurfaceEvalRecord& record) const {
        auto* data = static_cast<EvalData*>(record.evaluatorData());
        if (data) return data;
        data = new (EvalData::allocTag(), this) EvalData;
        if (!data) return nullptr;
        ++cachesMade;
        for (int i = 0; i < kShapeValues; ++i) data->shape[i] = mShape[i];
        data->frame = record.transform() ? *record.transform() * mFrame : mFrame;
        record.setEvaluatorData(data);
        return data;
    }

    int mKind;
    KvGeImpInterval mU, mV;
    KvGeImpInterval mNaturalU, mNaturalV;
    KvGeMatrix3d mFrame;
    static inline int sLive = 0;
};

// ((R + r cos v) cos u, (R + r cos v) sin u, r sin v), type 31, on
// [0, 2 pi] x [0, 2 pi]. Its closest point is exact, so paramOf and isOn work.
class TestTorus : public TestSurface {
public:
    TestTorus(double major, double minor)
        : TestSurface(KvGeEntityType::kTorus, KvGeImpInterval(0.0, 2.0 * M_PI),
                      KvGeImpInterval(0.0, 2.0 * M_PI)) {
        mShape[0] = major;
        mShape[1] = minor;
    }
    TestTorus(const TestTorus&) = default;

    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestTorus(*this);
    }
    KvGeImpObject* copy() const override { return new TestTorus(*this); }

    // The foot on the tube, found in the frame's local coordinates; the
    // parameters come out in [0, 2 pi), the natural envelope.
    void closestPointOnSurface(const KvGePoint3d& point, KvGeImpPointOnSurface& pointOnSurface,
                               const KvGeTol&) const override {
        const KvGePoint3d local = frame().inverse() * point;
        const double rho = std::sqrt(local.x * local.x + local.y * local.y);
        const double u = wrap(std::atan2(local.y, local.x));
        const double v = wrap(std::atan2(local.z, rho - mShape[0]));
        bindPointOnSurface(pointOnSurface, KvGePoint2d(u, v), evalPoint(u, v));
    }

    // The extension library's entry for surfaces.
    void* createExternalObject() override { return kvGeExtCreateSurfaceForPlanarEnt(*this); }

protected:
    static double wrap(double angle) { return angle < 0.0 ? angle + 2.0 * M_PI : angle; }

    Local evalLocal(const double* c, double u, double v) const override {
        const double big = c[0], small = c[1];
        const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
        const double ring = big + small * cv;
        Local l;
        l.p.set(ring * cu, ring * su, small * sv);
        l.su.set(-ring * su, ring * cu, 0.0);
        l.suu.set(-ring * cu, -ring * su, 0.0);
        l.sv.set(-small * sv * cu, -small * sv * su, small * cv);
        l.svv.set(-small * cv * cu, -small * cv * su, -small * sv);
        l.suv.set(small * sv * su, -small * sv * cu, 0.0);
        return l;
    }
};

// O + u A + v B + u v C, type 28, unbounded. It has no closest point of its own.
class TestBilinear : public TestSurface {
public:
    TestBilinear(const KvGePoint3d& origin, const KvGeVector3d& a, const KvGeVector3d& b,
                 const KvGeVector3d& c = KvGeVector3d())
        : TestSurface(KvGeEntityType::kSurface, KvGeImpInterval(), KvGeImpInterval()) {
        const double values[12] = {origin.x, origin.y, origin.z, a.x, a.y, a.z,
                                   b.x,      b.y,      b.z,      c.x, c.y, c.z};
        for (int i = 0; i < 12; ++i) mShape[i] = values[i];
    }
    TestBilinear(const TestBilinear&) = default;

    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestBilinear(*this);
    }
    KvGeImpObject* copy() const override { return new TestBilinear(*this); }

protected:
    Local evalLocal(const double* s, double u, double v) const override {
        const KvGeVector3d a(s[3], s[4], s[5]), b(s[6], s[7], s[8]), c(s[9], s[10], s[11]);
        Local l;
        l.p = KvGePoint3d(s[0], s[1], s[2]) + a * u + b * v + c * (u * v);
        l.su = a + c * v;
        l.sv = b + c * u;
        l.suv = c;
        return l;
    }
};

// The straight segment from p to q on [0, 1], with exact closest points to
// points and to other segments; it counts the latter.
class TestSegment : public TestBezier {
public:
    TestSegment(const KvGePoint3d& p, const KvGePoint3d& q)
        : TestBezier(p, p + (q - p) / 3.0, p + (q - p) * (2.0 / 3.0), q), mStart(p), mEnd(q) {}
    TestSegment(const TestSegment&) = default;

    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestSegment(*this);
    }
    KvGeImpObject* copy() const override { return new TestSegment(*this); }

    KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol&) const override {
        const KvGeVector3d d = mEnd - mStart;
        return at(clamp01((point - mStart).dotProduct(d) / d.dotProduct(d)));
    }

    // Against another segment: the clamped minimiser of |P(s) - Q(t)|.
    KvGePoint3d closestPointToCurve(const KvGeImpCurve3d& curve, KvGePoint3d& pointOnOther,
                                    const KvGeTol& tol) const override {
        ++curveQueries;
        const auto& other = static_cast<const TestSegment&>(curve);
        const KvGeVector3d d1 = mEnd - mStart, d2 = other.mEnd - other.mStart;
        const KvGeVector3d r = mStart - other.mStart;
        const double a = d1.dotProduct(d1), e = d2.dotProduct(d2), f = d2.dotProduct(r);
        const double c = d1.dotProduct(r), b = d1.dotProduct(d2), denom = a * e - b * b;
        double s = denom > 0.0 ? clamp01((b * f - c * e) / denom) : 0.0;
        double t = (b * s + f) / e;
        if (t < 0.0 || t > 1.0) {
            t = clamp01(t);
            s = clamp01((t * b - c) / a);
        }
        pointOnOther = other.closestPointTo(at(s), tol);
        return at(s);
    }

    mutable int curveQueries = 0;

private:
    static double clamp01(double x) { return x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x; }
    KvGePoint3d at(double s) const { return mStart + (mEnd - mStart) * s; }

    KvGePoint3d mStart, mEnd;
};

}  // namespace kvtest
