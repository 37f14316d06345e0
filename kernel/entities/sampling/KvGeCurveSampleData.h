#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/entities/core/KvGeImpObject.h"
#include "kernel/entities/sampling/KvGeSamplePointList.h"
#include "kernel/entities/sampling/KvGeSampleSpanTree.h"
#include "kernel/foundation/KvGeMatrix3d.h"

class KvGeImpInterval;
class KvGeImpPointOnCurve3d;

// The sample-data caching switch: while it is not 0, a new sampling cache is
// linked to its curve and kept for later calls on the same range. Read and
// written with relaxed order, like the algorithm version.
inline constinit std::atomic<std::int16_t> kvGeKeepSampleData{0};

// Sets the caching switch for its lifetime and restores the previous value;
// nested guards restore in reverse order.
class KvGeSetKeepSampleData {
public:
    explicit KvGeSetKeepSampleData(std::int16_t value = 1) noexcept
        : mSaved(kvGeKeepSampleData.exchange(value, std::memory_order_relaxed)) {}
    ~KvGeSetKeepSampleData() { kvGeKeepSampleData.store(mSaved, std::memory_order_relaxed); }
    KvGeSetKeepSampleData(const KvGeSetKeepSampleData&) = delete;
    KvGeSetKeepSampleData& operator=(const KvGeSetKeepSampleData&) = delete;

private:
    std::int16_t mSaved;
};

// The sampling cache of one curve over one parameter range: the samples (a
// point and a first derivative each, in d = 2 or 3 coordinates of `frame`)
// and the tree of spans over them. Kind 72; it is never copied.
//
// Kept under "Curve_SampleData" it lives until its curve is modified or
// deleted; a transformation of the curve only changes the frame, so the
// samples keep describing the curve.
class KvGeCurveSampleData : public KvGeImpObject {
public:
    static constexpr const char* kCurveRelation = "Curve_SampleData";

    // Samples the evaluator's curve over the span's interval (9 samples) and
    // makes the span, with cells 0, 8 and 4, the root of the tree. The
    // evaluator gives sample coordinates: frame times curve coordinates.
    KvGeCurveSampleData(const KvGeSampleSpan& span, int d, KvGeImpPointOnCurve3d& evaluator,
                        const KvGeMatrix3d& frame, double offsetValue) noexcept;
    ~KvGeCurveSampleData() override = default;

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    // Null: the cache is not copied.
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;

    KvGeSamplePointList& sampleList() noexcept { return mSampleList; }
    const KvGeSamplePointList& sampleList() const noexcept { return mSampleList; }
    KvGeSampleSpanTree& spanTree() noexcept { return mSpanTree; }
    const KvGeSampleSpanTree& spanTree() const noexcept { return mSpanTree; }
    int dimension() const noexcept { return mDimension; }
    void setDimension(int d) noexcept { mDimension = d; }
    KvGeMatrix3d frame() const noexcept { return mFrame; }
    void setFrame(const KvGeMatrix3d& frame) noexcept { mFrame = frame; }
    double offsetValue() const noexcept { return mOffsetValue; }
    void setOffsetValue(double h) noexcept { mOffsetValue = h; }

    // Re-expresses every sample, volume and cone in the new frame with k
    // coordinates (with two, the curve's plane lies at z = offsetValue of
    // that frame). False, nothing changed, when the current frame cannot be
    // inverted or storage cannot be had.
    bool reexpress(const KvGeMatrix3d& frame, double offsetValue, int k) noexcept;

    // Whether construction sampled the curve and made the root span.
    bool isComplete() const noexcept;

protected:
    // Any change of the curve's shape invalidates the samples.
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerDeleted(const DependencyLink* link) override;
    // The samples stay as they are and the frame takes the inverse
    // transformation on; a transformation that cannot be inverted deletes
    // the object as a modification does.
    void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform) override;

private:
    KvGeMatrix3d mFrame;
    KvGeSamplePointList mSampleList;
    KvGeSampleSpanTree mSpanTree;
    double mOffsetValue = 0.0;
    int mDimension = 0;
};

// The cache of the evaluator's curve over the range in d coordinates of the
// frame: a kept one of the same range (re-expressed when the dimension or the
// frame differ), or a new one allocated next to the evaluator. The evaluator
// must evaluate in sample coordinates. An unbounded side of the range is
// bounded at -1e6 or 1e6. Null without a curve, for d other than 2 or 3, or
// when storage cannot be had.
//
// While the caching switch is on the new object is linked to the curve and
// kept; either way the caller ends its use with deleteIfUnkept.
KvGeCurveSampleData* findOrCreateSampleData(KvGeImpPointOnCurve3d& evaluator,
                                            const KvGeImpInterval& range, int d,
                                            const KvGeMatrix3d& frame, double offsetValue);

// Samples of 2d values (the point's and the first derivative's first d
// coordinates; where the derivative is shorter than 1e-12 the second
// derivative, and then (1, 0, 0)). An empty list gets 9 samples from a to b
// with first = 0, mid = the fifth and last = the ninth. Otherwise the
// stretch first .. last (taken to span a .. b evenly) gets a sample between
// each pair of neighbours, mid moving to the middle. False when the stretch
// does not lie on the list or storage cannot be had.
bool sampleRange(KvGeImpPointOnCurve3d& evaluator, double a, double b, int d,
                 KvGeSamplePointList& list, int& first, int& last, int& mid);
