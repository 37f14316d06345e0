/*
 * Cuts curves where they cross, touch or run along each other, closes the pieces that are not
 * wanted and chains the open ones into loops. Each curve has a circle of nodes linked by next and
 * prev, and nodes at one place share a ring. A piece's state is held twice, as forwardOpen on the
 * node where it begins and backwardOpen on the node where it ends. The constructors add nodes,
 * link overlaps and settle the flags; collectLoops comes after them and uses the flags up as it
 * walks.
 */
#include "kernel/splines/offset/OffsetLoopGraph.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeImpCurveCurveInt3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionConfiguration.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

namespace Code = KvGeIntersectionCode;

// Sub-ranges begin after a leading removal only when it is longer than
// this in parameter, or ends elsewhere.
constexpr double kLeadingGap = 0.1;
// A removal where the distance is within this part of the radius of
// curvature is an arc offset onto its centre: its turn is no swallowtail.
constexpr double kCentreReach = 0.01;
// The tangent lines of a swallowtail are taken this part of its width
// outside it.
constexpr double kTailStep = 0.01;
// Pieces on one curve whose ends are this near in parameter are one.
constexpr double kMergeGap = 0.001;
// A loop's last and first piece are joined into one only if they meet within this in parameter, a
// tighter test than kMergeGap.
constexpr double kWrapGap = 1e-6;

bool isComposite(const KvGeImpCurve3d& c) {
    return c.isKindOf(KvGeEntityType::kCompositeCurve3d, false);
}
bool isOffset(const KvGeImpCurve3d& c) { return c.isKindOf(KvGeEntityType::kOffsetCurve3d, false); }

KvGeImpInterval intervalOf(const KvGeImpCurve3d& c) {
    KvGeImpInterval r(1e-12);
    c.getInterval(r);
    return r;
}

// Goes once round the ring from a, which counts as a member of its own ring. The node a must not
// be null; a null b is just not found.
bool inRing(const OffsetLoopNode* a, const OffsetLoopNode* b) {
    const OffsetLoopNode* n = a;
    do {
        if (n == b) return true;
        n = n->ring;
    } while (n != a);
    return false;
}

void mergeRings(OffsetLoopNode* a, OffsetLoopNode* b) {
    if (!a || !b || inRing(a, b)) return;
    // Swapping the successors of nodes in two separate rings makes one ring of both: a-c and b-d
    // become a-d-b-c. Within a single ring the same swap would split it, hence the test above.
    std::swap(a->ring, b->ring);
}

// Whether the step from n to its next (previous) node runs round from a
// curve's last node to its first where the curve's ends do not meet: an
// open curve has no piece there.
bool runsOffEnd(const OffsetLoopNode* n, bool forward) {
    const OffsetLoopNode* m = forward ? n->next : n->prev;
    // A fall in parameter while going forward marks the place where the circle closes: on a curve
    // from 0 to 10 the node at 10 is followed by the one at 0. A lone node is its own neighbour
    // and does not wrap.
    const bool wraps = forward ? m->param < n->param : m->param > n->param;
    return wraps && !inRing(n, m);
}

// What a meeting's code leaves open of the pieces on either side.
void applyCode(OffsetLoopNode& node, int code, bool sideFlag) {
    const bool through = code == Code::kOverlapAfterFromLeft ||
                         code == Code::kOverlapAfterFromRight || code == Code::kOverlapThrough;
    const bool forward =
        through || (sideFlag ? (code == Code::kCrossingFromLeft ||
                                code == Code::kTangentBendsLess ||
                                code == Code::kOverlapBeforeToLeft)
                             : (code == Code::kCrossingFromRight ||
                                code == Code::kTangentBendsMore ||
                                code == Code::kOverlapBeforeToRight));
    const bool backThrough = code == Code::kOverlapBeforeToLeft ||
                             code == Code::kOverlapBeforeToRight || code == Code::kOverlapThrough;
    const bool backward =
        backThrough || (sideFlag ? (code == Code::kCrossingFromRight ||
                                    code == Code::kTangentBendsLess ||
                                    code == Code::kOverlapAfterFromLeft)
                                 : (code == Code::kCrossingFromLeft ||
                                    code == Code::kTangentBendsMore ||
                                    code == Code::kOverlapAfterFromRight));
    // Flags are closed here and never opened, so a node shared by several meetings keeps a piece
    // only if each of them allows it. With sideFlag true, kCrossingFromLeft keeps the forward
    // piece and closes the backward one; with it false the two change places. kOverlapThrough
    // closes neither and leaves both to linkOverlap.
    if (!forward) node.forwardOpen = 0;
    if (!backward) node.backwardOpen = 0;
}

// The branch before a swallowtail leaves it closed, the one after it
// open: the tail is cut off there.
bool isProperCut(bool sideFlag, int codeAfter, int codeBefore) {
    const auto in = [](int c, int a, int b, int d) { return c == a || c == b || c == d; };
    const bool leftAfter = in(codeAfter, Code::kCrossingFromLeft, Code::kTangentBendsLess,
                              Code::kOverlapBeforeToLeft);
    const bool rightBefore = in(codeBefore, Code::kCrossingFromRight, Code::kTangentBendsMore,
                                Code::kOverlapBeforeToRight);
    const bool rightAfter = in(codeAfter, Code::kCrossingFromRight, Code::kTangentBendsMore,
                               Code::kOverlapBeforeToRight);
    const bool leftBefore = in(codeBefore, Code::kCrossingFromLeft, Code::kTangentBendsLess,
                               Code::kOverlapBeforeToLeft);
    // With sideFlag true a plain crossing must be from the left on the later branch and from the
    // right on the earlier one. applyCode then keeps the later branch's forward piece and the
    // earlier one's backward piece, and so closes the tail between them.
    return sideFlag ? leftAfter && rightBefore : rightAfter && leftBefore;
}

// A loop and its flag go out together, or the loop goes.
void handOut(KvGeImpCurve3d* loop, int flag, KvGePointerArray& loops, KvGeIntArray& flags) {
    if (loops.append(loop) < 0) {
        delete loop;
    } else if (flags.append(flag) < 0) {
        // Taking the loop out again keeps both arrays equal in length, so that an index still
        // pairs a loop with its flag.
        loops.removeAt(loops.length() - 1);
        delete loop;
    }
}

// The last hit on the sub-range before a removal and the first on the one
// after it.
struct OffsetLoopGap {
    // Indexes of the sub-ranges on either side of the removal. Where the removal lies at the
    // closing of the curve, before is the last part and after the first.
    int before = 0, after = 0;
    int codeBefore = 0, codeAfter = 0;
    // The greatest parameter before the gap and the least one after it are chosen apart, so the
    // two need not come from the same hit.
    double paramBefore = 0.0, paramAfter = 0.0;
    bool hitBefore = false, hitAfter = false;
};

class OffsetLoopGapArray : public KvGeArray<OffsetLoopGap, OffsetLoopGapArray> {};

// One overlap of two branches (of one curve or two).
struct OffsetLoopOverlap {
    KvGeImpCurve3d* curve1 = nullptr;
    KvGeImpCurve3d* curve2 = nullptr;
    int curveFlag1 = 1, side1 = 0, curveFlag2 = 1, side2 = 0;
    // The point start belongs to lo1 on the first curve; on the second it belongs to lo2 when
    // sameDirection holds and to hi2 when it does not.
    double lo1 = 0.0, hi1 = 0.0, lo2 = 0.0, hi2 = 0.0;
    KvGePoint3d start, end;
    bool sameDirection = true;
    // The windows of the two branches are kept because addNode derives its matching distance from
    // them.
    double windowLo1 = 0.0, windowHi1 = 0.0, windowLo2 = 0.0, windowHi2 = 0.0;
};

}  // namespace

class OffsetLoopGraph::OverlapList : public KvGeArray<OffsetLoopOverlap, OffsetLoopGraph::OverlapList> {};

// ------------------------------------------------------------- building

OffsetLoopGraph::OffsetLoopGraph(KvGeImpCurve3d* curve, const KvGeVector3d& normal, bool sideFlag,
                                 const KvGeDoubleArray& startParams,
                                 const KvGeDoubleArray& endParams, const KvGeImpInterval* range,
                                 const KvGeTol& tol)
    : mNormal(normal), mSideFlag(sideFlag), mTol(tol), mStarts(startParams), mEnds(endParams) {
    // An unbounded range counts as none, and collectLoops then hands out closed loops only.
    if (range && range->isBounded()) {
        mRange = *range;
        mHasRange = true;
    }
    if (curve && intervalOf(*curve).isBounded()) build(*curve);
}

OffsetLoopGraph::OffsetLoopGraph(const OffsetLoopCurveSet& set1, const OffsetLoopCurveSet& set2,
                                 const KvGeTol& tol)
    : mNormal(set1.normal), mTol(tol) {
    const auto usable = [](const OffsetLoopSetCurve& entry) {
        return entry.curve && intervalOf(*entry.curve).isBounded();
    };
    // Every curve of both sets ends in its own nodes, with its own flag, so
    // that no piece runs past a curve's end; only ends that meet are one.
    const OffsetLoopCurveSet* sets[2] = {&set1, &set2};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < sets[s]->curves.length(); ++i) {
            const OffsetLoopSetCurve& entry = sets[s]->curves[i];
            // Ends are not joined here because a curve of a set may be open; joinMeetingEnds
            // compares the points instead.
            if (usable(entry)) addCurveEnds(entry.curve, entry.curveFlag, s, false);
        }
    joinMeetingEnds();

    // Seen from the other side, left and right change places.
    const bool flipped = set1.normal.dotProduct(set2.normal) < 0.0;
    OverlapList overlaps;
    for (int i = 0; i < set1.curves.length(); ++i) {
        const OffsetLoopSetCurve& first = set1.curves[i];
        if (!usable(first)) continue;
        const Branch a{first.curve, intervalOf(*first.curve), first.curveFlag, 0,
                       first.sideFlag};
        for (int j = 0; j < set2.curves.length(); ++j) {
            const OffsetLoopSetCurve& second = set2.curves[j];
            // A curve in both sets does not cut itself.
            if (!usable(second) || second.curve == first.curve) continue;
            // With opposed normals the flag is turned round: true becomes false and false becomes
            // true. Meetings are classified against the first set's normal alone, so the second
            // set's sides have to be told in its terms.
            const Branch b{second.curve, intervalOf(*second.curve), second.curveFlag, 1,
                           second.sideFlag != flipped};
            KvGeImpCurveCurveInt3d meeting(a.curve, b.curve, a.window, b.window, mNormal, mTol);
            const int count = meeting.intersectionCount();
            for (int h = 0; h < count; ++h) {
                double u = 0.0, w = 0.0;
                int codeU = 0, codeW = 0;
                meeting.intersectionParameters(h, u, w);
                meeting.intersectionConfigurations(h, codeU, codeW);
                addMeeting(a, u, codeU, b, w, codeW, meeting.intersectionPoint(h));
            }
            collectOverlaps(meeting, a, b, overlaps);
        }
    }
    // Waits until all pairs of curves have been met, because pairOverlaps also looks for crossing
    // nodes that lie inside an overlap.
    pairOverlaps(overlaps);
    settleFlags();
}

OffsetLoopGraph::~OffsetLoopGraph() {
    for (int i = 0; i < mHeads.length(); ++i) {
        auto* head = static_cast<OffsetLoopNode*>(mHeads[i]);
        OffsetLoopNode* n = head->next;
        // A node sits in one curve's circle only, whatever ring it shares, so going through the
        // circles frees it once. The head goes last because the loop ends by comparing with it.
        while (n != head) {
            OffsetLoopNode* following = n->next;
            delete n;
            n = following;
        }
        delete head;
    }
}

// Returns the node already standing for this place or inserts a new one; null means that no node
// could be made. A match must be near in parameter and also coincide in space, since a curve that
// crosses itself passes one point at distant parameters. When the nearest node is exclude, a new
// one is made, which keeps the two passes of a crossing apart.
OffsetLoopNode* OffsetLoopGraph::addNode(KvGeImpCurve3d* curve, double param,
                                         const KvGePoint3d& point, int curveFlag, int side,
                                         const OffsetLoopNode* exclude,
                                         const KvGeImpInterval& window) {
    const int index = mCurves.indexOf(curve);
    OffsetLoopNode* nearest = nullptr;
    if (index >= 0) {
        auto* head = static_cast<OffsetLoopNode*>(mHeads[index]);
        OffsetLoopNode* n = head;
        do {
            if (!nearest || std::fabs(n->param - param) < std::fabs(nearest->param - param))
                nearest = n;
            n = n->next;
        } while (n != head);
        // A window from 0 to 10 gives a reach of 0.01: parameter 5.005 can fall on a node at 5,
        // while 5.02 gets its own. A node that is reused keeps its own parameter, curveFlag and
        // side.
        const double reach = (window.upperBound() - window.lowerBound()) / 1000.0;
        if (nearest != exclude && std::fabs(nearest->param - param) <= reach &&
            nearest->point.isEqualTo(point, mTol))
            return nearest;
    }
    auto* node = new (OffsetLoopNode::allocTag(), this) OffsetLoopNode;
    if (!node) return nullptr;
    node->param = param;
    node->point = point;
    node->curve = curve;
    node->curveFlag = static_cast<std::uint8_t>(curveFlag);
    node->side = side;
    if (index < 0) {
        if (mCurves.append(curve) < 0 || mHeads.append(node) < 0) {
            // mCurves and mHeads are parallel, so a curve whose head could not be stored is taken
            // out again. Otherwise later lookups would pair curves with the wrong heads.
            if (mCurves.length() > mHeads.length()) mCurves.removeAt(mCurves.length() - 1);
            delete node;
            return nullptr;
        }
        return node;
    }
    // Next to the nearest keeps the circle ascending.
    OffsetLoopNode* after = param < nearest->param ? nearest->prev : nearest;
    node->prev = after;
    node->next = after->next;
    after->next->prev = node;
    after->next = node;
    // A smaller parameter takes over as head, so that scans of this curve and firstNode begin at
    // its low end.
    if (param < static_cast<OffsetLoopNode*>(mHeads[index])->param) mHeads[index] = node;
    return node;
}

void OffsetLoopGraph::addCurveEnds(KvGeImpCurve3d* curve, int curveFlag, int side,
                                   bool joinEnds) {
    KvGeImpInterval range(1e-12);
    KvGePoint3d start, end;
    curve->getIntervalAndEndPoints(range, start, end);
    OffsetLoopNode* first =
        addNode(curve, range.lowerBound(), start, curveFlag, side, nullptr, range);
    OffsetLoopNode* last = addNode(curve, range.upperBound(), end, curveFlag, side, first, range);
    if (!first || !last) return;
    // The circle links the last node to the first, but the curve has no piece there. Closing these
    // two flags keeps a walk from jumping across.
    first->backwardOpen = 0;
    first->curveEnd = 1;
    if (mHasRange) first->rangeBoundary = 1;
    last->forwardOpen = 0;
    last->curveEnd = 1;
    // The points are not compared here, unlike in joinMeetingEnds. One ring for both ends lets a
    // walk that reaches one of them go on from the other.
    if (joinEnds) mergeRings(first, last);
    // Curves wait in this list until assemble takes a piece of them; collectLoops hands back the
    // ones that remain.
    if (!mUnwalked.contains(curve)) mUnwalked.append(curve);
}

void OffsetLoopGraph::joinMeetingEnds() {
    KvGePointerArray ends;
    for (int c = 0; c < mHeads.length(); ++c) {
        auto* head = static_cast<OffsetLoopNode*>(mHeads[c]);
        OffsetLoopNode* n = head;
        do {
            if (n->curveEnd && ends.append(n) < 0) return;
            n = n->next;
        } while (n != head);
    }
    // Comparing every pair of ends finds the joints between curves as well as the two ends of one
    // closed curve. Three ends at one point come out as a single ring of three.
    for (int i = 0; i < ends.length(); ++i)
        for (int k = i + 1; k < ends.length(); ++k) {
            auto* a = static_cast<OffsetLoopNode*>(ends[i]);
            auto* b = static_cast<OffsetLoopNode*>(ends[k]);
            if (a->point.isEqualTo(b->point, mTol)) mergeRings(a, b);
        }
}

bool OffsetLoopGraph::addMeeting(const Branch& a, double u, int codeU, const Branch& b, double w,
                                 int codeW, const KvGePoint3d& p) {
    OffsetLoopNode* na = addNode(a.curve, u, p, a.curveFlag, a.side, nullptr, a.window);
    // Passing na as the node to exclude gives a curve that crosses itself one node for each pass,
    // even when the two parameters are close.
    OffsetLoopNode* nb = addNode(b.curve, w, p, b.curveFlag, b.side, na, b.window);
    if (!na || !nb) return false;
    // Which side of the other curve a piece lies on decides whether it stays.
    applyCode(*na, codeU, b.sideFlag);
    // The flags are crossed over on purpose: each node is judged by the side flag of the other
    // branch.
    applyCode(*nb, codeW, a.sideFlag);
    mergeRings(na, nb);
    return true;
}

void OffsetLoopGraph::collectOverlaps(KvGeImpCurveCurveInt3d& meeting, const Branch& a,
                                      const Branch& b, OverlapList& found) {
    // Only records the overlaps. Their nodes are made in pairOverlaps, once the crossings of the
    // whole search are in the graph.
    const int overlaps = meeting.overlapCount();
    for (int o = 0; o < overlaps; ++o) {
        KvGeImpInterval r1(1e-12), r2(1e-12);
        OffsetLoopOverlap ov;
        meeting.overlapRanges(o, r1, r2, ov.start, ov.end, ov.sameDirection);
        ov.curve1 = a.curve, ov.curveFlag1 = a.curveFlag, ov.side1 = a.side;
        ov.curve2 = b.curve, ov.curveFlag2 = b.curveFlag, ov.side2 = b.side;
        ov.lo1 = r1.lowerBound(), ov.hi1 = r1.upperBound();
        ov.lo2 = r2.lowerBound(), ov.hi2 = r2.upperBound();
        ov.windowLo1 = a.window.lowerBound(), ov.windowHi1 = a.window.upperBound();
        ov.windowLo2 = b.window.lowerBound(), ov.windowHi2 = b.window.upperBound();
        found.append(ov);
    }
}

void OffsetLoopGraph::pairOverlaps(const OverlapList& found) {
    // First pass: nodes for both ends of each overlap. Should the first curve run 2 to 4 and the
    // second 7 to 9 the other way, 2 is paired with 9 and 4 with 7, because start and end are
    // places in space and not parameter order.
    for (int o = 0; o < found.length(); ++o) {
        const OffsetLoopOverlap& ov = found[o];
        const KvGeImpInterval w1(ov.windowLo1, ov.windowHi1, 1e-12);
        const KvGeImpInterval w2(ov.windowLo2, ov.windowHi2, 1e-12);
        const bool same = ov.sameDirection;
        OffsetLoopNode* a0 = addNode(ov.curve1, ov.lo1, ov.start, ov.curveFlag1, ov.side1, nullptr, w1);
        OffsetLoopNode* a1 = addNode(ov.curve1, ov.hi1, ov.end, ov.curveFlag1, ov.side1, nullptr, w1);
        OffsetLoopNode* b0 =
            addNode(ov.curve2, same ? ov.lo2 : ov.hi2, ov.start, ov.curveFlag2, ov.side2, nullptr, w2);
        OffsetLoopNode* b1 =
            addNode(ov.curve2, same ? ov.hi2 : ov.lo2, ov.end, ov.curveFlag2, ov.side2, nullptr, w2);
        // Too short to have two ends: nothing runs along it.
        if (!a0 || !a1 || !b0 || !b1 || a0 == a1 || b0 == b1) continue;
        linkOverlap(a0, b0, ov.start, ov.end, same);
        linkOverlap(a1, b1, ov.start, ov.end, same);
        mergeRings(a0, b0);
        mergeRings(a1, b1);
    }
    // Second pass: a node strictly inside an overlap cuts it into shorter pieces, and these need
    // the same link as its ends. The partner is looked for in the node's own ring, on the second
    // curve and within the overlap's range there.
    for (int o = 0; o < found.length(); ++o) {
        const OffsetLoopOverlap& ov = found[o];
        const int index = mCurves.indexOf(ov.curve1);
        if (index < 0) continue;
        auto* head = static_cast<OffsetLoopNode*>(mHeads[index]);
        OffsetLoopNode* n = head;
        do {
            if (n->param > ov.lo1 && n->param < ov.hi1 && !n->point.isEqualTo(ov.start, mTol) &&
                !n->point.isEqualTo(ov.end, mTol))
                for (OffsetLoopNode* m = n->ring; m != n; m = m->ring)
                    if (m->curve == ov.curve2 && m->param >= ov.lo2 && m->param <= ov.hi2) {
                        linkOverlap(n, m, ov.start, ov.end, ov.sameDirection);
                        break;
                    }
            n = n->next;
        } while (n != head);
    }
}

void OffsetLoopGraph::markRemoved(KvGeImpCurve3d& curve, double s, double e) {
    const KvGeImpInterval whole = intervalOf(curve);
    OffsetLoopNode* a = addNode(&curve, s, curve.evalPoint(s), 1, 0, nullptr, whole);
    OffsetLoopNode* b = addNode(&curve, e, curve.evalPoint(e), 1, 0, a, whole);
    // The state of a piece is written at both its nodes: closing a forward also closes the
    // following node backward, and the same holds the other way round before b.
    if (a) a->forwardOpen = 0;
    if (b) b->backwardOpen = 0;
    if (a && a->next) a->next->backwardOpen = 0;
    if (b && b->prev) b->prev->forwardOpen = 0;
}

// The order of the steps matters. Crossings of the parts between removals come first, then
// overlaps, which need the crossing nodes. The range's own nodes are placed before the removals
// are marked, and the flags are spread last, when the single closures are known.
void OffsetLoopGraph::build(KvGeImpCurve3d& c) {
    const KvGeImpInterval whole = intervalOf(c);
    const double lo = whole.lowerBound(), hi = whole.upperBound();
    if (mHasRange) {
        mRangeStartPoint = c.evalPoint(mRange.lowerBound());
        mRangeEndPoint = c.evalPoint(mRange.upperBound());
    }
    addCurveEnds(&c, 1, 0);

    // The removals in ascending order.
    const int removals = std::min(mStarts.length(), mEnds.length());
    // An insertion sort on the starts that moves each end along with its start, so that index k
    // still names one removal. The parts and gaps below are built on this order.
    for (int i = 1; i < removals; ++i)
        for (int k = i; k > 0 && mStarts[k] < mStarts[k - 1]; --k) {
            std::swap(mStarts[k], mStarts[k - 1]);
            std::swap(mEnds[k], mEnds[k - 1]);
        }

    // The sub-ranges between the removals, and a gap record per removal.
    KvGeDoubleArray subLo, subHi;
    OffsetLoopGapArray gaps;
    if (removals == 0) {
        subLo.append(lo);
        subHi.append(hi);
    } else {
        // On a curve from 0 to 10, removals 2-3 and 6-7 leave the parts 0-2, 3-6 and 7-10, with
        // gaps (0, 1) and (1, 2). If the first removal is 0-1 instead, there is no leading part:
        // the parts are 1-6 and 7-10, and the first gap becomes (1, 0), across the closing of the
        // curve.
        const bool leading = mStarts[0] > lo + kLeadingGap ||
                             !c.evalPoint(mStarts[0]).isEqualTo(c.evalPoint(lo), mTol);
        if (leading) {
            subLo.append(lo);
            subHi.append(mStarts[0]);
        }
        for (int k = 0; k < removals; ++k) {
            OffsetLoopGap gap;
            gap.before = subLo.length() - 1;
            const bool trailing = k + 1 < removals || mEnds[k] < hi - kLeadingGap ||
                                  !c.evalPoint(mEnds[k]).isEqualTo(c.evalPoint(hi), mTol);
            if (trailing) {
                subLo.append(mEnds[k]);
                subHi.append(k + 1 < removals ? mStarts[k + 1] : hi);
            }
            // Without a trailing part the last removal comes before the first.
            gap.after = trailing ? subLo.length() - 1 : 0;
            gaps.append(gap);
        }
        // Without a leading part the first removal follows the last part.
        if (!leading && gaps.length() > 0) gaps[0].before = subLo.length() - 1;
    }

    // Every pair of sub-ranges met.
    KvGePoint3d curveEnd;
    c.hasEndPoint(curveEnd);
    const int subs = subLo.length();
    OverlapList overlapsFound;
    for (int i = 0; i < subs; ++i) {
        const KvGeImpInterval ri(subLo[i], subHi[i], 1e-12);
        // An empty part is skipped but keeps its place in the arrays, so the indexes held by the
        // gaps stay valid.
        if (!(ri.upperBound() > ri.lowerBound())) continue;
        // Starting at i also meets each part with itself, which finds a part's own crossings.
        for (int j = i; j < subs; ++j) {
            const KvGeImpInterval rj(subLo[j], subHi[j], 1e-12);
            if (!(rj.upperBound() > rj.lowerBound())) continue;
            const Branch bi{&c, ri, 1, 0, mSideFlag}, bj{&c, rj, 1, 0, mSideFlag};
            KvGeImpCurveCurveInt3d meeting(&c, &c, ri, rj, mNormal, mTol);
            const int count = meeting.intersectionCount();
            for (int h = 0; h < count; ++h) {
                double u = 0.0, w = 0.0;
                int codeU = 0, codeW = 0;
                meeting.intersectionParameters(h, u, w);
                meeting.intersectionConfigurations(h, codeU, codeW);
                const KvGePoint3d p = meeting.intersectionPoint(h);
                // The first and the last part meet where the curve closes.
                if (i == 0 && j == subs - 1 && i != j && p.isEqualTo(curveEnd, mTol)) continue;
                if (!addMeeting(bi, u, codeU, bj, w, codeW, p)) continue;
                for (int g = 0; g < gaps.length(); ++g) {
                    OffsetLoopGap& gap = gaps[g];
                    // The hit's parameter on the part before and after the gap.
                    double onBefore = 0.0, onAfter = 0.0;
                    int codeOnBefore = 0, codeOnAfter = 0;
                    if (gap.before == i && gap.after == j) {
                        onBefore = u, codeOnBefore = codeU, onAfter = w, codeOnAfter = codeW;
                    } else if (gap.before == j && gap.after == i) {
                        // Parts are met with i no greater than j, so a gap across the curve's
                        // closing has its before part as j. Parameters and codes then have to
                        // change places.
                        onBefore = w, codeOnBefore = codeW, onAfter = u, codeOnAfter = codeU;
                    } else {
                        continue;
                    }
                    // The hit nearest the removal on each side is the one that could cut off its
                    // tail, so later hits replace the record only when they lie nearer.
                    if (!gap.hitBefore || onBefore > gap.paramBefore) {
                        gap.hitBefore = true;
                        gap.paramBefore = onBefore;
                        gap.codeBefore = codeOnBefore;
                    }
                    if (!gap.hitAfter || onAfter < gap.paramAfter) {
                        gap.hitAfter = true;
                        gap.paramAfter = onAfter;
                        gap.codeAfter = codeOnAfter;
                    }
                }
            }
            collectOverlaps(meeting, bi, bj, overlapsFound);
        }
    }

    // Where the curve runs over itself.
    pairOverlaps(overlapsFound);

    // Removals below the range's start are the offset's; the ones in the
    // range are the outline's own and only part the search.
    int counted = removals;
    // Without a range all removals are marked below. With one, only those ending at or before its
    // start are: for a range starting at 10 and removals ending at 3, 6 and 12, counted is 2.
    if (mHasRange) {
        counted = 0;
        while (counted < removals && !(mEnds[counted] > mRange.lowerBound())) ++counted;
    }
    if (mHasRange) {
        double at = mRange.lowerBound();
        // If the last counted removal ends where the range starts, nothing usable lies between
        // them, so the boundary node moves back to the start of that removal.
        if (counted > 0 && mRangeStartPoint.isEqualTo(c.evalPoint(mEnds[counted - 1]), mTol))
            at = mStarts[counted - 1];
        if (OffsetLoopNode* n = addNode(&c, at, c.evalPoint(at), 1, 0, nullptr, whole)) {
            n->rangeBoundary = 1;
            // Holds whether the piece leading away from the range is open at this moment.
            // settleFlags reads it to keep that piece and close only the one inside the range.
            n->rangeStartOpen = n->backwardOpen;
        }
        at = mRange.upperBound();
        // Beyond the range's end a closed curve comes round to its beginning, so the removal to
        // compare with is the first one, and the boundary moves on to its end.
        if (counted > 0 && mRangeEndPoint.isEqualTo(c.evalPoint(mStarts[0]), mTol)) at = mEnds[0];
        if (OffsetLoopNode* n = addNode(&c, at, c.evalPoint(at), 1, 0, nullptr, whole)) {
            n->rangeBoundary = 1;
            n->rangeEndOpen = n->forwardOpen;
        }
    }

    for (int k = 0; k < counted; ++k) {
        const double s = mStarts[k], e = mEnds[k];
        bool keep = false;
        // An arc offset onto its centre turns over in a point, not a tail.
        int index = 0;
        // The middle of the removal picks the component to examine. On a composite it is turned
        // into that component's own parameter, because baseParam below expects the component's
        // parametrisation.
        double mid = (s + e) / 2.0;
        const KvGeImpCurve3d* piece = &c;
        if (isComposite(c)) {
            const auto& chain = static_cast<const KvGeImpCompositeCurve3d&>(c);
            mid = chain.globalToLocalParam(mid, index);
            piece = index >= 0 ? chain.curveAt(index) : nullptr;
        }
        if (piece && isOffset(*piece)) {
            const auto& offset = static_cast<const KvGeImpOffsetCurve3d&>(*piece);
            const KvGeImpOffsetCurve3d::Chain chain = offset.resolveChain();
            double k0 = 0.0;
            KvGeImpPointOnCurve3d onBase(chain.base);
            if (chain.base && chain.distance != 0.0 &&
                onBase.curvatureAtParameter(offset.baseParam(mid), k0) && k0 > 0.0) {
                const double d = std::fabs(chain.distance);
                // The radius is 1 / k0. With radius 5, a distance of 5.02 gives 0.02 / 5.02, about
                // 0.004, and the removal is left unmarked; a distance of 5.2 gives about 0.038,
                // and it is marked.
                keep = (d - 1.0 / k0) / d <= kCentreReach && (d - 1.0 / k0) / d >= -kCentreReach;
            }
        }
        if (keep) continue;
        markRemoved(c, s, e);
        // Gap k belongs to removal k because both follow the sorted order. Where the search found
        // no proper cut for the tail, bridgeGap tries to make one, which needs two different parts
        // to join.
        if (k < gaps.length()) {
            const OffsetLoopGap& gap = gaps[k];
            const bool cut = gap.hitBefore && gap.hitAfter &&
                             isProperCut(mSideFlag, gap.codeAfter, gap.codeBefore);
            if (!cut && gap.before != gap.after && gap.before >= 0 && gap.after >= 0 &&
                gap.before < subs && gap.after < subs)
                bridgeGap(c, subHi[gap.before], subLo[gap.after], e - s,
                          KvGeImpInterval(subLo[gap.before], subHi[gap.before], 1e-12),
                          KvGeImpInterval(subLo[gap.after], subHi[gap.after], 1e-12));
        }
    }

    if (isComposite(c)) {
        const auto& chain = static_cast<const KvGeImpCompositeCurve3d&>(c);
        KvGePointerArray invalid;
        // The component at index i spans breaks[i] to breaks[i + 1], so an invalid arc is closed
        // just like a removal.
        chain.getInvalidArcs(invalid);
        KvGeDoubleArray breaks;
        chain.getBreakpoints(breaks);
        for (int i = 0; i < chain.numCurves(); ++i)
            if (invalid.contains(chain.curveAt(i))) markRemoved(c, breaks[i], breaks[i + 1]);
    }
    settleFlags();
}

bool OffsetLoopGraph::bridgeGap(KvGeImpCurve3d& c, double beforeEnd, double afterStart,
                                double width, const KvGeImpInterval& before,
                                const KvGeImpInterval& after) {
    // Supplies the crossing that cuts off a tail when the search gave none. The tangent lines on
    // both sides of the removal are intersected, that guess is refined on the curve, and the
    // result is entered as a meeting. False means that no suitable crossing was found, and no flag
    // has then been changed. A removal 2 wide gives a step of 0.02.
    const double step = kTailStep * width;
    KvGeVector3dArray d1, d2;
    const double t1 = beforeEnd - step, t2 = afterStart + step;
    const KvGePoint3d p1 = c.evaluate(t1, 1, d1);
    const KvGePoint3d p2 = c.evaluate(t2, 1, d2);
    if (d1.isEmpty() || d2.isEmpty()) return false;
    // p1 + a d1 = p2 + b d2 in the plane of the normal.
    const KvGeVector3d n = mNormal.normal(kvGeGlobalTol);
    // Crossing the equation with d2 gives a, and crossing it with d1 gives b. For p1 (1, 0), d1
    // (1, 0), p2 (0, -1) and d2 (0, 1), det is 1, a is -1 and b is 1: the lines meet at the
    // origin. Parallel tangents make det zero.
    const double det = d1[0].crossProduct(d2[0]).dotProduct(n);
    if (det == 0.0) return false;
    const KvGeVector3d gap = p2 - p1;
    const double a = gap.crossProduct(d2[0]).dotProduct(n) / det;
    const double b = gap.crossProduct(d1[0]).dotProduct(n) / det;
    // The crossing must lie back along the earlier branch and ahead on the later one. Other signs
    // mean that the tangent lines do not close a tail.
    if (!(a < 0.0 && b > 0.0)) return false;
    // Straight lines have no second derivative, hence the zero vectors. This checks the turn
    // before any refinement is spent on it.
    const int code = Code::configurationCode(d2[0], KvGeVector3d(), d1[0], KvGeVector3d(), n, mTol);
    const int otherCode = Code::configurationCode(d1[0], KvGeVector3d(), d2[0], KvGeVector3d(), n,
                                                  mTol);
    if (!isProperCut(mSideFlag, otherCode, code)) return false;
    // Refined from where the lines meet, within the narrowed parts.
    double u = std::clamp(t1 + a, before.lowerBound() + step, before.upperBound() - step);
    double w = std::clamp(t2 + b, after.lowerBound() + step, after.upperBound() - step);
    KvGePoint3d meet;
    if (!c.refineIntersection(c, u, w, 2, meet, mTol)) return false;
    // Refinement may drift onto a part's end or out of it. Only a crossing strictly inside both
    // parts is a cut.
    if (!(u > before.lowerBound() && u < before.upperBound() && w > after.lowerBound() &&
          w < after.upperBound()))
        return false;
    const KvGeImpInterval whole = intervalOf(c);
    KvGeVector3dArray e1, e2;
    c.evaluate(u, 2, e1);
    c.evaluate(w, 2, e2);
    if (e1.length() < 2 || e2.length() < 2) return false;
    int codeU = 0, codeW = 0;
    // The codes are told again at the refined point with the true second derivatives, because the
    // flags must rest on the curve and not on its tangents.
    Code::configurationCodes(e1[0], e1[1], e2[0], e2[1], n, mTol, codeU, codeW);
    // Wired as in addMeeting, but the matching distance comes from the whole curve and not from
    // one part. Excluding nu keeps the two passes as separate nodes.
    OffsetLoopNode* nu = addNode(&c, u, meet, 1, 0, nullptr, whole);
    OffsetLoopNode* nw = addNode(&c, w, meet, 1, 0, nu, whole);
    if (!nu || !nw) return false;
    applyCode(*nu, codeU, mSideFlag);
    applyCode(*nw, codeW, mSideFlag);
    mergeRings(nu, nw);
    return true;
}

namespace {

using NodeFlag = std::uint8_t OffsetLoopNode::*;

// The node's piece on one side runs along the overlap: the partner's piece
// the same way shares its fate, or, when the partner runs the other way,
// both pieces there close (the overlap is walked on neither).
void linkOverlapSide(OffsetLoopNode* node, OffsetLoopNode* partner, NodeFlag open, NodeFlag overlap,
                     NodeFlag otherOpen, NodeFlag otherOverlap, bool sameDirection) {
    // The flags come in as member pointers, so one routine serves both ways along the curve. In
    // the same direction the two passes share one state: open 1 and 0 give 0 on both. In opposite
    // directions the partner's other flag is the one that lies on the overlap.
    node->*overlap = 1;
    if (sameDirection) {
        const std::uint8_t both = node->*open && partner->*open;
        node->*open = partner->*open = both;
        partner->*overlap = 1;
    } else {
        node->*open = 0;
        partner->*otherOpen = 0;
        partner->*otherOverlap = 1;
    }
}

}  // namespace

void OffsetLoopGraph::linkOverlap(OffsetLoopNode* node, OffsetLoopNode* partner,
                                  const KvGePoint3d& start, const KvGePoint3d& end,
                                  bool sameDirection) {
    if (!node || !partner) return;
    if (node != partner) {
        // A node holds one partner, so linking it again to another node replaces the earlier link.
        node->overlapPartner = partner;
        partner->overlapPartner = node;
    }
    using Node = OffsetLoopNode;
    // Where the overlap lies is told by position: a node away from start has it behind, and one
    // away from end has it ahead. A node at the start thus links only its forward piece, one at
    // the end only its backward piece, and one inside links both.
    if (!node->point.isEqualTo(start, mTol))
        linkOverlapSide(node, partner, &Node::backwardOpen, &Node::overlapBackward, &Node::forwardOpen,
                        &Node::overlapForward, sameDirection);
    if (!node->point.isEqualTo(end, mTol))
        linkOverlapSide(node, partner, &Node::forwardOpen, &Node::overlapForward, &Node::backwardOpen,
                        &Node::overlapBackward, sameDirection);
}

bool OffsetLoopGraph::isRealIntersection(const OffsetLoopNode* node) const {
    // Curves that only end where they meet (a closed curve's two ends, the
    // joints of a chain) cross nothing there.
    for (const OffsetLoopNode* n = node->ring; n != node; n = n->ring)
        if (!(n->curveEnd && node->curveEnd)) return true;
    // A node alone in its ring also ends here: it divides the curve without anything meeting it.
    return false;
}

void OffsetLoopGraph::settleFlags() {
    for (int c = 0; c < mHeads.length(); ++c) {
        auto* head = static_cast<OffsetLoopNode*>(mHeads[c]);
        OffsetLoopNode* n = head;
        do {
            // Makes both ends of a piece agree and then carries the closure on. Between two real
            // intersections a curve changes sides with nothing, so the stretch shares one fate: if
            // A and B are real and x and y lie between them, closing A forward also closes A-x,
            // x-y and y-B. The spread stops at a real intersection, at a node of the same ring or
            // at the end of an open curve.
            if (!n->backwardOpen) {
                n->prev->forwardOpen = 0;
                if (isRealIntersection(n) && !runsOffEnd(n, false))
                    for (OffsetLoopNode* m = n->prev;
                         m != n && !isRealIntersection(m) && !inRing(m, n); m = m->prev) {
                        m->backwardOpen = 0;
                        m->prev->forwardOpen = 0;
                        if (runsOffEnd(m, false)) break;
                    }
            }
            if (!n->forwardOpen) {
                n->next->backwardOpen = 0;
                if (isRealIntersection(n) && !runsOffEnd(n, true))
                    for (OffsetLoopNode* m = n->next;
                         m != n && !isRealIntersection(m) && !inRing(m, n); m = m->next) {
                        m->forwardOpen = 0;
                        m->next->backwardOpen = 0;
                        if (runsOffEnd(m, true)) break;
                    }
            }
            n = n->next;
        } while (n != head);
    }
    if (!mHasRange) return;
    // The range itself is closed to walking. This comes after the spreading, so that these
    // closures do not run on past the range's ends. A range 5 wide also takes in nodes up to 0.005
    // outside it.
    const double reach = (mRange.upperBound() - mRange.lowerBound()) / 1000.0;
    for (int c = 0; c < mHeads.length(); ++c) {
        auto* head = static_cast<OffsetLoopNode*>(mHeads[c]);
        OffsetLoopNode* n = head;
        do {
            // A boundary node with an open outer piece loses only the piece that leads into the
            // range. This test has to come before the one on the parameter, which would close both
            // sides.
            if (n->rangeBoundary && n->rangeStartOpen) {
                n->forwardOpen = 0;
                n->next->backwardOpen = 0;
            } else if (n->rangeBoundary && n->rangeEndOpen) {
                n->backwardOpen = 0;
                n->prev->forwardOpen = 0;
            } else if (n->param >= mRange.lowerBound() - reach &&
                       n->param <= mRange.upperBound() + reach) {
                n->forwardOpen = n->backwardOpen = 0;
                n->next->backwardOpen = 0;
                n->prev->forwardOpen = 0;
            }
            n = n->next;
        } while (n != head);
    }
}

// Null for a curve that has no nodes in this graph; otherwise the head from which the circle can
// be followed by next.
const OffsetLoopNode* OffsetLoopGraph::firstNode(const KvGeImpCurve3d* curve) const {
    const int index = mCurves.indexOf(curve);
    return index >= 0 ? static_cast<const OffsetLoopNode*>(mHeads[index]) : nullptr;
}

// --------------------------------------------------------------- walking

OffsetLoopNode* OffsetLoopGraph::pickStart() const {
    OffsetLoopNode* found[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int c = 0; c < mHeads.length(); ++c) {
        auto* head = static_cast<OffsetLoopNode*>(mHeads[c]);
        OffsetLoopNode* n = head;
        do {
            // A lower slot is a better start: range boundaries come before other nodes, and a
            // forward piece before a backward one. A node off the boundary with only its backward
            // piece open falls in slot 3. Starting at a boundary lets an open chain be walked from
            // its end and not from its middle.
            const int slot = (n->rangeBoundary ? 0 : 2) + (n->forwardOpen ? 0 : 1);
            if ((n->forwardOpen || n->backwardOpen) && !found[slot]) found[slot] = n;
            n = n->next;
        } while (n != head);
    }
    for (OffsetLoopNode* n : found)
        if (n) return n;
    return nullptr;
}

OffsetLoopNode* OffsetLoopGraph::preferredPass(OffsetLoopNode* node, bool forward) const {
    OffsetLoopNode* partner = node->overlapPartner;
    // The partner is a choice only if its piece in the walking direction is open and lies on the
    // overlap as well; otherwise the walk stays on its own node.
    if (!partner || !(forward ? partner->forwardOpen && partner->overlapForward
                              : partner->backwardOpen && partner->overlapBackward))
        return node;
    // The second set's pass gives way to the first's.
    if (node->side == 1 && partner->side == 0) return partner;
    if (node->side != 0 || partner->side != 0 || !isComposite(*node->curve)) return node;
    // The pass along an exact offset keeps the loop on offsets: told in the
    // middle of the piece to walk, not at a joint its end may sit on.
    const OffsetLoopNode* beyond = forward ? partner->next : partner->prev;
    const auto& chain = static_cast<const KvGeImpCompositeCurve3d&>(*node->curve);
    int index = -1;
    // With the partner at 4 and its neighbour at 6, the component is looked up at 5.
    chain.globalToLocalParam((partner->param + beyond->param) / 2.0, index);
    const KvGeImpCurve3d* piece = index >= 0 ? chain.curveAt(index) : nullptr;
    return piece && piece->exactOffsetBase() ? partner : node;
}

bool OffsetLoopGraph::collectLoops(KvGePointerArray& loops, KvGeIntArray& loopFlags, int mode,
                                   KvGePointerArray& leftoverCurves) {
    // Parallel lists of the pieces walked so far: piece i leaves from[i] and reaches to[i].
    KvGePointerArray from, to;
    // Every step closes a piece: the walk ends.
    while (OffsetLoopNode* start = pickStart()) {
        // The direction is chosen once for each start and kept through the whole walk, also when
        // the walk changes to another curve.
        const bool forward = start->forwardOpen != 0;
        from.setLogicalLength(0);
        to.setLogicalLength(0);
        OffsetLoopNode* at = start;
        bool done = false;
        while (!done) {
            OffsetLoopNode* leaving = nullptr;
            // Looks round the ring for a node whose piece in this direction is open, beginning
            // with the node just reached, so the walk stays on its curve when it can.
            OffsetLoopNode* n = at;
            do {
                if (forward ? n->forwardOpen : n->backwardOpen) {
                    leaving = n;
                    break;
                }
                n = n->ring;
            } while (n != at);
            // A dead end: no open piece leaves this place. What has been walked stays in the lists
            // and is dealt with after the loop.
            if (!leaving) break;
            leaving = preferredPass(leaving, forward);
            OffsetLoopNode* reached = forward ? leaving->next : leaving->prev;
            if (forward) {
                // The piece is closed at both ends as soon as it is taken, so it cannot be walked
                // twice, in this direction or the other.
                leaving->forwardOpen = 0;
                reached->backwardOpen = 0;
            } else {
                leaving->backwardOpen = 0;
                reached->forwardOpen = 0;
            }
            // The other pass of an overlap alongside is used up with it.
            OffsetLoopNode* partner = leaving->overlapPartner;
            if (partner && (forward ? leaving->overlapForward : leaving->overlapBackward)) {
                const bool along = forward ? partner->overlapForward : partner->overlapBackward;
                // Closes the partner's pass in the walking direction if that one is marked as
                // overlap, otherwise its opposite. Walking backward with the partner's
                // overlapBackward set, along is true and forward false, so the else branch closes
                // the partner's backward piece.
                if (along == forward) {
                    partner->forwardOpen = 0;
                    partner->next->backwardOpen = 0;
                } else {
                    partner->backwardOpen = 0;
                    partner->prev->forwardOpen = 0;
                }
            }
            if (from.append(leaving) < 0 || to.append(reached) < 0) return !mCurves.isEmpty();
            int closing = -1;
            // Reaching the ring of an earlier start closes a loop. If the fourth piece ends where
            // the second began, pieces two to four are assembled, the lists are cut back to the
            // first piece and the walk goes on from there. It is finished when the loop closes at
            // the very first piece.
            for (int i = 0; i < from.length() && closing < 0; ++i)
                if (inRing(reached, static_cast<OffsetLoopNode*>(from[i]))) closing = i;
            if (closing >= 0) {
                int flag = 0;
                if (KvGeImpCurve3d* loop = assemble(from, to, closing, forward, mode, flag))
                    handOut(loop, flag, loops, loopFlags);
                from.setLogicalLength(closing);
                to.setLogicalLength(closing);
                done = closing == 0;
            }
            at = reached;
        }
        // With a range, what is left after a dead end is an open chain and is handed out as well.
        // Without a range it is dropped.
        if (!done && !from.isEmpty() && mHasRange) {
            int flag = 0;
            if (KvGeImpCurve3d* chain = assemble(from, to, 0, forward, mode, flag))
                handOut(chain, flag, loops, loopFlags);
        }
    }
    // These are the curves of which assemble took no piece.
    leftoverCurves = mUnwalked;
    return !mCurves.isEmpty();
}

KvGeImpCurve3d* OffsetLoopGraph::assemble(const KvGePointerArray& from, const KvGePointerArray& to,
                                          int first, bool forward, int mode, int& flag) {
    // The pieces, consecutive ones on one curve merged.
    KvGePointerArray curves;
    KvGeDoubleArray a, b;
    for (int i = first; i < from.length(); ++i) {
        const auto* f = static_cast<const OffsetLoopNode*>(from[i]);
        const auto* t = static_cast<const OffsetLoopNode*>(to[i]);
        // Nodes where nothing was left or joined need not split the result: on one curve 2 to 4
        // and then 4 to 7 become 2 to 7. Walking backward works alike, with a greater than b.
        if (!curves.isEmpty() && curves.last() == f->curve &&
            std::fabs(b.last() - f->param) <= kMergeGap) {
            b.last() = t->param;
            continue;
        }
        if (curves.append(f->curve) < 0 || a.append(f->param) < 0 || b.append(t->param) < 0)
            return nullptr;
    }
    // The walk may have started in the middle of a piece. A first piece 3 to 5 and a last one 1 to
    // 3 on the same curve become 1 to 5, held in the first place.
    if (curves.length() > 1 && curves.last() == curves.first() &&
        std::fabs(b.last() - a.first()) <= kWrapGap) {
        a.first() = a.last();
        curves.removeAt(curves.length() - 1);
        a.removeAt(a.length() - 1);
        b.removeAt(b.length() - 1);
    }

    // The loop's flag, told at the first piece that decides it.
    flag = 0;
    for (int i = first; i < from.length() && !flag; ++i) {
        const auto* f = static_cast<const OffsetLoopNode*>(from[i]);
        // Compares the node a piece leaves with the one at which the piece before it arrived; for
        // the first piece that is the end of the last. The flag of a side 1 node goes into c and
        // the other into other. In mode 1, a side 1 node with flag 1 met from a node with flag 0
        // sets the result.
        const auto* u = static_cast<const OffsetLoopNode*>(to[i > first ? i - 1 : to.length() - 1]);
        const bool c = (f->side == 1 ? f->curveFlag : u->curveFlag) != 0;
        const bool other = (f->side == 1 ? u->curveFlag : f->curveFlag) != 0;
        if ((mode == 0 && c && other) || (mode == 1 && c && !other) || (mode == 2 && (c || other)))
            flag = 1;
    }

    // A piece that cannot be had spoils the loop: no loop comes out with a
    // gap in it, and what was made for it goes.
    KvGePointerArray pieces;
    KvGeIntArray owned;
    bool failed = false;
    const auto keep = [&](KvGeImpCurve3d* piece, int made) {
        // After the first failure further new pieces are deleted at once, while borrowed ones are
        // left alone. The two lists stay equal in length, so that owned[i] always speaks of
        // pieces[i].
        if (failed || pieces.append(piece) < 0 || owned.append(made) < 0) {
            if (pieces.length() > owned.length()) pieces.removeAt(pieces.length() - 1);
            if (made) delete piece;
            failed = true;
        }
    };
    for (int i = 0; i < curves.length() && !failed; ++i) {
        auto* curve = static_cast<KvGeImpCurve3d*>(curves[i]);
        const int unwalked = mUnwalked.indexOf(curve);
        if (unwalked >= 0) mUnwalked.removeAt(unwalked);
        // An offset by zero serves as a view: it can be given its own interval and direction
        // without changing the curve it looks at.
        auto* view = new (KvGeImpOffsetCurve3d::allocTag(), curve)
            KvGeImpOffsetCurve3d(curve, KvGeVector3d(), 0.0, false);
        if (!view || !view->curve()) {
            delete view;
            failed = true;
            break;
        }
        curve->setPieceType(view, KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
        // An interval needs ascending bounds, while a backward walk gives them descending: 7 to 2
        // is set as 2 to 7 and then reversed.
        const double lo = std::min(a[i], b[i]), hi = std::max(a[i], b[i]);
        view->setInterval(KvGeImpInterval(lo, hi, 1e-12), false);
        if (!forward) view->reverseParam();
        KvGePointerArray split;
        KvGeIntArray made;
        if (!view->explode(split, made)) {
            // A view that does not come apart is itself the piece, and it was made here.
            keep(view, 1);
            continue;
        }
        // Once the view has been split, its parts take its place and the view is no longer needed.
        delete view;
        if (split.length() == 1 && !(made.length() == 1 && made[0])) {
            // A whole component alone: seen through a view of it, so that
            // the outline keeps its own.
            auto* whole = static_cast<KvGeImpCurve3d*>(split[0]);
            auto* own = new (KvGeImpOffsetCurve3d::allocTag(), whole)
                KvGeImpOffsetCurve3d(whole, KvGeVector3d(), 0.0, false);
            if (!own || !own->curve()) {
                delete own;
                failed = true;
                break;
            }
            whole->setPieceType(own, KvGeEntityType::kOffsetCurve3d,
                                KvGeEntityType::kOffsetCurve2d);
            own->setInterval(intervalOf(*whole), false);
            keep(own, 1);
            continue;
        }
        // Parts that explode made are owned here; a part with no entry in made is treated as
        // borrowed and is not deleted.
        for (int k = 0; k < split.length(); ++k)
            keep(static_cast<KvGeImpCurve3d*>(split[k]), k < made.length() ? made[k] : 0);
    }
    KvGeImpCompositeCurve3d* chain = nullptr;
    if (!failed && pieces.length() > 1) {
        auto* base = static_cast<KvGeImpCurve3d*>(curves[0]);
        chain = new (KvGeImpCompositeCurve3d::allocTag(), base)
            KvGeImpCompositeCurve3d(pieces, true);
        if (chain)
            base->setPieceType(chain, KvGeEntityType::kCompositeCurve3d,
                               KvGeEntityType::kCompositeCurve2d);
        failed = !chain;
    }
    // On failure only the pieces made here are deleted; components borrowed from the curves stay
    // untouched.
    if (failed) {
        for (int i = 0; i < pieces.length(); ++i)
            if (owned[i]) delete static_cast<KvGeImpCurve3d*>(pieces[i]);
        return nullptr;
    }
    if (pieces.isEmpty()) return nullptr;
    // A single piece needs no composite and goes to the caller as it is.
    if (pieces.length() == 1) return static_cast<KvGeImpCurve3d*>(pieces[0]);
    // The composite's links alone keep the new pieces from now on.
    for (int i = 0; i < pieces.length(); ++i)
        if (owned[i]) static_cast<KvGeImpCurve3d*>(pieces[i])->deleteIfUnkept();
    return chain;
}
