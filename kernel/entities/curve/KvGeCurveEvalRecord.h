#pragma once

#include <cstdint>

#include "kernel/entities/core/KvGeEvalRecordBase.h"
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
// Copying a record is done by its point on a curve, which decides what
// travels with the copy (copyValuesFrom, copyTransformFrom).
class CurveEvalRecord : public KvGeHeapObject<CurveEvalRecord>,
                        public KvGeEvalRecordBase<KvGeEvaluatorDataCurve> {
public:
    static constexpr int kMaxOrder = 3;

    CurveEvalRecord() noexcept = default;

    double parameter() const noexcept { return mParameter; }
    void setParameter(double t) noexcept { mParameter = t; }

    const KvGePoint3d& point() const noexcept { return mPoint; }
    // Order 1 to 3.
    const KvGeVector3d& derivative(int order) const noexcept { return mDerivatives[order]; }

    bool isPointValid() const noexcept { return (mValidMask & bitOf(0)) != 0; }
    bool isValid(int order) const noexcept { return (mValidMask & bitOf(order)) != 0; }

    void setPoint(const KvGePoint3d& p) noexcept {
        mPoint = p;
        markValid(bitOf(0));
    }
    // Order 1 to 3.
    void setDerivative(int order, const KvGeVector3d& v) noexcept {
        mDerivatives[order] = v;
        markValid(bitOf(order));
    }

    // Parameter, point, derivatives and valid bits; not the owned pointers.
    void copyValuesFrom(const CurveEvalRecord& other) noexcept {
        mParameter = other.mParameter;
        mPoint = other.mPoint;
        for (int i = 0; i <= kMaxOrder; ++i) mDerivatives[i] = other.mDerivatives[i];
        mValidMask = other.mValidMask;
    }

private:
    static constexpr std::uint16_t bitOf(int order) noexcept {
        return static_cast<std::uint16_t>(1u << order);
    }

    double mParameter = 0.0;
    KvGePoint3d mPoint;
    // Indexed by order; entry 0 is never written.
    KvGeVector3d mDerivatives[kMaxOrder + 1];
};
