#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpCurve3d;
class KvGeImpCurveCurveInt3d;

// A split point of the loop graph. The piece from a node to the next one
// on its curve is open when both ends say so; a closed piece is never
// opened again.
struct OffsetLoopNode : public KvGeHeapObject<OffsetLoopNode> {
    double param = 0.0;
    KvGePoint3d point;
    std::uint8_t forwardOpen = 1;
    std::uint8_t backwardOpen = 1;
    std::uint8_t rangeBoundary = 0;
    std::uint8_t rangeStartOpen = 0;
    std::uint8_t rangeEndOpen = 0;
    std::uint8_t curveFlag = 0;
    // One of the two nodes at a curve's ends.
    std::uint8_t curveEnd = 0;
    KvGeImpCurve3d* curve = nullptr;
    // The curve's nodes, a circle ascending by param.
    OffsetLoopNode* prev = this;
    OffsetLoopNode* next = this;
    // The nodes at the same place, a circle.
    OffsetLoopNode* ring = this;
    OffsetLoopNode* overlapPartner = nullptr;
    std::uint8_t overlapForward = 0;
    std::uint8_t overlapBackward = 0;
    int side = 0;
};

// A curve of a set handed to the two-set graph, with its two flags.
struct OffsetLoopSetCurve {
    KvGeImpCurve3d* curve = nullptr;
    // What is kept of the other set's curves lies to this curve's left, seen
    // along the set's normal (its right when false).
    bool sideFlag = false;
    // Carried by the curve's nodes into the loops' flags.
    bool curveFlag = false;
};

class OffsetLoopSetCurveArray : public KvGeArray<OffsetLoopSetCurve, OffsetLoopSetCurveArray> {
public:
    int append(KvGeImpCurve3d* curve, bool sideFlag, bool curveFlag) noexcept {
        return KvGeArray::append(OffsetLoopSetCurve{curve, sideFlag, curveFlag});
    }
    using KvGeArray::append;
};

// Curves that bound one side of a two-set graph; the curves are borrowed.
struct OffsetLoopCurveSet {
    OffsetLoopSetCurveArray curves;
    KvGeVector3d normal;
};

// The trimmed-offset loop builder. A raw offset (or the closed outline of
// an open curve's offsets) is split at its self-intersections; every piece
// between two split points is marked as walkable forwards or backwards by
// how the other branch meets it there, the ranges where the offset runs
// backwards and the fillers of concave joints are removed, and what is
// left is walked into closed loops (and, with a range left out, open
// chains). Each loop comes out as a zero-distance view of the curve, or a
// composite of such views and whole components.
class OffsetLoopGraph : public KvGeHeapObject<OffsetLoopGraph> {
public:
    // The graph of one raw offset curve. The side flag is true for an
    // offset to the left of the curve it was made from (positive distance);
    // the ranges are those to remove. A range, when given, is left out of
    // the loops: the walk runs only outside it, into open chains.
    OffsetLoopGraph(KvGeImpCurve3d* curve, const KvGeVector3d& normal, bool sideFlag,
                    const KvGeDoubleArray& startParams, const KvGeDoubleArray& endParams,
                    const KvGeImpInterval* range, const KvGeTol& tol);
    // The graph of where the curves of two sets meet: every curve is split
    // where it meets a curve of the other set, and each piece is left open
    // when it lies on the side the other curve's side flag keeps. Each curve
    // ends in two nodes carrying its own curve flag; ends of any curves that
    // meet are joined, so a set may be a chain of open curves. The meetings
    // are taken in the plane of set1's normal; set2's side flags are read
    // the other way round when its normal points against it.
    OffsetLoopGraph(const OffsetLoopCurveSet& set1, const OffsetLoopCurveSet& set2,
                    const KvGeTol& tol);
    ~OffsetLoopGraph();
    OffsetLoopGraph(const OffsetLoopGraph&) = delete;
    OffsetLoopGraph& operator=(const OffsetLoopGraph&) = delete;

    // Walks the open pieces into new curves, appended to loops with one
    // flag each (mode 0: both curves' flags set where the loop is told,
    // 1: the first set and the other clear, 2: either set); the input
    // curves no piece used go to leftoverCurves. The pieces walked are
    // used up. Whether the graph has any curve.
    bool collectLoops(KvGePointerArray& loops, KvGeIntArray& loopFlags, int mode,
                      KvGePointerArray& leftoverCurves);

    // The curve's nodes from its lowest parameter on (a circle through
    // next); null for a curve the graph does not hold.
    const OffsetLoopNode* firstNode(const KvGeImpCurve3d* curve) const;

private:
    // One curve at a meeting: where its nodes go and how they are flagged.
    struct Branch {
        KvGeImpCurve3d* curve;
        // Nodes within a thousandth of it in parameter are one.
        KvGeImpInterval window;
        int curveFlag;
        int side;
        // Read by the nodes of the other curve.
        bool sideFlag;
    };

    // The node on the curve at param, an existing one within a thousandth
    // of the window in parameter at the same point (other than exclude) or
    // a new one; null when none can be had.
    OffsetLoopNode* addNode(KvGeImpCurve3d* curve, double param, const KvGePoint3d& point,
                            int curveFlag, int side, const OffsetLoopNode* exclude,
                            const KvGeImpInterval& window);
    // The curve's two end nodes, in one ring when joinEnds.
    void addCurveEnds(KvGeImpCurve3d* curve, int curveFlag, int side, bool joinEnds = true);
    // Puts the end nodes of all curves that lie at one point in one ring.
    void joinMeetingEnds();
    // A node on each branch at a hit, in one ring, each piece left open as
    // the other branch's side flag says; false when a node cannot be had.
    bool addMeeting(const Branch& a, double u, int codeU, const Branch& b, double w, int codeW,
                    const KvGePoint3d& p);
    // Overlaps found while the curves meet, kept until every hit has its
    // node: the passes are paired where third branches cross them too.
    class OverlapList;
    // Every overlap of the meeting, onto the list.
    void collectOverlaps(KvGeImpCurveCurveInt3d& meeting, const Branch& a, const Branch& b,
                         OverlapList& found);
    // The two passes of each overlap paired at both ends (a hairpin's turn
    // being one node), then wherever a third branch meets both.
    void pairOverlaps(const OverlapList& found);
    void build(KvGeImpCurve3d& curve);
    void markRemoved(KvGeImpCurve3d& curve, double s, double e);
    // Joins a swallowtail that the search did not cut: true when it did.
    bool bridgeGap(KvGeImpCurve3d& curve, double beforeEnd, double afterStart, double width,
                   const KvGeImpInterval& before, const KvGeImpInterval& after);
    // Pairs two nodes where two passes of an overlap meet at one place, and
    // closes or joins the pieces the overlap runs along: an opposite overlap
    // is walked on neither pass, a same-direction one on one of them.
    void linkOverlap(OffsetLoopNode* node, OffsetLoopNode* partner, const KvGePoint3d& start,
                     const KvGePoint3d& end, bool sameDirection);
    // The node or its overlap partner, whichever pass the walk takes.
    OffsetLoopNode* preferredPass(OffsetLoopNode* node, bool forward) const;
    void settleFlags();
    bool isRealIntersection(const OffsetLoopNode* node) const;
    OffsetLoopNode* pickStart() const;
    // The path's pieces (pairs of nodes) from `first` on, as a new curve.
    KvGeImpCurve3d* assemble(const KvGePointerArray& from, const KvGePointerArray& to,
                             int first, bool forward, int mode, int& flag);

    KvGeVector3d mNormal;
    bool mSideFlag = false;
    KvGeTol mTol;
    KvGePointerArray mCurves{0, 4};
    KvGePointerArray mHeads{0, 4};
    KvGePointerArray mUnwalked{0, 4};
    KvGeDoubleArray mStarts{0, 8};
    KvGeDoubleArray mEnds{0, 8};
    KvGePoint3d mRangeStartPoint;
    KvGePoint3d mRangeEndPoint;
    KvGeImpInterval mRange{1e-12};
    bool mHasRange = false;
};
