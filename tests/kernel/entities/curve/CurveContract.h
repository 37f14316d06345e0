#pragma once

// The shared contract every curve kind answers to, as a value-parameterised
// suite over rows of curve instances. This header holds what a row needs: the
// curve seen through its public handle (ContractCurve), the row itself and the
// fixture. The checks are in CurveContractSuite.h, which exactly one source
// file of each test executable includes; any other source file of that
// executable adds its kind by instantiating the suite over its own rows:
//
//     INSTANTIATE_TEST_SUITE_P(Nurbs, CurveContract, testing::ValuesIn(nurbsRows()),
//                              kvtest::curveContractRowName);
//
// A row's own tests then cover only what the kind has of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/entities/bounds/KvGeBoundBlock2d.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace kvtest {

// A motion handed to a curve: the spatial matrix for a 3-D curve, the planar
// one for a 2-D curve. The two need not be related.
struct ContractMotion {
    const char* name = "";
    KvGeMatrix3d space;
    KvGeMatrix2d plane;
};

// The planar matrix acting on the plane z = 0 of space.
inline KvGeMatrix3d liftedMatrix(const KvGeMatrix2d& m) {
    KvGeMatrix3d lifted;
    for (unsigned i = 0; i < 2; ++i) {
        lifted.entry[i][0] = m.entry[i][0];
        lifted.entry[i][1] = m.entry[i][1];
        lifted.entry[i][2] = 0.0;
        lifted.entry[i][3] = m.entry[i][2];
    }
    return lifted;
}

class ContractCurve;

// The pieces of a split in new contract curves (null where the handle gave
// none) and the ownership the handle's pieces came with.
struct ContractPieces {
    std::unique_ptr<ContractCurve> head, tail;
    int headOwnership = 0, tailOwnership = 0;
};

// A curve seen through its public handle, in the terms of space: a 2-D curve
// takes points in z = 0 (their z is dropped) and answers with z = 0.
class ContractCurve {
public:
    virtual ~ContractCurve() = default;

    virtual int dimension() const = 0;
    virtual const KvGeImpCurve3d* imp() const = 0;
    virtual int type() const = 0;
    virtual bool isKindOf(int code) const = 0;
    // A new contract curve over a copy of the handle (a clone of the
    // implementation with its stored code).
    virtual std::unique_ptr<ContractCurve> clone() const = 0;
    // The handle of the curve's dimension; null for the other.
    virtual const KvGeCurve3d* curve3d() const { return nullptr; }
    virtual const KvGeCurve2d* curve2d() const { return nullptr; }
    // The handles' equality; curves of different dimensions are not equal.
    bool isEqualTo(const ContractCurve& other, const KvGeTol& tol) const {
        if (curve3d() && other.curve3d()) return curve3d()->isEqualTo(*other.curve3d(), tol);
        if (curve2d() && other.curve2d()) return curve2d()->isEqualTo(*other.curve2d(), tol);
        return false;
    }

    virtual KvGePoint3d pointAt(double t) const = 0;
    virtual KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const = 0;
    virtual void getInterval(KvGeInterval& range) const = 0;
    virtual bool hasStartPoint(KvGePoint3d& p) const = 0;
    virtual bool hasEndPoint(KvGePoint3d& p) const = 0;
    virtual bool isClosed() const = 0;
    virtual double paramOf(const KvGePoint3d& p) const = 0;
    virtual bool isOn(const KvGePoint3d& p, double& t, const KvGeTol& tol) const = 0;
    virtual KvGePoint3d closestPointTo(const KvGePoint3d& p) const = 0;
    virtual double distanceTo(const KvGePoint3d& p) const = 0;
    virtual double length(double from, double to) const = 0;
    virtual ContractPieces split(double t) const = 0;
    virtual void reverse() = 0;
    // As the handles set it: false, and nothing changed, when refused.
    virtual bool setInterval(const KvGeInterval& range) = 0;
    // Applies the motion's matrix for this dimension and answers it as a
    // matrix of space.
    virtual KvGeMatrix3d transformBy(const ContractMotion& motion) = 0;
    // Containment in the curve's block over the range (its whole interval
    // when null), axis-aligned or oriented; the block is kept in the answer.
    virtual std::function<bool(const KvGePoint3d&)> boundBlock(const KvGeInterval* range,
                                                               bool oriented) const = 0;
};

// The pieces of a split in either dimension, each held for the checks.
template <class Curve, class Held>
ContractPieces heldPieces(const Curve& curve, double t) {
    Curve* head = nullptr;
    Curve* tail = nullptr;
    curve.split(t, head, tail);
    const std::unique_ptr<Curve> ownedHead(head), ownedTail(tail);
    ContractPieces pieces;
    if (ownedHead) {
        pieces.headOwnership = ownedHead->ownership();
        pieces.head = std::make_unique<Held>(*ownedHead);
    }
    if (ownedTail) {
        pieces.tailOwnership = ownedTail->ownership();
        pieces.tail = std::make_unique<Held>(*ownedTail);
    }
    return pieces;
}

// A 3-D curve handle H held by value.
template <class H>
class HeldCurve3d final : public ContractCurve {
public:
    template <class... Args>
    explicit HeldCurve3d(Args&&... args) : mHandle(std::forward<Args>(args)...) {}

    int dimension() const override { return 3; }
    const KvGeImpCurve3d* imp() const override {
        return static_cast<const KvGeImpCurve3d*>(c().impEntity());
    }
    int type() const override { return c().type(); }
    bool isKindOf(int code) const override { return c().isKindOf(code); }
    std::unique_ptr<ContractCurve> clone() const override {
        return std::make_unique<HeldCurve3d<KvGeCurve3d>>(*curve3d());
    }
    const KvGeCurve3d* curve3d() const override { return &c(); }

    KvGePoint3d pointAt(double t) const override { return c().pointAtParameter(t); }
    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override {
        return c().evaluate(t, n, derivatives);
    }
    void getInterval(KvGeInterval& range) const override { c().getInterval(range); }
    bool hasStartPoint(KvGePoint3d& p) const override { return c().hasStartPoint(p); }
    bool hasEndPoint(KvGePoint3d& p) const override { return c().hasEndPoint(p); }
    bool isClosed() const override { return c().isClosed(); }
    double paramOf(const KvGePoint3d& p) const override { return c().paramOf(p); }
    bool isOn(const KvGePoint3d& p, double& t, const KvGeTol& tol) const override {
        return c().isOn(p, t, tol);
    }
    KvGePoint3d closestPointTo(const KvGePoint3d& p) const override {
        return c().closestPointTo(p);
    }
    double distanceTo(const KvGePoint3d& p) const override { return c().distanceTo(p); }
    double length(double from, double to) const override { return c().length(from, to); }
    ContractPieces split(double t) const override {
        return heldPieces<KvGeCurve3d, HeldCurve3d<KvGeCurve3d>>(c(), t);
    }
    void reverse() override { c().reverseParameter(); }
    bool setInterval(const KvGeInterval& range) override { return c().setInterval(range); }
    KvGeMatrix3d transformBy(const ContractMotion& motion) override {
        c().transformBy(motion.space);
        return motion.space;
    }
    std::function<bool(const KvGePoint3d&)> boundBlock(const KvGeInterval* range,
                                                       bool oriented) const override {
        const KvGeBoundBlock3d block =
            range ? (oriented ? c().orthoBoundBlock(*range) : c().boundBlock(*range))
                  : (oriented ? c().orthoBoundBlock() : c().boundBlock());
        return [block](const KvGePoint3d& p) { return block.contains(p); };
    }

private:
    // Through the base: a handle class may hide a base operation by name.
    const KvGeCurve3d& c() const { return mHandle; }
    KvGeCurve3d& c() { return mHandle; }

    H mHandle;
};

// A 2-D curve handle H held by value.
template <class H>
class HeldCurve2d final : public ContractCurve {
public:
    template <class... Args>
    explicit HeldCurve2d(Args&&... args) : mHandle(std::forward<Args>(args)...) {}

    int dimension() const override { return 2; }
    const KvGeImpCurve3d* imp() const override {
        return static_cast<const KvGeImpCurve3d*>(c().impEntity());
    }
    int type() const override { return c().type(); }
    bool isKindOf(int code) const override { return c().isKindOf(code); }
    std::unique_ptr<ContractCurve> clone() const override {
        return std::make_unique<HeldCurve2d<KvGeCurve2d>>(*curve2d());
    }
    const KvGeCurve2d* curve2d() const override { return &c(); }

    KvGePoint3d pointAt(double t) const override { return lift(c().pointAtParameter(t)); }
    KvGePoint3d evaluate(double t, int n, KvGeVector3dArray& derivatives) const override {
        KvGeVector2dArray flat;
        const KvGePoint2d p = c().evaluate(t, n, flat);
        derivatives.setLogicalLength(0);
        for (int i = 0; i < flat.length(); ++i)
            derivatives.append(KvGeVector3d(flat[i].x, flat[i].y, 0.0));
        return lift(p);
    }
    void getInterval(KvGeInterval& range) const override { c().getInterval(range); }
    bool hasStartPoint(KvGePoint3d& p) const override {
        KvGePoint2d q;
        if (!c().hasStartPoint(q)) return false;
        p = lift(q);
        return true;
    }
    bool hasEndPoint(KvGePoint3d& p) const override {
        KvGePoint2d q;
        if (!c().hasEndPoint(q)) return false;
        p = lift(q);
        return true;
    }
    bool isClosed() const override { return c().isClosed(); }
    double paramOf(const KvGePoint3d& p) const override { return c().paramOf(drop(p)); }
    bool isOn(const KvGePoint3d& p, double& t, const KvGeTol& tol) const override {
        return c().isOn(drop(p), t, tol);
    }
    KvGePoint3d closestPointTo(const KvGePoint3d& p) const override {
        return lift(c().closestPointTo(drop(p)));
    }
    double distanceTo(const KvGePoint3d& p) const override { return c().distanceTo(drop(p)); }
    double length(double from, double to) const override { return c().length(from, to); }
    ContractPieces split(double t) const override {
        return heldPieces<KvGeCurve2d, HeldCurve2d<KvGeCurve2d>>(c(), t);
    }
    void reverse() override { c().reverseParameter(); }
    bool setInterval(const KvGeInterval& range) override { return c().setInterval(range); }
    KvGeMatrix3d transformBy(const ContractMotion& motion) override {
        c().transformBy(motion.plane);
        return liftedMatrix(motion.plane);
    }
    std::function<bool(const KvGePoint3d&)> boundBlock(const KvGeInterval* range,
                                                       bool oriented) const override {
        const KvGeBoundBlock2d block =
            range ? (oriented ? c().orthoBoundBlock(*range) : c().boundBlock(*range))
                  : (oriented ? c().orthoBoundBlock() : c().boundBlock());
        return [block](const KvGePoint3d& p) { return block.contains(KvGePoint2d(p.x, p.y)); };
    }

private:
    static KvGePoint3d lift(const KvGePoint2d& p) { return KvGePoint3d(p.x, p.y, 0.0); }
    static KvGePoint2d drop(const KvGePoint3d& p) { return KvGePoint2d(p.x, p.y); }

    // Through the base: a handle class may hide a base operation by name.
    const KvGeCurve2d& c() const { return mHandle; }
    KvGeCurve2d& c() { return mHandle; }

    H mHandle;
};

// A row's curve: the handle H made from the arguments, held by value.
template <class H, class... Args>
std::unique_ptr<ContractCurve> contractCurve3d(Args&&... args) {
    return std::make_unique<HeldCurve3d<H>>(std::forward<Args>(args)...);
}
template <class H, class... Args>
std::unique_ptr<ContractCurve> contractCurve2d(Args&&... args) {
    return std::make_unique<HeldCurve2d<H>>(std::forward<Args>(args)...);
}

// The checks of the contract, each a test of the suite.
enum class ContractCheck {
    Evaluation,          // derivatives against finite differences
    ParameterOf,         // paramOf(evalPoint(t)) = t
    Split,               // pieces that meet, cover the range and run the same way
    Reverse,             // the same points backwards; twice is the identity
    Transform,           // transform commutes with evaluation; there and back is equal
    ClosestPoint,        // no farther than any dense sample
    Length,              // against a fine polyline
    BoundBlock,          // axis-aligned blocks hold dense samples
    OrientedBoundBlock,  // oriented blocks hold dense samples
    Kinds,               // isKindOf along the type chain and nothing else
};

// A check a row is excused from, and why. A known failure is a fault of the
// kernel recorded here until it is fixed; the reason says what fails.
struct ContractExcuse {
    ContractCheck check;
    const char* reason;
    bool knownFailure = false;
};

struct CurveContractRow {
    // Letters, digits and underscores: the test name's suffix.
    const char* name = "";
    // The curve, made afresh for each test. Made while allocations fail it
    // must give a handle without an implementation.
    std::function<std::unique_ptr<ContractCurve>()> make{};
    // Every code the handle is a kind of, its own type first; and every code
    // its implementation answers to as itself (asPublic false), its
    // implementation type first.
    std::vector<int> kinds{};
    std::vector<int> impKinds{};
    // Public types of the pieces of a split in the interior; 0 for the
    // row's own type.
    int headType = 0, tailType = 0;
    // The pieces evaluate as the whole at the whole's parameters.
    bool splitKeepsParameters = false;
    // Parameters standing in for the unbounded sides in the checks that
    // sample.
    double windowLower = 0.0, windowUpper = 0.0;
    // Parameters where the first derivative jumps.
    std::vector<double> breaks{};
    // Points reached at more than one parameter of the interval (a sweep
    // beyond a turn): paramOf may answer any of them.
    bool repeatsPoints = false;
    std::vector<ContractExcuse> excuses{};
};

// The parameters the sampling checks run over: the interval, with the row's
// window on an unbounded side.
struct ContractWindow {
    double lo = 0.0, hi = 0.0;
    bool below = false, above = false;
    double span() const { return hi - lo; }
    double at(double fraction) const { return lo + fraction * (hi - lo); }
};

inline ContractWindow contractWindowOf(const ContractCurve& curve, const CurveContractRow& row) {
    KvGeInterval range;
    curve.getInterval(range);
    ContractWindow w;
    w.below = range.isBoundedBelow();
    w.above = range.isBoundedAbove();
    w.lo = w.below ? range.lowerBound() : row.windowLower;
    w.hi = w.above ? range.upperBound() : row.windowUpper;
    return w;
}

// The size of the curve over the window: the largest distance of a sample
// from their centroid, at least 1.
inline double contractSizeOf(const ContractCurve& curve, const ContractWindow& w,
                             KvGePoint3d& centroid) {
    const int n = 200;
    KvGeVector3d sum;
    std::vector<KvGePoint3d> points;
    for (int i = 0; i <= n; ++i) {
        points.push_back(curve.pointAt(w.at(double(i) / n)));
        sum += points.back().toVector();
    }
    const KvGePoint3d c = KvGePoint3d() + sum / double(n + 1);
    double size = 1.0;
    for (const KvGePoint3d& p : points) size = std::fmax(size, p.distanceTo(c));
    centroid = c;
    return size;
}

inline std::string curveContractRowName(const testing::TestParamInfo<CurveContractRow>& info) {
    return info.param.name;
}

inline void PrintTo(const CurveContractRow& row, std::ostream* out) { *out << row.name; }

class CurveContract : public testing::TestWithParam<CurveContractRow> {
protected:
    // Every test has the row's curve, made afresh, with the parameters it is
    // sampled over and its size.
    void SetUp() override {
        curve = row().make();
        ASSERT_NE(curve, nullptr);
        ASSERT_NE(curve->imp(), nullptr) << "the row's curve has no implementation";
        w = contractWindowOf(*curve, row());
        size = contractSizeOf(*curve, w, centre);
    }

    const CurveContractRow& row() const { return GetParam(); }

    // The row's excuse from the check, or null.
    const ContractExcuse* excuse(ContractCheck check) const {
        for (const ContractExcuse& e : row().excuses)
            if (e.check == check) return &e;
        return nullptr;
    }

    std::unique_ptr<ContractCurve> curve;
    ContractWindow w;
    double size = 1.0;
    KvGePoint3d centre;
};

// Skips the rest of the test when the row is excused from the check.
#define KVTEST_CONTRACT_EXCUSE(check)                                                        \
    if (const ::kvtest::ContractExcuse* excused_ = excuse(check))                            \
    GTEST_SKIP() << (excused_->knownFailure ? "known kernel failure: " : "not applicable: ") \
                 << excused_->reason

}  // namespace kvtest
