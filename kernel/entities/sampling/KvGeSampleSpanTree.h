#pragma once

#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/entities/bounds/KvGeDirectionCone.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

// One parameter span of a curve's samples: its interval, the cells of its
// first, last and middle sample, and, once prepared, the bounding volume and
// the tangent cone of those samples.
class KvGeSampleSpan : public KvGeHeapObject<KvGeSampleSpan> {
public:
    // Unbounded, nothing prepared, no cells.
    KvGeSampleSpan() noexcept = default;
    // Deep; a volume whose edges could not be copied is marked unprepared,
    // so that a copy never claims less than its original.
    KvGeSampleSpan(const KvGeSampleSpan& other) noexcept;
    KvGeSampleSpan& operator=(const KvGeSampleSpan& other) noexcept;

    KvGeImpInterval interval{1e-12};
    KvGeBoundBlockN volume;
    KvGeDirectionCone cone;
    bool volumeValid = false;
    bool coneValid = false;
    int first = -1;
    int last = -1;
    int mid = -1;
};

class KvGeSampleSpanNode : public KvGeHeapObject<KvGeSampleSpanNode> {
public:
    explicit KvGeSampleSpanNode(const KvGeSampleSpan& s) noexcept : span(s) {}
    KvGeSampleSpanNode(const KvGeSampleSpanNode&) = delete;
    KvGeSampleSpanNode& operator=(const KvGeSampleSpanNode&) = delete;

    KvGeSampleSpan span;
    KvGeSampleSpanNode* left = nullptr;
    KvGeSampleSpanNode* right = nullptr;
};

// Binary tree of spans: a left child covers the lower half of its parent's
// range (samples first .. mid), a right child the upper half (mid .. last).
// Users add children on demand and walk it through `current`; the tree sets
// no depth limit. Nodes live next to the tree; when a node cannot be had the
// tree (or the child) is simply missing and `current` does not move.
class KvGeSampleSpanTree : public KvGeHeapObject<KvGeSampleSpanTree> {
public:
    explicit KvGeSampleSpanTree(const KvGeSampleSpan& span) noexcept;
    KvGeSampleSpanTree(const KvGeSampleSpanTree&) = delete;
    KvGeSampleSpanTree& operator=(const KvGeSampleSpanTree&) = delete;
    ~KvGeSampleSpanTree();

    // Deletes the node and everything below it, unhooking it from its parent
    // (or from the root); `current` becomes null when it goes with them.
    void deleteSubtree(KvGeSampleSpanNode* node) noexcept;

    KvGeSampleSpanNode* root() const noexcept { return mRoot; }
    KvGeSampleSpanNode* current() const noexcept { return mCurrent; }
    // The children of `current`; null without one.
    KvGeSampleSpanNode* left() const noexcept { return mCurrent ? mCurrent->left : nullptr; }
    KvGeSampleSpanNode* right() const noexcept { return mCurrent ? mCurrent->right : nullptr; }
    void goRoot() noexcept { mCurrent = mRoot; }
    void goLeft() noexcept { mCurrent = left(); }
    void goRight() noexcept { mCurrent = right(); }
    void setCurrent(KvGeSampleSpanNode* node) noexcept { mCurrent = node; }

    // A new node holding a copy of the span becomes that child of `current`
    // (replacing the subtree there) and `current` moves to it. False, nothing
    // changed, without a current node or when the node cannot be had.
    bool addLeft(const KvGeSampleSpan& span) noexcept;
    bool addRight(const KvGeSampleSpan& span) noexcept;
    // False without a current node.
    bool currentSpan(KvGeSampleSpan& out) const noexcept;
    bool setCurrentSpan(const KvGeSampleSpan& span) noexcept;

    // For `current` and every node below it: prepared volumes become A v + b,
    // prepared cones A c. `current` stays where it is.
    void transformSpans(const NmMatrix& a, const NmVector& b) noexcept;

private:
    bool addChild(KvGeSampleSpanNode*& child, const KvGeSampleSpan& span) noexcept;
    KvGeSampleSpanNode** linkTo(KvGeSampleSpanNode* node) noexcept;

    KvGeSampleSpanNode* mRoot = nullptr;
    KvGeSampleSpanNode* mCurrent = nullptr;
};
