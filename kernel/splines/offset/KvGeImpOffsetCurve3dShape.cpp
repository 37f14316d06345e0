// Shape tests, measures, pieces and further offsets of the offset curve:
// each resolves the chain and asks the innermost base where it can.

#include <cmath>
#include <memory>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

KvGeImpInterval intervalOf(const KvGeImpCurve3d& curve) {
    KvGeImpInterval interval(1e-12);
    curve.getInterval(interval);
    return interval;
}

bool isIdentity(const KvGeMatrix3d& xform) { return xform.isEqualTo(KvGeMatrix3d::kIdentity); }

// A range of this curve's parameter in the innermost base's.
KvGeImpInterval mapRange(const KvGeImpOffsetCurve3d& curve, const KvGeImpInterval& range) {
    // Reversed, the ends trade places: with a base interval of [0, 10], the range [2, 5] becomes
    // [5, 8]. An end that is open on one side stays open on the other, because only bounded ends
    // are set.
    if (curve.resolveChain().forward) return range;
    KvGeImpInterval mapped(range.tolerance());
    if (range.isBoundedAbove()) mapped.setLower(curve.baseParam(range.upperBound()));
    if (range.isBoundedBelow()) mapped.setUpper(curve.baseParam(range.lowerBound()));
    return mapped;
}

}  // namespace

// ------------------------------------------------------------ shape tests

bool KvGeImpOffsetCurve3d::isClosed(const KvGeTol& tol) const {
    // A range without both ends cannot close. Otherwise the end points of the offset itself decide
    // first, and the base is asked only when they differ.
    if (!mInterval.isBounded()) return false;
    const double lo = mInterval.lowerBound();
    const double hi = mInterval.upperBound();
    if (evalPoint(lo).isEqualTo(evalPoint(hi), tol)) return true;
    const Chain chain = resolveChain();
    if (!chain.base) return false;
    KvGeImpPointOnCurve3d onBase(chain.base);
    // The order matters: derivative() reads at the parameter that pointAtParameter() set last, so
    // each tangent is taken right after its point. Where both ends share point and tangent, N x C'
    // is the same there too, and the offset closes with its base.
    const KvGePoint3d a = onBase.pointAtParameter(baseParam(lo));
    const KvGeVector3d da = onBase.derivative(1);
    const KvGePoint3d b = onBase.pointAtParameter(baseParam(hi));
    const KvGeVector3d db = onBase.derivative(1);
    return a.isEqualTo(b, tol) && da.isEqualTo(db, tol);
}

// The distance does not enter: with N square to the base's plane, the shift along unit(N x C')
// stays inside that plane. Only the chain's transform moves the answer.
bool KvGeImpOffsetCurve3d::isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const {
    const Chain chain = resolveChain();
    if (!chain.base || !chain.base->isPlanar(plane, tol)) return false;
    if (!isIdentity(chain.transform)) plane.transformBy(chain.transform);
    return true;
}

bool KvGeImpOffsetCurve3d::isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const {
    const Chain chain = resolveChain();
    if (!chain.base || !chain.base->isLinear(line, tol)) return false;
    if (std::fabs(chain.distance) > tol.pointTolerance()) {
        // The shift is the same all along a line, so the line found for the base is moved once.
        // With direction x, normal z and distance 2, z x x = y and the line moves by 2 along y. A
        // distance within the point tolerance leaves it where it is.
        const KvGeVector3d across =
            chain.normal.crossProduct(line.directionVector()).normal(kvGeGlobalTol);
        line.translateBy(chain.distance * across);
    }
    // The transform comes last, since distance and normal are given in the base's space, before
    // the transform applies.
    if (!isIdentity(chain.transform)) line.transformBy(chain.transform);
    return true;
}

// Being closed is not enough: the curve must also show exactly the base's whole interval. The base
// may already have written the period when that last comparison fails, so it counts only when the
// result is true.
bool KvGeImpOffsetCurve3d::isPeriodic(double& period) const {
    const Chain chain = resolveChain();
    if (!chain.base || !isClosed(kvGeGlobalTol) || !chain.base->isPeriodic(period)) return false;
    return intervalOf(*chain.base) == mapRange(*this, mInterval);
}

// A non-null entity belongs to the caller, as isDegenerateKind shows by deleting it. The result
// can be true with no entity, so callers must test both.
bool KvGeImpOffsetCurve3d::isDegenerateEntity(KvGeImpEntity3d*& entity,
                                              const KvGeTol& tol) const {
    entity = nullptr;
    const Chain chain = resolveChain();
    if (!chain.base) return false;
    const bool moved = !isIdentity(chain.transform);
    // Hardly moved, the offset is as degenerate as its base.
    if (std::fabs(chain.distance) < tol.pointTolerance()) {
        if (!chain.base->isDegenerateEntity(entity, tol)) return false;
        if (entity && moved) entity->transformBy(chain.transform);
        return true;
    }
    // Only a circle can shrink onto a point.
    if (!chain.base->isKindOf(KvGeEntityType::kEllipArc3d, false)) return false;
    // The base's own offset is made as a trial: only a result that is a position proves the
    // collapse. Anything else is destroyed with the unique_ptr.
    std::unique_ptr<KvGeImpEntity3d> made(
        chain.base->offset(chain.distance, chain.normal, nullptr, nullptr, 0, tol));
    if (!made || !made->isKindOf(KvGeEntityType::kPosition3d, false)) return false;
    if (moved) made->transformBy(chain.transform);
    entity = made.release();
    return true;
}

bool KvGeImpOffsetCurve3d::isDegenerateKind(int& kind, const KvGeTol& tol) const {
    KvGeImpEntity3d* entity = nullptr;
    if (!isDegenerateEntity(entity, tol)) return false;
    std::unique_ptr<KvGeImpEntity3d> owned(entity);
    // Without an entity the kind keeps the value the caller passed in, even though the result is
    // true.
    if (owned) kind = owned->type(true);
    return true;
}

// -------------------------------------------------------------- measures

double KvGeImpOffsetCurve3d::length(double from, double to, double tol) const {
    const Chain chain = resolveChain();
    // Only an untransformed view measures as its base does.
    if (chain.base && chain.distance != 0.0 &&
        chain.base->isKindOf(KvGeEntityType::kCompositeCurve3d, false)) {
        // The speed jumps where the base's components meet at different
        // curvatures: each stretch between joints is measured on its own.
        KvGeDoubleArray joints;
        static_cast<const KvGeImpCompositeCurve3d*>(chain.base)->getBreakpoints(joints);
        // The ends are put in order first, so a composite base gives the same sum whichever way
        // round from and to are passed.
        const double lo = from < to ? from : to, hi = from < to ? to : from;
        double sum = 0.0, at = lo;
        for (int i = 0; i < joints.length(); ++i) {
            // Joints come in the base's parameter. The reversal lo + hi - t is its own inverse, so
            // baseParam also leads back to this curve. Reading them from the last keeps them
            // ascending: on [0, 10], joints 0, 4, 10 are seen reversed as 0, 6, 10.
            const double joint = baseParam(joints[chain.forward ? i : joints.length() - 1 - i]);
            // Joints outside the range, on its ends or repeated are passed over, so no empty
            // stretch is measured. From 1 to 7 with a joint at 4, the sum is 1 to 4 plus 4 to 7.
            if (!(joint > at && joint < hi)) continue;
            sum += KvGeImpCurve3d::length(at, joint, tol);
            at = joint;
        }
        return sum + KvGeImpCurve3d::length(at, hi, tol);
    }
    if (chain.distance != 0.0 || !chain.base || !isIdentity(chain.transform))
        return KvGeImpCurve3d::length(from, to, tol);
    if (chain.forward) return chain.base->length(from, to, tol);
    // Reversal swaps the ends as well as mapping them: on a base over [0, 10], 2 to 5 here is 5 to
    // 8 there.
    return chain.base->length(baseParam(to), baseParam(from), tol);
}

double KvGeImpOffsetCurve3d::paramAtLength(double datum, double length, bool forward,
                                           double tol) const {
    const Chain chain = resolveChain();
    if (chain.distance != 0.0 || !chain.base || !isIdentity(chain.transform))
        return KvGeImpCurve3d::paramAtLength(datum, length, forward, tol);
    if (chain.forward) return chain.base->paramAtLength(datum, length, forward, tol);
    // Walking forward here is walking backward on the base, hence the negated flag. The datum is
    // mapped to the base and the answer mapped back.
    return baseParam(chain.base->paramAtLength(baseParam(datum), length, !forward, tol));
}

double KvGeImpOffsetCurve3d::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    const Chain chain = resolveChain();
    if (!chain.base || !chain.base->isKindOf(KvGeEntityType::kLinearEnt3d, false))
        return KvGeImpCurve3d::paramOf(point, tol);
    // A straight base's closest point is the foot of the offset point too.
    KvGePoint3d seen = point;
    // The point is taken back through the transform, because the base is searched in its own
    // space.
    if (!isIdentity(chain.transform)) seen.transformBy(chain.transform.inverse());
    KvGePoint3d closest;
    const double t =
        static_cast<const KvGeImpLinearEnt3d*>(chain.base)->closestParamTo(seen, closest);
    return baseParam(t);
}

// ---------------------------------------------------------------- pieces

void KvGeImpOffsetCurve3d::split(double t, KvGeImpCurve3d*& first,
                                 KvGeImpCurve3d*& second) const {
    first = second = nullptr;
    // At an end one piece would be empty: there is no split there.
    if (!mInterval.contains(t) || mInterval.isEqualAtLower(t) || mInterval.isEqualAtUpper(t))
        return;
    // Both copies are held by unique_ptr until both exist, so if one fails the other is freed and
    // the caller gets two nulls.
    std::unique_ptr<KvGeImpOffsetCurve3d> head(static_cast<KvGeImpOffsetCurve3d*>(copyNear(this)));
    std::unique_ptr<KvGeImpOffsetCurve3d> tail(static_cast<KvGeImpOffsetCurve3d*>(copyNear(this)));
    if (!head || !tail) return;
    setPieceType(head.get(), KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
    setPieceType(tail.get(), KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
    // Each copy keeps the direction and transform, and only its range is cut: [0, 10] split at 4
    // gives [0, 4] and [4, 10].
    head->mInterval.setUpper(t);
    tail->mInterval.setLower(t);
    first = head.release();
    second = tail.release();
}

bool KvGeImpOffsetCurve3d::explode(KvGePointerArray& curves, KvGeIntArray& isNew) const {
    return explodeRange(mInterval, curves, isNew);
}

bool KvGeImpOffsetCurve3d::explodeRange(const KvGeImpInterval& range, KvGePointerArray& curves,
                                        KvGeIntArray& isNew) const {
    curves.setLogicalLength(0);
    isNew.setLogicalLength(0);
    const Chain chain = resolveChain();
    if (!chain.base) return false;
    const KvGeImpInterval onBase = mapRange(*this, range);
    KvGePointerArray pieces;
    KvGeIntArray owned;
    const bool composite = chain.base->isKindOf(KvGeEntityType::kCompositeCurve3d, false);
    const bool exploded =
        composite ? static_cast<const KvGeImpCompositeCurve3d*>(chain.base)
                        ->explodeRange(onBase, pieces, owned)
                  : chain.base->explode(pieces, owned);
    if (!exploded) return false;
    // An untransformed forward view needs no offsets around the pieces: they are passed on as they
    // are, with the base's ownership flags.
    const bool view = chain.distance == 0.0 && chain.forward && isIdentity(chain.transform);
    // Without room for every piece nothing is handed out, and what was
    // made for it goes.
    const auto fail = [&] {
        for (int k = 0; k < curves.length() && k < isNew.length(); ++k)
            if (isNew[k]) delete static_cast<KvGeImpCurve3d*>(curves[k]);
        curves.setLogicalLength(0);
        isNew.setLogicalLength(0);
        return false;
    };
    if (view) {
        curves = pieces;
        isNew = owned;
        // The lengths show whether both array copies succeeded. If not, the lists are emptied
        // first, and then only the pieces flagged as new are deleted.
        if (curves.length() == pieces.length() && isNew.length() == owned.length())
            return true;
        curves.setLogicalLength(0);
        isNew.setLogicalLength(0);
        for (int k = 0; k < pieces.length() && k < owned.length(); ++k)
            if (owned[k]) delete static_cast<KvGeImpCurve3d*>(pieces[k]);
        return false;
    }
    for (int i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<KvGeImpCurve3d*>(pieces[i]);
        const bool pieceIsNew = i < owned.length() && owned[i] != 0;
        auto* made = new (KvGeImpOffsetCurve3d::allocTag(), this)
            KvGeImpOffsetCurve3d(piece, chain.normal, chain.distance, false);
        // An offset whose link to the piece could not be made has no base, and is treated like a
        // failed allocation.
        if (made && !made->mBase) {
            delete made;
            made = nullptr;
        }
        // Held by its offset from now on, or by nobody.
        if (pieceIsNew) piece->deleteIfUnkept();
        if (!made) {
            // Pieces not reached yet have no offset to hold them, so the new ones among them are
            // released here. fail() frees only the offsets already listed.
            for (int rest = i + 1; rest < pieces.length() && rest < owned.length(); ++rest)
                if (owned[rest]) static_cast<KvGeImpCurve3d*>(pieces[rest])->deleteIfUnkept();
            return fail();
        }
        setPieceType(made, KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
        made->mInterval = intervalOf(*piece);
        // Each piece was made running with its base, so it is reversed and transformed on its own
        // to match this curve.
        if (!chain.forward) made->reverseParam();
        if (!isIdentity(chain.transform)) made->transformBy(chain.transform);
        const int before = curves.length();
        // On a reversed chain each piece goes to the front, so base pieces A, B, C come out as C,
        // B, A, in the order this curve runs through them.
        const int at = chain.forward ? before : 0;
        if (chain.forward) {
            curves.append(made);
            isNew.append(1);
        } else {
            curves.insertAt(0, made);
            isNew.insertAt(0, 1);
        }
        if (curves.length() != before + 1 || isNew.length() != before + 1) {
            // If only one array grew, its entry is taken out again before the offset is deleted.
            // The two lists stay in step, and fail() does not delete the same offset twice.
            if (curves.length() == before + 1) curves.removeAt(at);
            if (isNew.length() == before + 1) isNew.removeAt(at);
            delete made;
            for (int rest = i + 1; rest < pieces.length() && rest < owned.length(); ++rest)
                if (owned[rest]) static_cast<KvGeImpCurve3d*>(pieces[rest])->deleteIfUnkept();
            return fail();
        }
    }
    return true;
}

// ---------------------------------------------------------------- offsets

KvGeImpEntity3d* KvGeImpOffsetCurve3d::offset(double distance, const KvGeVector3d& planeNormal,
                                              KvGeDoubleArray* validStarts,
                                              KvGeDoubleArray* validEnds, int,
                                              const KvGeTol& tol) const {
    if (!std::isfinite(distance) || !mBase) return nullptr;
    auto* further = static_cast<KvGeImpOffsetCurve3d*>(copyNear(this));
    if (!further) return nullptr;
    if (!further->mBase) {
        delete further;
        return nullptr;
    }
    setPieceType(further, KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
    const KvGeVector3d given = planeNormal.normal(kvGeGlobalTol);
    // A zero normal gives no side to measure from, so the given one is adopted. Otherwise the
    // stored normal stays and an opposed one flips the sign: at distance 3, a further 2 gives 5,
    // or 1 when the normals oppose.
    if (further->mNormal.isZeroLength())
        further->mNormal = given;
    else if (given.dotProduct(further->mNormal) < 0.0)
        distance = -distance;
    further->mDistance += distance;
    return makeOffsetCurve(further, validStarts, validEnds, tol);
}

KvGeImpCurve3d* KvGeImpOffsetCurve3d::exactOffsetBase() const {
    const Chain chain = resolveChain();
    if (!chain.base) return nullptr;
    // The curve the whole chain was made from.
    KvGeImpCurve3d* source = chain.base->exactOffsetBase();
    return source ? source : const_cast<KvGeImpCurve3d*>(chain.base);
}
