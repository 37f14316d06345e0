#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeMatrix3d.h"

// What the evaluation records of points on curves and on surfaces share: the
// accumulated transform and the evaluator cache they own, and the valid bits
// that the cache mirrors. `Data` is the cache's base class.
//
// The record owns both pointers; whoever empties it deletes them and clears
// the pointers, and whatever is left is freed with the record.
template <class Data>
class KvGeEvalRecordBase {
public:
    KvGeEvalRecordBase(const KvGeEvalRecordBase&) = delete;
    KvGeEvalRecordBase& operator=(const KvGeEvalRecordBase&) = delete;

    // The transformation under which the holder sees its curve or surface.
    const KvGeMatrix3d* transform() const noexcept { return mTransform; }
    KvGeMatrix3d* transform() noexcept { return mTransform; }
    void setTransform(KvGeMatrix3d* transform) noexcept { mTransform = transform; }

    // The curve or surface class's cache for this record; the record takes it over.
    Data* evaluatorData() const noexcept { return mEvaluatorData; }
    void setEvaluatorData(Data* data) noexcept { mEvaluatorData = data; }

    std::uint16_t validMask() const noexcept { return mValidMask; }
    // Clears the record's bits and, when there is one, the cache's copy.
    void clearValid() noexcept {
        mValidMask = 0;
        if (mEvaluatorData) mEvaluatorData->validMask = 0;
    }

    // Deletes the cache and clears the valid bits.
    void dropEvaluatorData() noexcept {
        if (Data* data = mEvaluatorData) {
            mEvaluatorData = nullptr;
            delete data;
        }
        clearValid();
    }
    // Deletes the transform and the cache made under it.
    void dropTransform() noexcept {
        KvGeMatrix3d* xform = mTransform;
        if (!xform) return;
        mTransform = nullptr;
        delete xform;
        dropEvaluatorData();
    }
    // A copy of the other's transform, made next to `neighbour`. Values seen
    // through a transform that could not be kept are not this record's.
    void copyTransformFrom(const KvGeEvalRecordBase& other, const void* neighbour) noexcept {
        if (const KvGeMatrix3d* xform = other.mTransform) {
            auto* own = new (KvGeMatrix3d::allocTag(), neighbour) KvGeMatrix3d(*xform);
            mTransform = own;
            if (!own) clearValid();
        }
    }
    // Applies xform on top of the transform, made next to `neighbour` when
    // there was none, and drops the cache made under the old one. False, with
    // nothing changed, when the transform cannot be kept.
    bool accumulateTransform(const KvGeMatrix3d& xform, const void* neighbour) noexcept {
        if (mTransform) {
            mTransform->preMultiplyBy(xform);
        } else {
            auto* own = new (KvGeMatrix3d::allocTag(), neighbour) KvGeMatrix3d(xform);
            if (!own) return false;
            mTransform = own;
        }
        dropEvaluatorData();
        return true;
    }
    // Both without a transform, or with equal ones.
    bool hasSameTransformAs(const KvGeEvalRecordBase& other) const noexcept {
        if ((mTransform == nullptr) != (other.mTransform == nullptr)) return false;
        return !mTransform || mTransform->isEqualTo(*other.mTransform);
    }

protected:
    KvGeEvalRecordBase() noexcept = default;
    ~KvGeEvalRecordBase() {
        delete mEvaluatorData;
        delete mTransform;
    }

    void markValid(std::uint16_t bits) noexcept {
        mValidMask |= bits;
        if (mEvaluatorData) mEvaluatorData->validMask |= bits;
    }

    std::uint16_t mValidMask = 0;

private:
    KvGeMatrix3d* mTransform = nullptr;
    Data* mEvaluatorData = nullptr;
};
