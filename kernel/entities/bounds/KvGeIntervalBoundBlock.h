#pragma once

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/core/KvGeImpObject.h"
#include "kernel/foundation/KvGeImpInterval.h"

// Remembers the bound block of one curve over one parameter interval. It
// hangs off its curve under "Curve_IntervalBoundBlock", goes as soon as the
// curve is modified, and follows the curve when it is transformed. An
// object of the object model, not an entity: kind 75, no handle.
class KvGeIntervalBoundBlock : public KvGeImpObject {
public:
    static constexpr const char* kCurveRelation = "Curve_IntervalBoundBlock";

    // Copies of both; the interval copy has no owner.
    KvGeIntervalBoundBlock(const KvGeImpBoundBlock3d& boundBlock,
                           const KvGeImpInterval& interval) noexcept;
    // Copies of the other's block and interval; links are not copied.
    KvGeIntervalBoundBlock(const KvGeIntervalBoundBlock& other) noexcept;
    KvGeIntervalBoundBlock& operator=(const KvGeIntervalBoundBlock&) = delete;
    ~KvGeIntervalBoundBlock() override = default;

    KvGeImpBoundBlock3d getBoundBlock() const noexcept { return mBoundBlock; }
    KvGeImpInterval getInterval() const noexcept { return mInterval; }
    void set(const KvGeImpBoundBlock3d& boundBlock, const KvGeImpInterval& interval) noexcept;
    void setBoundBlock(const KvGeImpBoundBlock3d& boundBlock) noexcept;
    void setInterval(const KvGeImpInterval& interval) noexcept;

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;

protected:
    void onPartnerModified(const DependencyLink* link) override;
    // The block follows an affine transformation; one it cannot follow makes
    // the entry go, as a modification does.
    void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform) override;

private:
    KvGeImpBoundBlock3d mBoundBlock;
    KvGeImpInterval mInterval;
};
