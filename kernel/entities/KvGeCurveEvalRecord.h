#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

// Base of the evaluator cache that each curve class keeps in an evaluation
// record: a private copy of the curve's defining data, already transformed by
// the record's transform. Its mask mirrors the bits the record sets.
class KvGeEvaluatorDataCurve : public KvGeHeapObject<KvGeEvaluatorDataCurve> {
public:
    KvGeEvaluatorDataCurve() noexcept = default;
    KvGeEvaluatorDataCurve(const KvGeEvaluatorDataCurve&) noexcept = default;
    KvGeEvaluatorDataCurve& operator=(const KvGeEvaluatorDataCurve&) noexcept = default;
    virtual ~KvGeEvaluatorDataCurve();

    std::uint16_t validMask = 0;
};

// What a point on a curve knows of its curve at one parameter: the point and
// the derivatives of orders 1 to 3, each with a valid bit (bit 0 the point,
// bit n the derivative of order n). A curve's fillEvalRecord writes it.
//
// The record owns its transform and its evaluator data; whoever empties it
// deletes them and clears the pointers, and whatever is left is freed with
// the record. Copying a record is done by its point on a curve, which decides
// what travels with the copy (copyValuesFrom).
class CurveEvalRecord : public KvGeHeapObject<CurveEvalRecord> {
public:
    static constexpr int kMaxOrder = 3;

    CurveEvalRecord() noexcept = default;
    CurveEvalRecord(const CurveEvalRecord&) = delete;
    CurveEvalRecord& operator=(const CurveEvalRecord&) = delete;
    ~CurveEvalRecord();

    double parameter() const noexcept { return mParameter; }
    void setParameter(double t) noexcept { mParameter = t; }

    // The transformation under which the point on a curve sees its curve.
    const KvGeMatrix3d* transform() const noexcept { return mTransform; }
    KvGeMatrix3d* transform() noexcept { return mTransform; }
    void setTransform(KvGeMatrix3d* transform) noexcept { mTransform = transform; }

    // The curve class's cache for this record; the record takes it over.
    KvGeEvaluatorDataCurve* evaluatorData() const noexcept { return mEvaluatorData; }
    void setEvaluatorData(KvGeEvaluatorDataCurve* data) noexcept { mEvaluatorData = data; }

    const KvGePoint3d& point() const noexcept { return mPoint; }
    // Order 1 to 3.
    const KvGeVector3d& derivative(int order) const noexcept { return mDerivatives[order]; }

    std::uint16_t validMask() const noexcept { return mValidMask; }
    bool isPointValid() const noexcept { return (mValidMask & 1u) != 0; }
    bool isValid(int order) const noexcept { return (mValidMask & (1u << order)) != 0; }
    // Clears the record's bits and, when there is one, the cache's copy.
    void clearValid() noexcept {
        mValidMask = 0;
        if (mEvaluatorData) mEvaluatorData->validMask = 0;
    }

    void setPoint(const KvGePoint3d& p) noexcept {
        mPoint = p;
        markValid(0);
    }
    // Order 1 to 3.
    void setDerivative(int order, const KvGeVector3d& v) noexcept {
        mDerivatives[order] = v;
        markValid(order);
    }

    // Parameter, point, derivatives and valid bits; not the owned pointers.
    void copyValuesFrom(const CurveEvalRecord& other) noexcept {
        mParameter = other.mParameter;
        mPoint = other.mPoint;
        for (int i = 0; i <= kMaxOrder; ++i) mDerivatives[i] = other.mDerivatives[i];
        mValidMask = other.mValidMask;
    }

private:
    void markValid(int bit) noexcept {
        const auto flag = static_cast<std::uint16_t>(1u << bit);
        mValidMask |= flag;
        if (mEvaluatorData) mEvaluatorData->validMask |= flag;
    }

    double mParameter = 0.0;
    KvGeMatrix3d* mTransform = nullptr;
    KvGeEvaluatorDataCurve* mEvaluatorData = nullptr;
    KvGePoint3d mPoint;
    // Indexed by order; entry 0 is never written.
    KvGeVector3d mDerivatives[kMaxOrder + 1];
    std::uint16_t mValidMask = 0;
};
