#pragma once

#include <cstdint>

#include "kernel/entities/core/KvGeEvalRecordBase.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

// Base of the evaluator cache that each surface class keeps in an evaluation
// record: a private copy of the surface's defining data, already transformed
// by the record's transform. Its mask mirrors the bits the record sets.
class KvGeEvaluatorDataSurface : public KvGeHeapObject<KvGeEvaluatorDataSurface> {
public:
    KvGeEvaluatorDataSurface() noexcept = default;
    KvGeEvaluatorDataSurface(const KvGeEvaluatorDataSurface&) noexcept = default;
    KvGeEvaluatorDataSurface& operator=(const KvGeEvaluatorDataSurface&) noexcept = default;
    virtual ~KvGeEvaluatorDataSurface();

    std::uint16_t validMask = 0;
};

// What a point on a surface knows of its surface at one (u, v): the point,
// the partial derivatives of orders 1 and 2 in u and in v, the mixed partial
// and the normal, each with a valid bit. A surface's fillEvalRecord and
// evalNormal write it.
//
// Copying a record is done by its holder, which decides what travels with
// the copy (copyValuesFrom, copyTransformFrom).
class SurfaceEvalRecord : public KvGeHeapObject<SurfaceEvalRecord>,
                          public KvGeEvalRecordBase<KvGeEvaluatorDataSurface> {
public:
    // Valid bits. A u-derivative of order n uses bit n - 1, a v-derivative of
    // order n bit n + 1.
    static constexpr std::uint16_t kSu = 1u << 0;
    static constexpr std::uint16_t kSuu = 1u << 1;
    static constexpr std::uint16_t kSv = 1u << 2;
    static constexpr std::uint16_t kSvv = 1u << 3;
    static constexpr std::uint16_t kSuv = 1u << 4;
    static constexpr std::uint16_t kPoint = 1u << 5;
    static constexpr std::uint16_t kNormal = 1u << 6;
    static constexpr int kMaxOrder = 2;

    SurfaceEvalRecord() noexcept = default;

    const KvGePoint2d& parameter() const noexcept { return mParameter; }
    void setParameter(const KvGePoint2d& uv) noexcept { mParameter = uv; }

    const KvGePoint3d& point() const noexcept { return mPoint; }
    bool isPointValid() const noexcept { return (mValidMask & kPoint) != 0; }
    const KvGeVector3d& normal() const noexcept { return mNormal; }
    bool isNormalValid() const noexcept { return (mValidMask & kNormal) != 0; }
    const KvGeVector3d& mixedPartial() const noexcept { return mSuv; }
    bool isMixedPartialValid() const noexcept { return (mValidMask & kSuv) != 0; }
    // Order 1 or 2; any other order reads as the zero vector, never valid.
    const KvGeVector3d& uDerivative(int order) const noexcept {
        return order == 1 ? mSu : order == 2 ? mSuu : kZero;
    }
    bool isUDerivativeValid(int order) const noexcept {
        return isOrder(order) && (mValidMask & uBit(order)) != 0;
    }
    const KvGeVector3d& vDerivative(int order) const noexcept {
        return order == 1 ? mSv : order == 2 ? mSvv : kZero;
    }
    bool isVDerivativeValid(int order) const noexcept {
        return isOrder(order) && (mValidMask & vBit(order)) != 0;
    }

    void setPoint(const KvGePoint3d& p) noexcept {
        mPoint = p;
        markValid(kPoint);
    }
    void setNormal(const KvGeVector3d& n) noexcept {
        mNormal = n;
        markValid(kNormal);
    }
    void setMixedPartial(const KvGeVector3d& v) noexcept {
        mSuv = v;
        markValid(kSuv);
    }
    // Order 1 or 2; any other order is ignored.
    void setUDerivative(int order, const KvGeVector3d& v) noexcept {
        if (!isOrder(order)) return;
        (order == 1 ? mSu : mSuu) = v;
        markValid(uBit(order));
    }
    void setVDerivative(int order, const KvGeVector3d& v) noexcept {
        if (!isOrder(order)) return;
        (order == 1 ? mSv : mSvv) = v;
        markValid(vBit(order));
    }

    // Parameter, point, derivatives, normal and valid bits; not the owned
    // pointers.
    void copyValuesFrom(const SurfaceEvalRecord& other) noexcept {
        mParameter = other.mParameter;
        mPoint = other.mPoint;
        mSu = other.mSu;
        mSuu = other.mSuu;
        mSv = other.mSv;
        mSvv = other.mSvv;
        mSuv = other.mSuv;
        mNormal = other.mNormal;
        mValidMask = other.mValidMask;
    }

private:
    static constexpr KvGeVector3d kZero{};

    static constexpr bool isOrder(int order) noexcept { return order == 1 || order == 2; }
    static constexpr std::uint16_t uBit(int order) noexcept {
        return static_cast<std::uint16_t>(1u << (order - 1));
    }
    static constexpr std::uint16_t vBit(int order) noexcept {
        return static_cast<std::uint16_t>(1u << (order + 1));
    }

    KvGePoint2d mParameter;
    KvGePoint3d mPoint;
    KvGeVector3d mSu;
    KvGeVector3d mSuu;
    KvGeVector3d mSv;
    KvGeVector3d mSvv;
    KvGeVector3d mSuv;
    KvGeVector3d mNormal;
};
