// Spans of a curve's samples and the binary tree that refines them.
#include "kernel/entities/sampling/KvGeSampleSpanTree.h"

namespace {

// The slot holding `node` in the subtree under `slot`, or null.
KvGeSampleSpanNode** findSlot(KvGeSampleSpanNode** slot, const KvGeSampleSpanNode* node) noexcept {
    // The search goes depth first, left before right, and returns the address of the link rather
    // than the node, so the caller can clear it whether it is the root pointer or a child pointer.
    if (!*slot) return nullptr;
    if (*slot == node) return slot;
    if (KvGeSampleSpanNode** found = findSlot(&(*slot)->left, node)) return found;
    return findSlot(&(*slot)->right, node);
}

void transformSpan(KvGeSampleSpan& s, const NmMatrix& a, const NmVector& b) noexcept {
    if (s.volumeValid) {
        // The matrix goes first and the shift second, which yields A v + b; the other order would
        // give A (v + b).
        s.volume.transformBy(a);
        s.volume.translateBy(b);
        // A volume that lost its storage on the way must be fitted again.
        if (s.volume.dimension() != a.rows()) s.volumeValid = false;
    }
    // A cone holds directions, which a translation leaves alone, so b has no part here.
    if (s.coneValid) s.cone.transformBy(a);
}

void transformSubtree(KvGeSampleSpanNode* node, const NmMatrix& a, const NmVector& b) noexcept {
    // The loop follows right links and only left links recurse, so the call depth grows with the
    // left turns on a path, not with its whole length.
    for (; node; node = node->right) {
        transformSpan(node->span, a, b);
        transformSubtree(node->left, a, b);
    }
}

}  // namespace

// ------------------------------------------------------------------ spans

KvGeSampleSpan::KvGeSampleSpan(const KvGeSampleSpan& other) noexcept
    : interval(other.interval), volume(other.volume), cone(other.cone),
      volumeValid(other.volumeValid), coneValid(other.coneValid), first(other.first),
      last(other.last), mid(other.mid) {
    // The members are already copied here, so a count that differs from the source shows that the
    // copy fell short, and the flag is dropped.
    if (volume.edgeCount() != other.volume.edgeCount()) volumeValid = false;
    if (cone.dimension() != other.cone.dimension()) coneValid = false;
}

KvGeSampleSpan& KvGeSampleSpan::operator=(const KvGeSampleSpan& other) noexcept {
    if (this == &other) return *this;
    interval = other.interval;
    volume = other.volume;
    cone = other.cone;
    volumeValid = other.volumeValid && volume.edgeCount() == other.volume.edgeCount();
    coneValid = other.coneValid && cone.dimension() == other.cone.dimension();
    first = other.first;
    last = other.last;
    mid = other.mid;
    return *this;
}

// ------------------------------------------------------------------- tree

KvGeSampleSpanTree::KvGeSampleSpanTree(const KvGeSampleSpan& span) noexcept {
    mRoot = mCurrent = new (KvGeSampleSpanNode::allocTag(), this) KvGeSampleSpanNode(span);
}

KvGeSampleSpanTree::~KvGeSampleSpanTree() { deleteSubtree(mRoot); }

KvGeSampleSpanNode** KvGeSampleSpanTree::linkTo(KvGeSampleSpanNode* node) noexcept {
    return node ? findSlot(&mRoot, node) : nullptr;
}

void KvGeSampleSpanTree::deleteSubtree(KvGeSampleSpanNode* node) noexcept {
    // Looking the link up first means that null, or a node that is not in this tree, is left
    // alone.
    KvGeSampleSpanNode** slot = linkTo(node);
    if (!slot) return;
    *slot = nullptr;
    // Rotating left children up deletes the nodes in order without a stack,
    // however deep the tree has grown.
    while (node) {
        // Take a node B with left child A and right child C: A is rotated above B, then A, B and C
        // are deleted in that order.
        if (KvGeSampleSpanNode* l = node->left) {
            node->left = l->right;
            l->right = node;
            node = l;
        } else {
            KvGeSampleSpanNode* r = node->right;
            if (node == mCurrent) mCurrent = nullptr;
            delete node;
            node = r;
        }
    }
}

bool KvGeSampleSpanTree::addChild(KvGeSampleSpanNode*& child, const KvGeSampleSpan& span) noexcept {
    // The node is built before the old child goes, so a failed allocation leaves the tree as it
    // was, and a span that lies in the old subtree is copied while it still exists.
    auto* node = new (KvGeSampleSpanNode::allocTag(), this) KvGeSampleSpanNode(span);
    if (!node) return false;
    // A child already there would otherwise be lost.
    if (child) deleteSubtree(child);
    child = node;
    // A following addRight would hang below this new node, so a caller adding both halves must
    // return to the parent in between.
    mCurrent = node;
    return true;
}

bool KvGeSampleSpanTree::addLeft(const KvGeSampleSpan& span) noexcept {
    return mCurrent && addChild(mCurrent->left, span);
}

bool KvGeSampleSpanTree::addRight(const KvGeSampleSpan& span) noexcept {
    return mCurrent && addChild(mCurrent->right, span);
}

bool KvGeSampleSpanTree::currentSpan(KvGeSampleSpan& out) const noexcept {
    if (!mCurrent) return false;
    out = mCurrent->span;
    return true;
}

bool KvGeSampleSpanTree::setCurrentSpan(const KvGeSampleSpan& span) noexcept {
    if (!mCurrent) return false;
    mCurrent->span = span;
    return true;
}

void KvGeSampleSpanTree::transformSpans(const NmMatrix& a, const NmVector& b) noexcept {
    if (!mCurrent) return;
    transformSpan(mCurrent->span, a, b);
    transformSubtree(mCurrent->left, a, b);
    transformSubtree(mCurrent->right, a, b);
}
