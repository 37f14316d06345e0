/*
 * Joins a list of component curves into one curve with a single parameter. setCurveList chooses
 * and links the components, rebuildBreakpoints gives each a span of the joint parameter, and
 * globalToLocalParam finds the component and local parameter that evaluation and measuring then
 * use. With n components there are n + 1 breakpoints, and mInterval is the range in use, which may
 * be narrower than they span. Components are shared through dependency links, so a change or
 * deletion of one arrives at onPartnerModified or onPartnerDeleted.
 */
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"

#include <cmath>
#include <memory>

#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeCompCrvEvalData.h"

namespace {

// Breakpoints step by arc length measured to this relative tolerance.
constexpr double kBreakpointLengthTol = 0.1;
// A change of length along x below this is a rigid motion's rounding.
constexpr double kRigidScale = 1e-12;

bool isPosition(int kind) noexcept {
    return kind == KvGeEntityType::kPosition3d || kind == KvGeEntityType::kPosition2d;
}

bool degeneratesToPoint(const KvGeImpCurve3d& curve) {
    int kind = 0;
    return curve.isDegenerateKind(kind, kvGeGlobalTol) && isPosition(kind);
}

KvGeImpInterval intervalOf(const KvGeImpCurve3d& curve) {
    KvGeImpInterval interval(1e-12);
    curve.getInterval(interval);
    return interval;
}

}  // namespace

// ----------------------------------------------------------- construction

KvGeImpCompositeCurve3d::KvGeImpCompositeCurve3d() noexcept {
    setEntityType(KvGeEntityType::kCompositeCurve3d);
    // Even without components there is one breakpoint, so that n components go with n + 1
    // breakpoints and first() and last() can be read.
    mBreakpoints.append(0.0);
    mInterval.set(0.0, 0.0);
}

KvGeImpCompositeCurve3d::KvGeImpCompositeCurve3d(const KvGePointerArray& curves, bool explode)
    : KvGeImpCompositeCurve3d() {
    setCurveList(curves, explode);
}

KvGeImpCompositeCurve3d::KvGeImpCompositeCurve3d(const KvGeImpCompositeCurve3d& other)
    : KvGeImpCurve3d(other) {
    // Copies the components as well, unlike assignment, so that the copy can be moved or reversed
    // without changing the original. A component that cannot be copied is left out.
    KvGePointerArray copies(other.numCurves());
    for (int i = 0; i < other.numCurves(); ++i)
        if (KvGeImpObject* made = other.curveAt(i)->copyNear(this)) copies.append(made);
    setCurveList(copies, true);
    // The links alone keep them.
    for (int i = 0; i < copies.length(); ++i)
        static_cast<KvGeImpObject*>(copies[i])->deleteIfUnkept();
    mInterval = other.mInterval;
}

KvGeImpCompositeCurve3d::~KvGeImpCompositeCurve3d() {
    // A local tells its partners while it is still whole.
    dissolveLinks();
}

KvGeImpCompositeCurve3d& KvGeImpCompositeCurve3d::operator=(const KvGeImpCompositeCurve3d& other) {
    if (this == &other) return *this;
    copyBase(other);
    // The other's component curves go in themselves, not copies, so a later change to one is
    // reported to both composites. The interval is set afterwards because setCurveList resets it
    // to the full range.
    setCurveList(other.mComponents, true);
    mInterval = other.mInterval;
    notifyModified();
    return *this;
}

// ------------------------------------------------------------- components

bool KvGeImpCompositeCurve3d::keep(KvGeImpCurve3d* curve, const char* relation) {
    // A link already there is reused: a curve listed twice has one link for a relation, and one
    // removal lets it go.
    return hasLink(curve, relation) || addLink(curve, relation);
}

// Sorts the usable curves, or with explode their pieces, into chosen, where owned flags the pieces
// newly made for this call. Then it links and lists them, lets go of old components not chosen
// again, deletes new pieces nobody holds and rebuilds the breakpoints. An empty input leaves a
// composite without components.
void KvGeImpCompositeCurve3d::setCurveList(const KvGePointerArray& curves, bool explode) {
    KvGePointerArray chosen(curves.length());
    KvGeIntArray owned(curves.length());
    KvGePointerArray arcs;
    const KvGePointerArray old = mComponents;
    // Components there are stay when there is no room to sort the new ones
    // into: a failed allocation must not read as curves all left out.
    if (!mComponents.isEmpty() &&
        (chosen.physicalLength() < curves.length() || owned.physicalLength() < curves.length() ||
         old.length() != mComponents.length()))
        return;
    // A new piece that cannot be listed goes at once.
    const auto take = [&chosen, &owned](KvGeImpCurve3d* curve, int isNew) {
        if (chosen.append(curve) >= 0 && owned.append(isNew) >= 0) return;
        // When only the second append failed, chosen is one longer than owned and is cut back, say
        // from 3 to 2, because owned[i] is read for each chosen[i].
        chosen.setLogicalLength(owned.length());
        if (isNew) curve->deleteIfUnkept();
    };
    for (int i = 0; i < curves.length(); ++i) {
        auto* curve = static_cast<KvGeImpCurve3d*>(curves[i]);
        // A composite that held itself would evaluate itself without end.
        if (!curve || curve == this || degeneratesToPoint(*curve)) continue;
        KvGePointerArray pieces;
        KvGeIntArray fresh;
        if (explode && curve->explode(pieces, fresh)) {
            for (int k = 0; k < pieces.length(); ++k) {
                auto* piece = static_cast<KvGeImpCurve3d*>(pieces[k]);
                const int isNew = k < fresh.length() ? fresh[k] : 0;
                // A piece without length would give its span no width.
                if (!piece || degeneratesToPoint(*piece)) {
                    if (piece && isNew) piece->deleteIfUnkept();
                    continue;
                }
                take(piece, isNew);
            }
            // The exploded composite itself is not linked, so the arcs it keeps under the other
            // relation are gathered here and linked to this one at the end.
            if (curve->isKindOf(KvGeEntityType::kCompositeCurve3d, false))
                static_cast<const KvGeImpCompositeCurve3d*>(curve)->getInvalidArcs(arcs);
            continue;
        }
        take(curve, 0);
    }

    if (chosen.isEmpty() && !curves.isEmpty()) {
        // Nothing of any length was given: a unit segment from where the
        // first curve starts.
        KvGePoint3d start;
        KvGePoint3d end(1.0, 0.0, 0.0);
        if (const auto* first = static_cast<const KvGeImpCurve3d*>(curves[0])) {
            first->hasStartPoint(start);
            first->hasEndPoint(end);
        }
        // A collapsed curve ends where it starts, so the end is moved: from (5, 2, 0) the segment
        // runs to (6, 2, 0). Ends that lie apart are used as they are.
        if (end.isEqualTo(start)) end = start + KvGeVector3d(1.0, 0.0, 0.0);
        auto* segment =
            new (KvGeImpLinearEnt3d::allocTag(), this) KvGeImpLinearEnt3d(start, end, true, true);
        setPieceType(segment, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
        if (segment) take(segment, 1);
    }

    // The new components are held before the old ones are let go: a piece
    // may live only through the curve it was exploded from.
    mComponents.setLogicalLength(0);
    for (int i = 0; i < chosen.length(); ++i) {
        auto* curve = static_cast<KvGeImpCurve3d*>(chosen[i]);
        // Only a link made in this pass may be undone when listing fails; an earlier one belongs
        // to an old component or to the same curve already listed.
        const bool linked = hasLink(curve, kComponentRelation);
        if (keep(curve, kComponentRelation)) {
            if (mComponents.append(curve) >= 0) continue;
            // Held but not listed, it would live as long as this curve unseen.
            if (!linked) removeLink(curve, kComponentRelation);
        }
        if (owned[i]) {
            // Unlinked it could be deleted unseen: left out.
            delete curve;
            owned[i] = 0;
        }
    }
    // Any of the old ones that waited for this composite alone go now.
    for (int i = 0; i < old.length(); ++i)
        if (!mComponents.contains(old[i]))
            removeLink(static_cast<KvGeImpCurve3d*>(old[i]), kComponentRelation);
    for (int i = 0; i < chosen.length(); ++i)
        if (owned[i]) static_cast<KvGeImpCurve3d*>(chosen[i])->deleteIfUnkept();
    for (int i = 0; i < arcs.length(); ++i)
        keep(static_cast<KvGeImpCurve3d*>(arcs[i]), kInvalidArcRelation);
    rebuildBreakpoints();
    notifyModified();
}

// A single component lends the composite its own range, so global and local parameters agree.
// Several are laid end to end from 0 by approximate length: lengths 2 and 3 give breakpoints 0, 2,
// 5. The interval is reset to the full range, so a caller that wants a narrower one kept must
// restore it.
void KvGeImpCompositeCurve3d::rebuildBreakpoints() {
    const int n = mComponents.length();
    mBreakpoints.setLogicalLength(0);
    if (n == 1) {
        const KvGeImpInterval range = componentInterval(0);
        mBreakpoints.append(range.lowerBound());
        mBreakpoints.append(range.upperBound());
    } else {
        mBreakpoints.append(0.0);
        for (int i = 0; i < n; ++i) {
            const KvGeImpInterval range = componentInterval(i);
            mBreakpoints.append(mBreakpoints.last() + curveAt(i)->length(range.lowerBound(),
                                                                         range.upperBound(),
                                                                         kBreakpointLengthTol));
        }
    }
    if (mBreakpoints.length() != n + 1) {
        // Without its breakpoints nothing can be evaluated: let go of all.
        for (int i = 0; i < n; ++i) removeLink(curveAt(i), kComponentRelation);
        mComponents.setLogicalLength(0);
        mBreakpoints.setLogicalLength(0);
        mBreakpoints.append(0.0);
        mInterval.set(0.0, 0.0);
        return;
    }
    mInterval.set(mBreakpoints.first(), mBreakpoints.last());
}

KvGeImpInterval KvGeImpCompositeCurve3d::componentInterval(int index) const {
    return intervalOf(*curveAt(index));
}

// Adds to the list without clearing it, so setCurveList can gather arcs from several composites. A
// link can be met from either end; only those with this composite as first name arcs it keeps.
void KvGeImpCompositeCurve3d::getInvalidArcs(KvGePointerArray& arcs) const {
    for (DependencyLink* link = firstLink(kInvalidArcRelation); link;
         link = nextLink(link, kInvalidArcRelation))
        if (link->first() == this && !arcs.contains(link->second())) arcs.append(link->second());
}

// The breakpoints stay. localParamOn reads the component's interval afresh and maps the old span
// onto it.
void KvGeImpCompositeCurve3d::onPartnerModified(const DependencyLink*) { notifyModified(); }

// A dying component is replaced by a copy, which leaves breakpoints and interval as they were. If
// no copy can be made or linked, the component is dropped and the breakpoints are rebuilt.
void KvGeImpCompositeCurve3d::onPartnerDeleted(const DependencyLink* link) {
    if (!link || link->first() != this || !link->descriptor()->hasName(kComponentRelation)) return;
    KvGeImpObject* gone = link->second();
    if (!mComponents.contains(gone)) return;
    // Still whole only when deleted from the heap: a local being destroyed
    // is no longer a curve by now, and cannot be copied.
    const auto* dying = dynamic_cast<const KvGeImpCurve3d*>(gone);
    auto* replacement = dying ? static_cast<KvGeImpCurve3d*>(dying->copyNear(this)) : nullptr;
    if (replacement && !addLink(replacement, kComponentRelation)) {
        delete replacement;
        replacement = nullptr;
    }
    // Runs backwards because removeAt shifts the later entries down; a curve listed more than once
    // is handled at every place.
    for (int i = mComponents.length() - 1; i >= 0; --i) {
        if (mComponents[i] != gone) continue;
        if (replacement)
            mComponents[i] = replacement;
        else
            mComponents.removeAt(i);
    }
    if (replacement) {
        replacement->deleteIfUnkept();
    } else {
        // rebuildBreakpoints overwrites the interval, so it is saved. If lengths 2, 3, 4 lose the
        // last, the range becomes [0, 5] and a kept [1, 4] still fits. A single component left
        // over takes its own range, in which the old bounds have no meaning.
        const KvGeImpInterval kept = mInterval;
        rebuildBreakpoints();
        // What is left keeps its range where it can.
        if (mComponents.length() > 1 && kept.isBounded() && mInterval.contains(kept))
            mInterval = kept;
    }
    notifyModified();
}

// ------------------------------------------------------------- parameters

double KvGeImpCompositeCurve3d::localParamOn(int index, double t, double& scale) const {
    scale = 1.0;
    if (index < 0 || index >= mComponents.length()) return t;
    const KvGeImpInterval range = componentInterval(index);
    const double lo = range.lowerBound();
    const double span = mBreakpoints[index + 1] - mBreakpoints[index];
    if (span != 0.0) scale = (range.upperBound() - lo) / span;
    return lo + (t - mBreakpoints[index]) * scale;
}

double KvGeImpCompositeCurve3d::globalToLocalParam(double t, int& index, double& scale) const {
    const int n = mComponents.length();
    if (n == 0) {
        index = -1;
        scale = 1.0;
        return t;
    }
    // Takes the first span whose upper breakpoint is not below t, so a joint belongs to the
    // component before it. With breakpoints 0, 2, 5, t = 2 gives component 0 and 2.1 gives 1; -1
    // falls to the first component and 7 to the last.
    int i = 0;
    while (i < n && t > mBreakpoints[i + 1]) ++i;
    if (i == n) i = n - 1;
    index = i;
    return localParamOn(i, t, scale);
}

double KvGeImpCompositeCurve3d::globalToLocalParam(double t, int& index) const {
    double scale = 1.0;
    return globalToLocalParam(t, index, scale);
}

double KvGeImpCompositeCurve3d::localToGlobalParam(double u, int index) const {
    if (index < 0 || index >= mComponents.length()) return u;
    double scale = 1.0;
    // Only scale is wanted here. With the span [2, 5] and the interval [0, 1], u = 0.5 goes back
    // to 0.5 / (1/3) + 2 = 3.5.
    localParamOn(index, mBreakpoints[index], scale);
    return (u - componentInterval(index).lowerBound()) / scale + mBreakpoints[index];
}

// Finds the first and last component a range covers and the local part used on each; components
// between them are covered whole. A range that covers none, such as [5, 5] at the end of
// breakpoints 0, 2, 5, comes out with first 2 above last 1, so callers must compare the two.
KvGeImpCompositeCurve3d::PieceRange KvGeImpCompositeCurve3d::piecesInRange(
    const KvGeImpInterval& range, const KvGeTol& tol) const {
    PieceRange pieces;
    const int n = mComponents.length();
    if (n == 0) return pieces;
    int i = 0;
    const double a = globalToLocalParam(range.lowerBound(), i);
    pieces.start = curveAt(i)->evalPoint(a);
    KvGeImpInterval first = componentInterval(i);
    KvGePoint3d end;
    if (curveAt(i)->hasEndPoint(end) && pieces.start.isEqualTo(end, tol)) {
        // At a joint the range begins on the next component, whole.
        ++i;
        if (i < n) first = componentInterval(i);
    } else {
        first.setLower(a);
    }
    int j = 0;
    const double b = globalToLocalParam(range.upperBound(), j);
    pieces.end = curveAt(j)->evalPoint(b);
    KvGeImpInterval last = componentInterval(j);
    KvGePoint3d start;
    if (curveAt(j)->hasStartPoint(start) && pieces.end.isEqualTo(start, tol)) {
        --j;
        if (j >= 0) last = componentInterval(j);
    } else {
        last.setUpper(b);
    }
    // Both bounds fall on one component: the lower comes from one range and the upper from the
    // other. Local [1, 3] and [0, 2] become [1, 2].
    if (i == j) {
        first.setUpper(last.upperBound());
        last = first;
    }
    pieces.first = i;
    pieces.last = j;
    pieces.firstRange = first;
    pieces.lastRange = last;
    return pieces;
}

// -------------------------------------------------------- entity interface

bool KvGeImpCompositeCurve3d::isKindOf(int code, bool asPublic) const {
    return code == type(asPublic) || KvGeImpCurve3d::isKindOf(code, asPublic);
}

int KvGeImpCompositeCurve3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kCompositeCurve3d;
}

KvGeImpObject* KvGeImpCompositeCurve3d::copyNear(const void* neighbour) const {
    return new (KvGeImpCompositeCurve3d::allocTag(), neighbour) KvGeImpCompositeCurve3d(*this);
}

KvGeImpObject* KvGeImpCompositeCurve3d::copy() const { return new KvGeImpCompositeCurve3d(*this); }

bool KvGeImpCompositeCurve3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    if (other.type(true) != type(true) ||
        !other.isKindOf(KvGeEntityType::kCompositeCurve3d, false))
        return false;
    const auto& that = static_cast<const KvGeImpCompositeCurve3d&>(other);
    const int n = numCurves();
    // Components are compared pairwise, so the same shape cut into different pieces does not count
    // as equal.
    if (mInterval != that.mInterval || that.numCurves() != n) return false;
    for (int i = 0; i < n; ++i)
        if (!curveAt(i)->isEqualTo(*that.curveAt(i), tol)) return false;
    return true;
}

KvGeImpEntity3d& KvGeImpCompositeCurve3d::transformBy(const KvGeMatrix3d& xform) {
    // The component curves themselves move, so others sharing them see the change.
    for (int i = 0; i < numCurves(); ++i) curveAt(i)->transformBy(xform);
    KvGeVector3d x(1.0, 0.0, 0.0);
    x.transformBy(xform);
    const double s = x.length();
    // The parameter keeps approximating arc length, and the interval follows
    // it; a rigid motion keeps both exactly, and a single component's own
    // interval does not change at all.
    if (numCurves() > 1 && std::fabs(s - 1.0) > kRigidScale) {
        // The first breakpoint stays and the rest spread out from it. With s = 2, breakpoints 0,
        // 2, 5 become 0, 4, 10 and the interval [1, 5] becomes [2, 10].
        const double origin = mBreakpoints[0];
        for (int i = 1; i < mBreakpoints.length(); ++i)
            mBreakpoints[i] = origin + (mBreakpoints[i] - origin) * s;
        if (mInterval.isBoundedBelow())
            mInterval.setLower(origin + (mInterval.lowerBound() - origin) * s);
        if (mInterval.isBoundedAbove())
            mInterval.setUpper(origin + (mInterval.upperBound() - origin) * s);
    }
    notifyTransformed(xform);
    return *this;
}

void* KvGeImpCompositeCurve3d::createExternalObject() {
    // The entry's parameter is declared as a handle, but it is handed the
    // implementation, which the library only records as its source.
    const auto& self = *reinterpret_cast<const KvGeEntity3d*>(static_cast<const void*>(this));
    return kvGeExtCreateCurveForCompositeCurve(self, nullptr);
}

// ------------------------------------------------------------- intervals

void KvGeImpCompositeCurve3d::getInterval(KvGeImpInterval& interval, bool, bool) const {
    interval = mInterval;
}

void KvGeImpCompositeCurve3d::setInterval(const KvGeImpInterval& interval, bool notify) {
    mInterval = interval;
    if (notify) notifyIntervalChanged();
}

void KvGeImpCompositeCurve3d::resetInterval() {
    if (mBreakpoints.isEmpty())
        mInterval.set(0.0, 0.0);
    else
        mInterval.set(mBreakpoints.first(), mBreakpoints.last());
    notifyIntervalChanged();
}

void KvGeImpCompositeCurve3d::reverseParam() {
    const int n = numCurves();
    for (int i = 0; i < n / 2; ++i) {
        void* swapped = mComponents[i];
        mComponents[i] = mComponents[n - 1 - i];
        mComponents[n - 1 - i] = swapped;
    }
    // The ends of the range stay and the inner breakpoints are mirrored: 0, 2, 5 becomes 0, 3, 5,
    // as the piece of length 3 now comes first. An interval [1, 5] turns into [0, 4].
    const int m = mBreakpoints.length();
    const double sum = m > 0 ? mBreakpoints.first() + mBreakpoints.last() : 0.0;
    // The copy is needed because the loop would otherwise read breakpoints it has already
    // mirrored.
    const KvGeDoubleArray old = mBreakpoints;
    for (int k = 1; k + 1 < m; ++k) mBreakpoints[k] = sum - old[m - 1 - k];
    if (mInterval.isBounded())
        mInterval.set(sum - mInterval.upperBound(), sum - mInterval.lowerBound());
    for (int i = 0; i < n; ++i) curveAt(i)->reverseParam();
    notifyModified();
}

// ------------------------------------------------------------ evaluation

KvGePoint3d KvGeImpCompositeCurve3d::evaluate(double t, int n,
                                              KvGeVector3dArray& derivatives) const {
    derivatives.setLogicalLength(0);
    int index = 0;
    double scale = 1.0;
    const double u = globalToLocalParam(t, index, scale);
    if (index < 0) return KvGePoint3d();
    const KvGePoint3d point = curveAt(index)->evaluate(u, n, derivatives);
    // Chain rule: derivative k is taken by the local parameter and needs scale to the power k, so
    // with scale 1/3 the second is multiplied by 1/9.
    double factor = 1.0;
    for (int k = 0; k < derivatives.length(); ++k) {
        factor *= scale;
        derivatives[k] *= factor;
    }
    return point;
}

KvGePoint3d KvGeImpCompositeCurve3d::evalPoint(double t) const {
    KvGeVector3dArray none;
    return evaluate(t, 0, none);
}

// Serves the record from a cached point on the component. While the parameter is unchanged and the
// point valid, only derivatives are fetched, so a higher order can be asked for later without
// locating the component again.
void KvGeImpCompositeCurve3d::fillEvalRecord(int order, CurveEvalRecord& record, bool) const {
    auto* data = static_cast<KvGeCompCrvEvalData*>(record.evaluatorData());
    if (!data) {
        data = new (KvGeCompCrvEvalData::allocTag(), this) KvGeCompCrvEvalData;
        if (data) record.setEvaluatorData(data);
    }
    const double t = record.parameter();
    if (!data) {
        // Without a cache the values are still right, only not kept.
        KvGeVector3dArray d;
        KvGePoint3d point = evaluate(t, order, d);
        const KvGeMatrix3d* xform = record.transform();
        if (xform) point.transformBy(*xform);
        record.setPoint(point);
        for (int k = 0; k < d.length(); ++k) {
            if (xform) d[k].transformBy(*xform);
            record.setDerivative(k + 1, d[k]);
        }
        return;
    }
    // A record whose values came from another has a point this cache never
    // saw: it is worked out again.
    if (!record.isPointValid() || !data->current || data->parameter != t) {
        int index = 0;
        double scale = 1.0;
        const double u = globalToLocalParam(t, index, scale);
        if (index < 0) {
            record.setPoint(KvGePoint3d());
            for (int k = 1; k <= CurveEvalRecord::kMaxOrder; ++k)
                record.setDerivative(k, KvGeVector3d());
            return;
        }
        const KvGeImpCurve3d* component = curveAt(index);
        while (data->entries.length() <= index)
            if (data->entries.append(nullptr) < 0) return;
        auto* entry = static_cast<KvGeImpPointOnCurve3d*>(data->entries[index]);
        // The list may have changed since the point was made, and a point tied to another curve
        // would give that curve's values.
        if (entry && entry->curve() != component) {
            delete entry;
            entry = nullptr;
            data->entries[index] = nullptr;
        }
        if (!entry) {
            entry = new (KvGeImpPointOnCurve3d::allocTag(), this) KvGeImpPointOnCurve3d(component);
            if (!entry) return;
            // Applied once, when the point is made, so what is read from it afterwards is not
            // transformed again.
            if (const KvGeMatrix3d* xform = record.transform()) entry->transformBy(*xform);
            data->entries[index] = entry;
        }
        entry->setParameter(u);
        data->current = entry;
        data->parameter = t;
        data->scale = scale;
        record.setPoint(entry->point());
    }
    double factor = 1.0;
    const int orders = order < CurveEvalRecord::kMaxOrder ? order : CurveEvalRecord::kMaxOrder;
    for (int k = 1; k <= orders; ++k) {
        factor *= data->scale;
        record.setDerivative(k, factor * data->current->derivative(k));
    }
}

// ---------------------------------------------------------------- shape

bool KvGeImpCompositeCurve3d::isPeriodic(double&) const { return false; }

bool KvGeImpCompositeCurve3d::isClosed(const KvGeTol& tol) const {
    const int n = numCurves();
    if (n == 0) return false;
    // Joining the outer ends decides only for the full range. The exact comparison works because
    // resetInterval and rebuildBreakpoints copy these same values; a trimmed curve is left to the
    // base class.
    if (!mInterval.isBounded() || mInterval.lowerBound() != mBreakpoints.first() ||
        mInterval.upperBound() != mBreakpoints.last())
        return KvGeImpCurve3d::isClosed(tol);
    KvGePoint3d start, end;
    return curveAt(0)->hasStartPoint(start) && curveAt(n - 1)->hasEndPoint(end) &&
           start.isEqualTo(end, tol);
}

bool KvGeImpCompositeCurve3d::isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const {
    const int n = numCurves();
    if (n == 0 || !curveAt(0)->isLinear(line, tol)) return false;
    // Each is compared with the first component's line, not with its neighbour's, so small
    // deviations cannot add up along the chain. line may have been written even when the answer is
    // false.
    for (int i = 1; i < n; ++i) {
        KvGeImpLinearEnt3d next;
        if (!curveAt(i)->isLinear(next, tol) || !next.isColinearTo(line, tol)) return false;
    }
    return true;
}

bool KvGeImpCompositeCurve3d::isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const {
    const int n = numCurves();
    if (n == 0) return false;
    // Straight components on one line fix no plane. The first line is remembered until a line off
    // it or a curved planar component fixes one, and everything after that must lie in it.
    bool fixed = false;
    bool haveLine = false;
    KvGeImpLinearEnt3d remembered;
    KvGeImpPlanarEnt result;
    for (int i = 0; i < n; ++i) {
        const KvGeImpCurve3d* curve = curveAt(i);
        KvGeImpLinearEnt3d line;
        if (curve->isLinear(line, tol)) {
            if (fixed) {
                if (!line.isOn(result, tol)) return false;
            } else if (!haveLine) {
                remembered = line;
                haveLine = true;
            } else if (!line.isColinearTo(remembered, tol)) {
                const KvGeVector3d normal =
                    line.directionVector().crossProduct(remembered.directionVector());
                // Parallel or skew lines fix no plane that holds both.
                if (normal.isZeroLength()) return false;
                result.set(line.pointOnLine(), normal);
                // Skew lines do give a normal, and are rejected here.
                if (!remembered.isOn(result, tol)) return false;
                fixed = true;
            }
            continue;
        }
        KvGeImpPlanarEnt own;
        if (!curve->isPlanar(own, tol)) return false;
        if (fixed) {
            if (!own.isCoplanarTo(result, tol)) return false;
        } else {
            // Earlier lines were all colinear with the remembered one, so testing that one is
            // enough.
            if (haveLine && !remembered.isOn(own, tol)) return false;
            result = own;
            fixed = true;
        }
    }
    // If all components lie on one line the answer is true, but plane is left untouched.
    if (fixed) plane = result;
    return true;
}

bool KvGeImpCompositeCurve3d::isDegenerateKind(int& kind, const KvGeTol& tol) const {
    const int n = numCurves();
    if (n == 0) return false;
    int last = 0;
    for (int i = 0; i < n; ++i)
        if (!curveAt(i)->isDegenerateKind(last, tol)) return false;
    kind = last;
    return true;
}

bool KvGeImpCompositeCurve3d::isDegenerateEntity(KvGeImpEntity3d*& entity,
                                                 const KvGeTol& tol) const {
    entity = nullptr;
    int kind = 0;
    KvGePoint3d start;
    if (!isDegenerateKind(kind, tol) || !hasStartPoint(start)) return false;
    auto* position = new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(start);
    // Recorded as serving a 2-D handle until a handle takes it.
    if (position && entityType() < 0) position->attach2d(nullptr, KvGeEntityType::kPosition2d);
    entity = position;
    return true;
}

// ------------------------------------------------------------- measures

double KvGeImpCompositeCurve3d::length(double from, double to, double tol) const {
    int first = 0, last = 0;
    const double a = globalToLocalParam(from, first);
    const double b = globalToLocalParam(to, last);
    if (first < 0) return 0.0;
    // From 1 to 4 over breakpoints 0, 2, 5 this adds the part of component 0 after 1 and the part
    // of component 1 before 4. from must not lie beyond to.
    double sum = 0.0;
    for (int i = first; i <= last; ++i) {
        const KvGeImpInterval range = componentInterval(i);
        sum += curveAt(i)->length(i == first ? a : range.lowerBound(),
                                  i == last ? b : range.upperBound(), tol);
    }
    return sum;
}

// Walks from datum one component at a time, taking each one's length off until the rest fits
// inside one. With lengths 2 and 3 and breakpoints 0, 2, 5, going 2.5 forward from 1 uses up 1 on
// the first and leaves 1.5 for the second, about 3.5. A negative length reverses the direction,
// and running off an end returns the outer breakpoint.
double KvGeImpCompositeCurve3d::paramAtLength(double datum, double length, bool forward,
                                              double tol) const {
    const int n = numCurves();
    if (n == 0 || length == 0.0) return datum;
    const bool ahead = length < 0.0 ? !forward : forward;
    double remaining = std::fabs(length);
    int g = 0;
    const double u = globalToLocalParam(datum, g);
    bool inDatum = true;
    for (;;) {
        if (g >= n) return mBreakpoints.last();
        if (g < 0) return mBreakpoints.first();
        const KvGeImpCurve3d* curve = curveAt(g);
        const KvGeImpInterval range = componentInterval(g);
        const double from = inDatum ? u : (ahead ? range.lowerBound() : range.upperBound());
        const double to = ahead ? range.upperBound() : range.lowerBound();
        const double piece = std::fabs(curve->length(ahead ? from : to, ahead ? to : from, tol));
        if (remaining < piece)
            return localToGlobalParam(curve->paramAtLength(from, remaining, ahead, tol), g);
        remaining -= piece;
        // An exact fit returns the breakpoint itself, free of conversion rounding.
        if (remaining == 0.0) return mBreakpoints[ahead ? g + 1 : g];
        g += ahead ? 1 : -1;
        inDatum = false;
    }
}

// ---------------------------------------------------------------- pieces

void KvGeImpCompositeCurve3d::split(double t, KvGeImpCurve3d*& first,
                                    KvGeImpCurve3d*& second) const {
    first = second = nullptr;
    // At an end one piece would be empty: there is no split there.
    if (!mInterval.contains(t) || mInterval.isEqualAtLower(t) || mInterval.isEqualAtUpper(t))
        return;
    // Both halves are full copies that keep all components and differ only in interval: [0, 5]
    // split at 3 gives [0, 3] and [3, 5]. If one copy fails the other is freed and both results
    // stay null; otherwise the caller owns them.
    std::unique_ptr<KvGeImpCompositeCurve3d> head(
        static_cast<KvGeImpCompositeCurve3d*>(copyNear(this)));
    std::unique_ptr<KvGeImpCompositeCurve3d> tail(
        static_cast<KvGeImpCompositeCurve3d*>(copyNear(this)));
    if (!head || !tail) return;
    setPieceType(head.get(), KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    setPieceType(tail.get(), KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    head->mInterval.setUpper(t);
    tail->mInterval.setLower(t);
    first = head.release();
    second = tail.release();
}

KvGeImpEntity3d* KvGeImpCompositeCurve3d::project(const KvGeImpPlanarEnt& plane,
                                                  const KvGeVector3d& direction,
                                                  const KvGeTol& tol) const {
    KvGePointerArray images;
    // A line seen along its own direction projects to a point, not a curve. The first such image
    // is kept in case no component gives a curve; otherwise it is freed on return.
    std::unique_ptr<KvGeImpEntity3d> point;
    for (int i = 0; i < numCurves(); ++i) {
        KvGeImpEntity3d* image = curveAt(i)->project(plane, direction, tol);
        if (!image) continue;
        if (image->isKindOf(KvGeEntityType::kCurve3d, false))
            images.append(image);
        else if (!point)
            point.reset(image);
        else
            delete image;
    }
    if (images.isEmpty()) return point.release();
    auto* made = new (KvGeImpCompositeCurve3d::allocTag(), this)
        KvGeImpCompositeCurve3d(images, true);
    setPieceType(made, KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    // Held by the new composite's links from now on, or by nobody.
    for (int i = 0; i < images.length(); ++i)
        static_cast<KvGeImpObject*>(images[i])->deleteIfUnkept();
    return made;
}
