#pragma once

// Curves with exact derivatives for the tests of the curve base and of points
// on curves: a helix and a cubic Bezier. Each counts its evaluations and the
// evaluator caches it makes, and is placed in space by a frame matrix that
// transformBy updates.
#include <cmath>

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"

namespace kvtest {

class TestCurve : public KvGeImpCurve3d {
public:
    static constexpr int kCoefficients = 12;

    // The cache a record keeps: the shape and the frame, already transformed
    // by the record's transform.
    struct EvalData : KvGeEvaluatorDataCurve {
        double coefficients[kCoefficients] = {};
        KvGeMatrix3d frame;
    };

    ~TestCurve() override { --sLive; }

    void getInterval(KvGeImpInterval& interval, bool, bool) const override {
        interval = mInterval;
    }
    void resetInterval() override { setInterval(naturalInterval(), true); }
    void setInterval(const KvGeImpInterval& interval, bool notify) override {
        mInterval = interval;
        if (notify) notifyIntervalChanged();
    }
    void reverseParam() override {}  // not needed here
    bool isPeriodic(double& period) const override {
        period = mPeriod;
        return mPeriod > 0.0;
    }
    bool isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol&) const override {
        entity = nullptr;
        return false;
    }
    bool isDegenerateKind(int&, const KvGeTol&) const override { return false; }
    void split(double, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override {
        first = second = nullptr;
    }

    int type(bool asPublic) const override {
        return asPublic ? publicType() : KvGeEntityType::kCurve3d;
    }
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override {
        const auto* that = dynamic_cast<const TestCurve*>(&other);
        if (!that || that->shape() != shape() || !mFrame.isEqualTo(that->mFrame, tol) ||
            mInterval != that->mInterval)
            return false;
        for (int i = 0; i < kCoefficients; ++i)
            if (std::fabs(mCoefficients[i] - that->mCoefficients[i]) > tol.pointTolerance())
                return false;
        return true;
    }
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override {
        mFrame.preMultiplyBy(xform);
        notifyTransformed(xform);
        return *this;
    }

    void fillEvalRecord(int order, CurveEvalRecord& record, bool) const override {
        ++fills;
        lastParameter = record.parameter();
        auto* data = static_cast<EvalData*>(record.evaluatorData());
        if (!data) {
            data = new (EvalData::allocTag(), this) EvalData;
            if (!data) return;
            ++cachesMade;
            for (int i = 0; i < kCoefficients; ++i) data->coefficients[i] = mCoefficients[i];
            data->frame = record.transform() ? *record.transform() * mFrame : mFrame;
            record.setEvaluatorData(data);
        }
        KvGePoint3d p;
        KvGeVector3d d[4];
        evalLocal(data->coefficients, record.parameter(), p, d);
        // Only what was asked for, so that the tests can count the fills.
        record.setPoint(data->frame * p);
        for (int n = 1; n <= order && n <= 3; ++n) record.setDerivative(n, data->frame * d[n]);
    }

    // Changes one shape value and tells the dependants.
    void setCoefficient(int i, double value) {
        mCoefficients[i] = value;
        notifyModified();
    }
    const KvGeMatrix3d& frame() const { return mFrame; }

    static int live() noexcept { return sLive; }

    mutable int fills = 0;
    mutable int cachesMade = 0;
    mutable double lastParameter = 0.0;

protected:
    enum class Shape { Helix, Bezier, Limacon };

    TestCurve(const KvGeImpInterval& interval, double period) noexcept
        : mInterval(interval), mPeriod(period) {
        setEntityType(KvGeEntityType::kCurve3d);
        ++sLive;
    }
    TestCurve(const TestCurve& other) noexcept
        : KvGeImpCurve3d(other), mInterval(other.mInterval), mPeriod(other.mPeriod),
          mFrame(other.mFrame) {
        for (int i = 0; i < kCoefficients; ++i) mCoefficients[i] = other.mCoefficients[i];
        ++sLive;
    }

    virtual Shape shape() const = 0;
    virtual KvGeImpInterval naturalInterval() const = 0;
    virtual void evalLocal(const double* c, double t, KvGePoint3d& p, KvGeVector3d (&d)[4]) const = 0;

    double mCoefficients[kCoefficients] = {};
    KvGeImpInterval mInterval;
    double mPeriod;
    KvGeMatrix3d mFrame;

private:
    static inline int sLive = 0;
};

// (r cos t, r sin t, c t); periodic with period 2 pi when c is 0 (a circle).
class TestHelix : public TestCurve {
public:
    TestHelix(double radius, double pitch, const KvGeImpInterval& interval)
        : TestCurve(interval, pitch == 0.0 ? 2.0 * M_PI : 0.0) {
        mCoefficients[0] = radius;
        mCoefficients[1] = pitch;
    }
    TestHelix(const TestHelix&) = default;

    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestHelix(*this);
    }
    KvGeImpObject* copy() const override { return new TestHelix(*this); }

    double radius() const { return mCoefficients[0]; }
    double pitch() const { return mCoefficients[1]; }

protected:
    Shape shape() const override { return Shape::Helix; }
    KvGeImpInterval naturalInterval() const override { return KvGeImpInterval(0.0, 2.0 * M_PI); }
    void evalLocal(const double* c, double t, KvGePoint3d& p, KvGeVector3d (&d)[4]) const override {
        const double r = c[0], h = c[1], ct = std::cos(t), st = std::sin(t);
        p.set(r * ct, r * st, h * t);
        d[1].set(-r * st, r * ct, h);
        d[2].set(-r * ct, -r * st, 0.0);
        d[3].set(r * st, -r * ct, 0.0);
    }
};

// Cubic Bezier over its four control points, on [0, 1].
class TestBezier : public TestCurve {
public:
    TestBezier(const KvGePoint3d& p0, const KvGePoint3d& p1, const KvGePoint3d& p2,
               const KvGePoint3d& p3)
        : TestCurve(KvGeImpInterval(0.0, 1.0), 0.0) {
        const KvGePoint3d* points[4] = {&p0, &p1, &p2, &p3};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) mCoefficients[3 * i + k] = (*points[i])[k];
    }
    TestBezier(const TestBezier&) = default;

    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestBezier(*this);
    }
    KvGeImpObject* copy() const override { return new TestBezier(*this); }

protected:
    Shape shape() const override { return Shape::Bezier; }
    KvGeImpInterval naturalInterval() const override { return KvGeImpInterval(0.0, 1.0); }
    void evalLocal(const double* c, double t, KvGePoint3d& p, KvGeVector3d (&d)[4]) const override {
        const double s = 1.0 - t;
        double out[4][3];
        for (int k = 0; k < 3; ++k) {
            const double p0 = c[k], p1 = c[3 + k], p2 = c[6 + k], p3 = c[9 + k];
            out[0][k] = s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
            out[1][k] = 3 * (s * s * (p1 - p0) + 2 * s * t * (p2 - p1) + t * t * (p3 - p2));
            out[2][k] = 6 * (s * (p2 - 2 * p1 + p0) + t * (p3 - 2 * p2 + p1));
            out[3][k] = 6 * (p3 - 3 * p2 + 3 * p1 - p0);
        }
        p.set(out[0][0], out[0][1], out[0][2]);
        for (int n = 1; n <= 3; ++n) d[n].set(out[n][0], out[n][1], out[n][2]);
    }
};

// A helix of radius 1 and pitch 0.5 whose point is not a number at t = 0,
// or nowhere a number at all.
class UndefinedHelix : public TestHelix {
public:
    UndefinedHelix(bool everywhere, const KvGeImpInterval& interval)
        : TestHelix(1.0, 0.5, interval), mEverywhere(everywhere) {}

protected:
    void evalLocal(const double* c, double t, KvGePoint3d& p, KvGeVector3d (&d)[4]) const override {
        TestHelix::evalLocal(c, t, p, d);
        if (mEverywhere || t == 0.0) p.x = std::nan("");
    }

private:
    bool mEverywhere;
};

// The limacon ((b + a cos t) cos t, (b + a cos t) sin t, 0), periodic with
// period 2 pi: with a > b it loops inside itself once, crossing itself at
// the origin where cos t = -b / a; with b >= 2a it is convex.
class TestLimacon : public TestCurve {
public:
    TestLimacon(double a, double b, const KvGeImpInterval& interval)
        : TestCurve(interval, 2.0 * M_PI) {
        mCoefficients[0] = a;
        mCoefficients[1] = b;
    }
    TestLimacon(const TestLimacon&) = default;

    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestLimacon(*this);
    }
    KvGeImpObject* copy() const override { return new TestLimacon(*this); }

protected:
    Shape shape() const override { return Shape::Limacon; }
    KvGeImpInterval naturalInterval() const override { return KvGeImpInterval(0.0, 2.0 * M_PI); }
    void evalLocal(const double* c, double t, KvGePoint3d& p, KvGeVector3d (&d)[4]) const override {
        const double a = c[0], b = c[1], ct = std::cos(t), st = std::sin(t);
        // r and its derivatives, then the product rule on (r cos t, r sin t).
        const double r = b + a * ct, r1 = -a * st, r2 = -a * ct, r3 = a * st;
        p.set(r * ct, r * st, 0.0);
        d[1].set(r1 * ct - r * st, r1 * st + r * ct, 0.0);
        d[2].set(r2 * ct - 2 * r1 * st - r * ct, r2 * st + 2 * r1 * ct - r * st, 0.0);
        d[3].set(r3 * ct - 3 * r2 * st - 3 * r1 * ct + r * st,
                 r3 * st + 3 * r2 * ct - 3 * r1 * st - r * ct, 0.0);
    }
};

}  // namespace kvtest
