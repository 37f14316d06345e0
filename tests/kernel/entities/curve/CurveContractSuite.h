#pragma once

// The checks of the curve contract (see CurveContract.h). Exactly one source
// file of each test executable includes this header: it defines the tests,
// which every instantiation of the suite in that executable runs over its rows.
//
// Tolerances scale with the curve: its size for points, its parameter span
// for parameters. Evaluation goes through sin, cos and sqrt, so nothing here
// compares bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/kernel/entities/curve/CurveContract.h"
#include "tests/support/KvGeTestHooks.h"
#include "kernel/entities/core/KvGeHandleOwnership.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace kvtest::contract {

// n + 1 even parameters over [lo, hi] and the row's breaks among them, in order.
inline std::vector<double> denseParams(const CurveContractRow& row, double lo, double hi, int n) {
    std::vector<double> params;
    for (int i = 0; i <= n; ++i) params.push_back(lo + (hi - lo) * i / n);
    for (double b : row.breaks)
        if (b > lo && b < hi) params.push_back(b);
    std::sort(params.begin(), params.end());
    return params;
}

// Parameters well inside the window and at least `margin` away from every
// break, where the derivatives are those of one smooth piece.
inline std::vector<double> smoothParams(const CurveContractRow& row, const ContractWindow& w,
                                        double margin) {
    std::vector<double> params;
    for (double f : {0.031, 0.137, 0.262, 0.389, 0.451, 0.577, 0.693, 0.818, 0.944}) {
        const double t = w.at(f);
        bool nearBreak = false;
        for (double b : row.breaks) nearBreak = nearBreak || std::fabs(t - b) < margin;
        if (!nearBreak) params.push_back(t);
    }
    return params;
}

inline KvGeVector3d tangentAt(const ContractCurve& curve, double t) {
    KvGeVector3dArray d;
    curve.evaluate(t, 1, d);
    return d.length() > 0 ? d[0] : KvGeVector3d();
}

// A spatial motion and a planar one: a similarity without fixed point, and a
// reflection that turns the sense of every curve.
inline std::vector<ContractMotion> motions() {
    const KvGeVector3d n = KvGeVector3d(1, -1, 2).normal();
    const KvGePoint3d o(1, 0, 2);
    // x - 2 ((x - o) . n) n
    KvGeMatrix3d reflection;
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            reflection.entry[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
        reflection.entry[i][3] = 2.0 * o.toVector().dotProduct(n) * n[i];
    }
    const KvGeVector2d m = KvGeVector2d(1, 2).normal();
    const KvGePoint2d q(0.5, 1);
    KvGeMatrix2d flip;
    flip.entry[0][0] = 1.0 - 2.0 * m.y * m.y;
    flip.entry[0][1] = 2.0 * m.x * m.y;
    flip.entry[1][0] = 2.0 * m.x * m.y;
    flip.entry[1][1] = 1.0 - 2.0 * m.x * m.x;
    // The line through q along m stays: x - 2 ((x - q) . m_perp) m_perp.
    const KvGeVector2d moved = flip * KvGeVector2d(q.x, q.y);
    flip.entry[0][2] = q.x - moved.x;
    flip.entry[1][2] = q.y - moved.y;
    return {
        {"similarity",
         KvGeMatrix3d::translation(KvGeVector3d(1, -2, 3)) *
             KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, 2, 2), KvGePoint3d(0.5, 0, 0)) *
             KvGeMatrix3d::scaling(1.5, KvGePoint3d(0.2, -0.4, 1)),
         KvGeMatrix2d::translation(KvGeVector2d(1, -2)) *
             KvGeMatrix2d::rotation(0.7, KvGePoint2d(0.5, 0)) *
             KvGeMatrix2d::scaling(1.5, KvGePoint2d(0.2, -0.4))},
        {"reflection", KvGeMatrix3d::translation(KvGeVector3d(-0.5, 0.25, 1)) * reflection,
         KvGeMatrix2d::translation(KvGeVector2d(-0.5, 0.25)) * flip},
    };
}

// Within tol of each other; both are printed when they are not.
inline testing::AssertionResult within(const KvGeVector3d& a, const KvGeVector3d& b, double tol) {
    if ((a - b).length() <= tol) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", "
           << b.z << "), apart by " << (a - b).length() << " > " << tol;
}
inline testing::AssertionResult within(const KvGePoint3d& a, const KvGePoint3d& b, double tol) {
    return within(a.toVector(), b.toVector(), tol);
}

inline bool contains(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace kvtest::contract

namespace kvtest {

// ------------------------------------------------------------- evaluation

TEST_P(CurveContract, DerivativesMatchFiniteDifferences) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::Evaluation);
    using namespace contract;
    const double h = 1e-5 * w.span();
    // Orders 0 to 3 at t, each a vector from the origin.
    auto values = [&](double t, KvGeVector3d(&v)[4]) {
        KvGeVector3dArray d;
        v[0] = curve->evaluate(t, 3, d).toVector();
        for (int k = 1; k <= 3; ++k) v[k] = k <= d.length() ? d[k - 1] : KvGeVector3d();
        return d.length();
    };
    for (double t : smoothParams(row(), w, 4.0 * h)) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        KvGeVector3d v[4], below[4], above[4];
        ASSERT_EQ(values(t, v), 3) << "orders 1 to 3 are written";
        values(t - h, below);
        values(t + h, above);
        EXPECT_TRUE(within(curve->pointAt(t).toVector(), v[0], 1e-12 * size));
        KvGeVector3dArray none;
        none.append(KvGeVector3d(9, 9, 9));
        EXPECT_TRUE(within(curve->evaluate(t, 0, none).toVector(), v[0], 1e-12 * size));
        EXPECT_EQ(none.length(), 0);
        for (int k = 1; k <= 3; ++k) {
            const KvGeVector3d numeric = (above[k - 1] - below[k - 1]) / (2.0 * h);
            // Truncation h^2 |v[k + 2]| / 6 and rounding eps |v[k - 1]| / h stay far below.
            const double tol = 1e-7 * (1.0 + v[k].length() + v[k - 1].length() / w.span());
            EXPECT_TRUE(within(v[k], numeric, tol)) << "order " << k;
        }
    }
}

TEST_P(CurveContract, ParameterOfAPointIsItsParameter) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::ParameterOf);
    using namespace contract;
    // The two ends of a closed curve are one point: either parameter will do.
    const bool closed = curve->isClosed();
    const int n = 40;
    for (int i = 0; i <= n; ++i) {
        const double t = w.at(double(i) / n);
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const KvGePoint3d p = curve->pointAt(t);
        const double u = curve->paramOf(p);
        if (row().repeatsPoints || (closed && (i == 0 || i == n))) {
            EXPECT_TRUE(within(curve->pointAt(u), p, 1e-9 * size)) << "u = " << u;
        } else {
            EXPECT_NEAR(u, t, 1e-9 * std::fmax(1.0, w.span()));
        }
        double s = NAN;
        EXPECT_TRUE(curve->isOn(p, s, kvGeGlobalTol));
        EXPECT_TRUE(within(curve->pointAt(s), p, 1e-9 * size)) << "s = " << s;
    }
}

// ------------------------------------------------------------------ split

TEST_P(CurveContract, SplitPiecesMeetCoverTheCurveAndRunItsWay) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::Split);
    using namespace contract;
    const double tol = 1e-9 * size;
    const int headType = row().headType ? row().headType : row().kinds.front();
    const int tailType = row().tailType ? row().tailType : row().kinds.front();
    KvGePoint3d start, end;
    const bool hasStart = curve->hasStartPoint(start);
    const bool hasEnd = curve->hasEndPoint(end);

    for (double fraction : {0.37, 0.81}) {
        const double t = w.at(fraction);
        SCOPED_TRACE(testing::Message() << "split at " << t);
        const ContractPieces pieces = curve->split(t);
        ASSERT_NE(pieces.head, nullptr);
        ASSERT_NE(pieces.tail, nullptr);
        // New owning handles of the curve's dimension and the kinds the pieces are.
        EXPECT_EQ(pieces.headOwnership, KvGeHandleOwnership::kOwnsImp);
        EXPECT_EQ(pieces.tailOwnership, KvGeHandleOwnership::kOwnsImp);
        EXPECT_EQ(pieces.head->type(), headType);
        EXPECT_EQ(pieces.tail->type(), tailType);
        const int sign = curve->dimension() == 2 ? -1 : 1;
        EXPECT_EQ(pieces.head->imp()->entityType(), sign * headType);
        EXPECT_EQ(pieces.tail->imp()->entityType(), sign * tailType);

        // They meet at the point at t ...
        const KvGePoint3d p = curve->pointAt(t);
        KvGePoint3d headEnd, tailStart;
        ASSERT_TRUE(pieces.head->hasEndPoint(headEnd));
        ASSERT_TRUE(pieces.tail->hasStartPoint(tailStart));
        EXPECT_TRUE(within(headEnd, p, tol));
        EXPECT_TRUE(within(tailStart, p, tol));
        // ... and reach as far as the curve does, bounded where it is.
        KvGePoint3d headStart, tailEnd;
        ASSERT_EQ(pieces.head->hasStartPoint(headStart), hasStart);
        ASSERT_EQ(pieces.tail->hasEndPoint(tailEnd), hasEnd);
        if (hasStart) {
            EXPECT_TRUE(within(headStart, start, tol));
        }
        if (hasEnd) {
            EXPECT_TRUE(within(tailEnd, end, tol));
        }

        // Every point of the curve is on a piece ... (isOn, not the closest
        // point, which has a check of its own)
        const KvGeTol onTol(tol, 1e-12);
        double unused = 0.0;
        for (double s : denseParams(row(), w.lo, w.hi, 200)) {
            const KvGePoint3d q = curve->pointAt(s);
            EXPECT_TRUE(pieces.head->isOn(q, unused, onTol) || pieces.tail->isOn(q, unused, onTol))
                << "s = " << s;
        }
        // ... and every point of a piece on the curve, the piece running
        // the curve's way there.
        for (const ContractCurve* piece : {pieces.head.get(), pieces.tail.get()}) {
            const bool isHead = piece == pieces.head.get();
            SCOPED_TRACE(isHead ? "head" : "tail");
            KvGeInterval own;
            piece->getInterval(own);
            // An unbounded side stands in up to the curve's window.
            const double lo =
                own.isBoundedBelow() ? own.lowerBound() : piece->paramOf(curve->pointAt(w.lo));
            const double hi =
                own.isBoundedAbove() ? own.upperBound() : piece->paramOf(curve->pointAt(w.hi));
            for (int i = 0; i <= 50; ++i) {
                const double s = lo + (hi - lo) * (i + 0.5) / 51.0;
                const KvGePoint3d q = piece->pointAt(s);
                EXPECT_TRUE(curve->isOn(q, unused, onTol)) << "s = " << s;
                const double u = curve->paramOf(q);
                bool nearBreak = false;
                for (double b : row().breaks)
                    nearBreak = nearBreak || std::fabs(u - b) < 1e-6 * w.span();
                const KvGeVector3d mine = tangentAt(*piece, s), whole = tangentAt(*curve, u);
                if (nearBreak || mine.isZeroLength() || whole.isZeroLength()) continue;
                EXPECT_NEAR(mine.normal().dotProduct(whole.normal()), 1.0, 1e-9) << "s = " << s;
            }
            if (row().splitKeepsParameters) {
                const double from = isHead ? w.lo : t, to = isHead ? t : w.hi;
                EXPECT_EQ(own.isBoundedBelow(), isHead ? w.below : true);
                EXPECT_EQ(own.isBoundedAbove(), isHead ? true : w.above);
                if (own.isBoundedBelow()) {
                    EXPECT_NEAR(own.lowerBound(), from, 1e-12 * std::fmax(1.0, std::fabs(from)));
                }
                if (own.isBoundedAbove()) {
                    EXPECT_NEAR(own.upperBound(), to, 1e-12 * std::fmax(1.0, std::fabs(to)));
                }
                for (int i = 0; i <= 20; ++i) {
                    const double s = from + (to - from) * i / 20.0;
                    EXPECT_TRUE(within(piece->pointAt(s), curve->pointAt(s), tol)) << "s = " << s;
                }
            }
        }
    }

    // No empty piece: nothing at a bounded end, just either side of it, or
    // beyond it where the curve does not come back.
    std::vector<double> ends;
    if (w.below) ends.push_back(w.lo);
    if (w.above) ends.push_back(w.hi);
    for (double e : ends) {
        const double outward = e == w.lo && w.below ? -1.0 : 1.0;
        const double tiny = 1e-14 * std::fmax(1.0, std::fabs(e));
        std::vector<double> probes = {e, e - tiny, e + tiny};
        const double beyond = e + outward * 0.1 * w.span();
        double unused = 0.0;
        if (!curve->isOn(curve->pointAt(beyond), unused, kvGeGlobalTol)) probes.push_back(beyond);
        for (double t : probes) {
            const ContractPieces pieces = curve->split(t);
            EXPECT_EQ(pieces.head, nullptr) << "split at " << t;
            EXPECT_EQ(pieces.tail, nullptr) << "split at " << t;
        }
    }
}

// ---------------------------------------------------------------- reverse

TEST_P(CurveContract, ReversedRunsBackwardsAndTwiceIsTheIdentity) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::Reverse);
    using namespace contract;
    const double tol = 1e-9 * size;
    const std::unique_ptr<ContractCurve> reversed = curve->clone();
    reversed->reverse();
    EXPECT_EQ(reversed->type(), curve->type());

    // The ends change places ...
    KvGeInterval before, after;
    curve->getInterval(before);
    reversed->getInterval(after);
    EXPECT_EQ(after.isBoundedBelow(), before.isBoundedAbove());
    EXPECT_EQ(after.isBoundedAbove(), before.isBoundedBelow());
    KvGePoint3d start, end, reversedStart, reversedEnd;
    if (curve->hasEndPoint(end)) {
        ASSERT_TRUE(reversed->hasStartPoint(reversedStart));
        EXPECT_TRUE(within(reversedStart, end, tol));
    }
    if (curve->hasStartPoint(start)) {
        ASSERT_TRUE(reversed->hasEndPoint(reversedEnd));
        EXPECT_TRUE(within(reversedEnd, start, tol));
    }
    // ... and every point is passed the other way.
    for (double t : smoothParams(row(), w, 1e-6 * w.span())) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const KvGePoint3d q = curve->pointAt(t);
        const double s = reversed->paramOf(q);
        EXPECT_TRUE(within(reversed->pointAt(s), q, tol)) << "s = " << s;
        const KvGeVector3d forward = tangentAt(*curve, t), backward = tangentAt(*reversed, s);
        if (forward.isZeroLength() || backward.isZeroLength()) continue;
        EXPECT_NEAR(forward.normal().dotProduct(backward.normal()), -1.0, 1e-9);
    }

    reversed->reverse();
    KvGeInterval twice;
    reversed->getInterval(twice);
    EXPECT_TRUE(twice == before);
    EXPECT_EQ(twice.isBoundedBelow(), before.isBoundedBelow());
    EXPECT_EQ(twice.isBoundedAbove(), before.isBoundedAbove());
    EXPECT_TRUE(reversed->isEqualTo(*curve, kvGeGlobalTol));
    EXPECT_EQ(reversed->imp()->entityType(), curve->imp()->entityType());
    for (double t : denseParams(row(), w.lo, w.hi, 20))
        EXPECT_TRUE(within(reversed->pointAt(t), curve->pointAt(t), tol)) << "t = " << t;
    // At a break either side's tangent may answer.
    for (double t : smoothParams(row(), w, 1e-6 * w.span()))
        EXPECT_TRUE(within(tangentAt(*reversed, t), tangentAt(*curve, t),
                           1e-9 * (1.0 + tangentAt(*curve, t).length())))
            << "t = " << t;
}

// -------------------------------------------------------------- transform

TEST_P(CurveContract, TransformCommutesWithEvaluation) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::Transform);
    using namespace contract;
    KvGeInterval range;
    curve->getInterval(range);
    for (const ContractMotion& motion : motions()) {
        SCOPED_TRACE(motion.name);
        const std::unique_ptr<ContractCurve> moved = curve->clone();
        const KvGeMatrix3d m = moved->transformBy(motion);
        // The linear part scales by 1.5 at most.
        const double tol = 1e-9 * 1.5 * (size + KvGePoint3d().distanceTo(m * KvGePoint3d()));
        EXPECT_EQ(moved->type(), curve->type());
        KvGeInterval movedRange;
        moved->getInterval(movedRange);
        EXPECT_TRUE(movedRange == range);
        for (double t : smoothParams(row(), w, 1e-6 * w.span())) {
            SCOPED_TRACE(testing::Message() << "t = " << t);
            KvGeVector3dArray d, movedD;
            const KvGePoint3d p = curve->evaluate(t, 2, d);
            EXPECT_TRUE(within(moved->evaluate(t, 2, movedD), m * p, tol));
            ASSERT_EQ(movedD.length(), d.length());
            for (int k = 0; k < d.length(); ++k) {
                KvGeVector3d image = d[k];
                image.transformBy(m);
                EXPECT_TRUE(within(movedD[k], image, 1e-9 * (1.0 + image.length())))
                    << "order " << k + 1;
            }
        }
        // There and back is the curve again.
        const ContractMotion inverse{motion.name, motion.space.inverse(), motion.plane.inverse()};
        moved->transformBy(inverse);
        EXPECT_TRUE(moved->isEqualTo(*curve, KvGeTol(1e-9, 1e-9)));
        for (double t : denseParams(row(), w.lo, w.hi, 10))
            EXPECT_TRUE(within(moved->pointAt(t), curve->pointAt(t), 1e-9 * size)) << "t = " << t;
    }
}

// ---------------------------------------------------------- closest point

TEST_P(CurveContract, ClosestPointIsNoFartherThanAnyDenseSample) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::ClosestPoint);
    using namespace contract;
    const double tol = 1e-9 * size;
    std::vector<KvGePoint3d> samples;
    for (double t : denseParams(row(), w.lo, w.hi, 4000)) samples.push_back(curve->pointAt(t));

    // About the curve, beyond it and close to it; in z = 0 for a 2-D curve.
    const KvGeVector3d directions[] = {
        KvGeVector3d(1, 0.2, 0.1).normal(),   KvGeVector3d(-0.3, 1, 0.4).normal(),
        KvGeVector3d(0.2, -0.5, 1).normal(),  KvGeVector3d(-1, -0.6, 0.3).normal(),
        KvGeVector3d(0.4, -1, -0.7).normal(), KvGeVector3d(-0.1, 0.3, -1).normal()};
    std::vector<KvGePoint3d> queries = {centre};
    for (const KvGeVector3d& u : directions)
        for (double reach : {0.3, 1.1, 2.5}) queries.push_back(centre + reach * size * u);
    for (int i = 0; i < 12; ++i)
        queries.push_back(curve->pointAt(w.at((i + 0.5) / 12.0)) + 0.05 * size * directions[i % 6]);
    if (curve->dimension() == 2)
        for (KvGePoint3d& q : queries) q.z = 0.0;

    for (const KvGePoint3d& q : queries) {
        SCOPED_TRACE(testing::Message() << "query (" << q.x << ", " << q.y << ", " << q.z << ")");
        const KvGePoint3d x = curve->closestPointTo(q);
        const double found = x.distanceTo(q);
        double nearest = INFINITY;
        for (const KvGePoint3d& s : samples) nearest = std::fmin(nearest, s.distanceTo(q));
        EXPECT_LE(found, nearest + tol);
        EXPECT_NEAR(curve->distanceTo(q), found, tol);
        double s = NAN;
        EXPECT_TRUE(curve->isOn(x, s, KvGeTol(tol, 1e-12)))
            << "closest point (" << x.x << ", " << x.y << ", " << x.z << ")";
    }
}

// ----------------------------------------------------------------- length

TEST_P(CurveContract, LengthMatchesAFinePolyline) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::Length);
    using namespace contract;
    // Vertices at the breaks too, so that no chord cuts a corner.
    const std::vector<double> params = denseParams(row(), w.lo, w.hi, 20000);
    double polyline = 0.0;
    for (std::size_t i = 0; i + 1 < params.size(); ++i)
        polyline += curve->pointAt(params[i]).distanceTo(curve->pointAt(params[i + 1]));
    const double length = curve->length(w.lo, w.hi);
    // Chords fall short by about (chord length)^2 times the curvature squared
    // over 24; they are never longer.
    EXPECT_NEAR(length, polyline, 1e-7 * polyline);
    EXPECT_GE(length, polyline * (1.0 - 1e-12));
    const double m = w.at(0.43);
    EXPECT_NEAR(curve->length(w.lo, m) + curve->length(m, w.hi), length, 1e-9 * length);
}

// ------------------------------------------------------------ bound block

namespace contract {

// The curve's block over its whole interval and over a part of it each
// hold the dense samples of what they bound.
inline void expectBlocksHoldSamples(const ContractCurve& curve, const CurveContractRow& row,
                                    bool oriented) {
    const ContractWindow w = contractWindowOf(curve, row);
    const auto whole = curve.boundBlock(nullptr, oriented);
    for (double t : denseParams(row, w.lo, w.hi, 2000))
        EXPECT_TRUE(whole(curve.pointAt(t))) << "whole interval, t = " << t;
    const KvGeInterval part(w.at(0.2), w.at(0.7));
    const auto ranged = curve.boundBlock(&part, oriented);
    for (double t : denseParams(row, part.lowerBound(), part.upperBound(), 1000))
        EXPECT_TRUE(ranged(curve.pointAt(t))) << "part of the interval, t = " << t;
}

}  // namespace contract

TEST_P(CurveContract, BoundBlocksHoldDenseSamples) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::BoundBlock);
    contract::expectBlocksHoldSamples(*curve, row(), false);
}

TEST_P(CurveContract, OrientedBoundBlocksHoldDenseSamples) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::OrientedBoundBlock);
    contract::expectBlocksHoldSamples(*curve, row(), true);
}

// ------------------------------------------------------------------ kinds

TEST_P(CurveContract, KindsFollowTheTypeChainAndNoOther) {
    KVTEST_CONTRACT_EXCUSE(ContractCheck::Kinds);
    using namespace contract;
    const std::vector<int>& kinds = row().kinds;
    const std::vector<int>& impKinds = row().impKinds;
    const std::unique_ptr<ContractCurve> copy = curve->clone();
    for (const ContractCurve* c : {curve.get(), copy.get()}) {
        SCOPED_TRACE(c == curve.get() ? "made" : "copied");
        EXPECT_EQ(c->type(), kinds.front());
        EXPECT_EQ(c->imp()->type(true), kinds.front());
        EXPECT_EQ(c->imp()->type(false), impKinds.front());
        EXPECT_EQ(c->imp()->entityType(), c->dimension() == 2 ? -kinds.front() : kinds.front());
        // Every code there is and more, so that no kind is missed.
        for (int code = -2; code < 100; ++code) {
            EXPECT_EQ(c->isKindOf(code), contains(kinds, code)) << "public code " << code;
            EXPECT_EQ(c->imp()->isKindOf(code, false), contains(impKinds, code))
                << "implementation code " << code;
        }
    }
}

// -------------------------------------------------------- empty handles

// A handle whose implementation could not be allocated answers every curve
// query with its neutral value and changes nothing.
TEST_P(CurveContract, AHandleWithoutImplementationAnswersNeutralValues) {
    std::unique_ptr<ContractCurve> empty;
    {
        FailAllocations failing;
        empty = row().make();
    }
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->imp(), nullptr);
    EXPECT_EQ(empty->type(), -1);
    for (int code = -2; code < 100; ++code) EXPECT_FALSE(empty->isKindOf(code)) << code;
    const KvGePoint3d origin, p(1, 2, 0);
    EXPECT_EQ(empty->pointAt(0.5), origin);
    KvGeVector3dArray d;
    EXPECT_EQ(empty->evaluate(0.5, 2, d), origin);
    EXPECT_EQ(empty->paramOf(p), 0.0);
    EXPECT_EQ(empty->length(0.0, 1.0), 0.0);
    EXPECT_EQ(empty->distanceTo(p), 0.0);
    EXPECT_EQ(empty->closestPointTo(p), origin);
    double t = 7.0;
    EXPECT_FALSE(empty->isOn(origin, t, kvGeGlobalTol));
    EXPECT_EQ(t, 7.0);
    EXPECT_FALSE(empty->isClosed());
    KvGePoint3d end = p;
    EXPECT_FALSE(empty->hasStartPoint(end));
    EXPECT_FALSE(empty->hasEndPoint(end));
    EXPECT_EQ(end, p);
    KvGeInterval range(2.0, 3.0);
    empty->getInterval(range);
    EXPECT_EQ(range.lowerBound(), 2.0);
    EXPECT_EQ(range.upperBound(), 3.0);
    const ContractPieces pieces = empty->split(0.5);
    EXPECT_EQ(pieces.head, nullptr);
    EXPECT_EQ(pieces.tail, nullptr);
    empty->reverse();
    empty->transformBy(contract::motions().front());
    EXPECT_EQ(empty->imp(), nullptr);
    const std::unique_ptr<ContractCurve> copy = empty->clone();
    EXPECT_EQ(copy->imp(), nullptr);
    EXPECT_FALSE(copy->isEqualTo(*empty, kvGeGlobalTol));
}

}  // namespace kvtest
