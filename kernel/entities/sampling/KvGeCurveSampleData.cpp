// The sampling cache of a curve: samples, spans, re-expression in another
// frame, and the lookup that keeps one cache per curve and range.
#include "kernel/entities/sampling/KvGeCurveSampleData.h"

#include <cmath>
#include <memory>

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

constexpr int kInitialSamples = 9;
// Unbounded sides are sampled this far out.
constexpr double kFarBound = 1e6;
constexpr double kShortVector = 1e-12;
// A parameter step below this adds nothing: 1e-12 x 1e-4.
constexpr double kSmallestStep = 1e-16;

// The sample at g: the point and the tangent direction, cut to d coordinates.
void sampleAt(KvGeImpPointOnCurve3d& evaluator, double g, int d, NmVector& sample) {
    evaluator.setParameter(g);
    auto cut = [d](const KvGeVector3d& v, double (&out)[3]) {
        double sum = 0.0;
        for (int i = 0; i < d; ++i) {
            out[i] = v[static_cast<unsigned>(i)];
            sum += out[i] * out[i];
        }
        return std::sqrt(sum);
    };
    double tangent[3];
    if (cut(evaluator.derivative(1), tangent) < kShortVector &&
        cut(evaluator.derivative(2), tangent) < kShortVector)
        cut(KvGeVector3d::kXAxis, tangent);
    const KvGePoint3d p = evaluator.point();
    for (int i = 0; i < d; ++i) {
        sample[i] = p[static_cast<unsigned>(i)];
        sample[d + i] = tangent[i];
    }
}

// Affine with an inverse: the only transformations the samples can follow.
bool invertAffine(const KvGeMatrix3d& m, KvGeMatrix3d& inverse) noexcept {
    if (m(3, 0) != 0.0 || m(3, 1) != 0.0 || m(3, 2) != 0.0 || m(3, 3) != 1.0) return false;
    const double det = m.det();
    if (!(det != 0.0) || !std::isfinite(1.0 / det)) return false;
    inverse = m.inverse();
    return true;
}

}  // namespace

// ----------------------------------------------------------------- sampling

bool sampleRange(KvGeImpPointOnCurve3d& evaluator, double a, double b, int d,
                 KvGeSamplePointList& list, int& first, int& last, int& mid) {
    if (d < 1 || d > 3) return false;
    NmVector sample(2 * d);
    if (sample.size() != 2 * d) return false;

    if (list.count() == 0) {
        if ((list.dimension() != 2 * d || list.capacity() == 0) && !list.reset(2 * d)) return false;
        const double step = (b - a) / 8;
        double g = a;
        int middle = -1;
        for (int k = 0; k < kInitialSamples; ++k) {
            sampleAt(evaluator, g, d, sample);
            if (!list.append(sample)) return false;
            if (k == 4) middle = list.tail();
            g += step;
        }
        first = 0;
        last = list.tail();
        mid = middle;
        return true;
    }

    if (list.dimension() != 2 * d) return false;
    const int n = list.countBetween(first, last) - 1;
    if (n < 0) return false;
    const double step = n > 1 ? (b - a) / n : b - a;
    list.setCursor(first);
    if (std::fabs(step) < kSmallestStep) return true;
    // One new sample per gap; a step too small to move the parameter ends
    // the pass rather than piling samples onto one place.
    const int gaps = n > 1 ? n : 1;
    int inserted = 0;
    for (double g = a + step / 2; g < b && inserted < gaps; g += step) {
        sampleAt(evaluator, g, d, sample);
        if (!list.insertAfterCursor(sample)) return false;
        list.advance();
        ++inserted;
        if (inserted == n / 2) mid = list.cursor();
        if (g + step == g) break;
    }
    return true;
}

// ------------------------------------------------------------ the cache

KvGeCurveSampleData::KvGeCurveSampleData(const KvGeSampleSpan& span, int d,
                                         KvGeImpPointOnCurve3d& evaluator,
                                         const KvGeMatrix3d& frame, double offsetValue) noexcept
    : mFrame(frame), mSpanTree(span), mOffsetValue(offsetValue), mDimension(d) {
    KvGeSampleSpanNode* root = mSpanTree.root();
    if (!root) return;
    KvGeSampleSpan& s = root->span;
    sampleRange(evaluator, s.interval.lowerBound(), s.interval.upperBound(), d, mSampleList,
                s.first, s.last, s.mid);
}

bool KvGeCurveSampleData::isComplete() const noexcept {
    return mSpanTree.root() && mSampleList.count() == kInitialSamples;
}

bool KvGeCurveSampleData::isKindOf(int code, bool asPublic) const {
    return code == KvGeEntityType::kCurveSampleData || KvGeImpObject::isKindOf(code, asPublic);
}

int KvGeCurveSampleData::type(bool) const { return KvGeEntityType::kCurveSampleData; }

KvGeImpObject* KvGeCurveSampleData::copyNear(const void*) const { return nullptr; }

KvGeImpObject* KvGeCurveSampleData::copy() const { return nullptr; }

void KvGeCurveSampleData::onPartnerModified(const DependencyLink*) { delete this; }

void KvGeCurveSampleData::onPartnerDeleted(const DependencyLink*) {}

void KvGeCurveSampleData::onPartnerTransformed(const DependencyLink*, const KvGeMatrix3d& xform) {
    // sample = frame x old point = frame x xform^-1 x new point.
    KvGeMatrix3d inverse;
    if (!invertAffine(xform, inverse)) {
        delete this;
        return;
    }
    mFrame = mFrame * inverse;
}

bool KvGeCurveSampleData::reexpress(const KvGeMatrix3d& frame, double offsetValue,
                                    int k) noexcept {
    const int d = mDimension;
    KvGeMatrix3d inverse;
    if (k < 1 || k > 3 || d < 1 || d > 3 || mSampleList.dimension() != 2 * d ||
        !invertAffine(mFrame, inverse))
        return false;
    const KvGeMatrix3d t = frame * inverse;
    NmMatrix a(k, d);
    NmVector b(k);
    if (a.rows() != k || b.size() != k) return false;
    for (int i = 0; i < k; ++i) {
        const auto row = static_cast<unsigned>(i);
        for (int j = 0; j < d; ++j) a.at(i, j) = t(row, static_cast<unsigned>(j));
        // Planar samples leave their z, the plane's offset, unsaid.
        b[i] = (d == 2 ? mOffsetValue * t(row, 2) : 0.0) + t(row, 3);
    }
    // The samples first: they are the part that needs storage.
    if (!mSampleList.transformSamples(a, b)) return false;
    KvGeSampleSpanNode* current = mSpanTree.current();
    mSpanTree.goRoot();
    mSpanTree.transformSpans(a, b);
    mSpanTree.setCurrent(current);
    mFrame = frame;
    mOffsetValue = offsetValue;
    mDimension = k;
    return true;
}

// ------------------------------------------------------------- lookup

KvGeCurveSampleData* findOrCreateSampleData(KvGeImpPointOnCurve3d& evaluator,
                                            const KvGeImpInterval& range, int d,
                                            const KvGeMatrix3d& frame, double offsetValue) {
    const KvGeImpCurve3d* curve = evaluator.curve();
    if (!curve || d < 2 || d > 3) return nullptr;
    // Bounded the same way for the lookup as for a new cache, so that an
    // unbounded range finds the cache it made before.
    KvGeImpInterval bounded(range);
    if (!bounded.isBoundedBelow()) bounded.setLower(-kFarBound);
    if (!bounded.isBoundedAbove()) bounded.setUpper(kFarBound);

    // The link is bookkeeping on the curve, not a change of its geometry.
    auto* owner = const_cast<KvGeImpCurve3d*>(curve);
    const char* relation = KvGeCurveSampleData::kCurveRelation;
    for (DependencyLink* link = owner->firstLink(relation); link;
         link = owner->nextLink(link, relation)) {
        if (link->first() != owner) continue;
        auto* data = dynamic_cast<KvGeCurveSampleData*>(link->second());
        KvGeSampleSpanNode* root = data ? data->spanTree().root() : nullptr;
        if (!root || !(root->span.interval == bounded)) continue;
        data->spanTree().goRoot();
        const KvGeTol exact(0.0, 0.0);
        if ((d == data->dimension() && frame.isEqualTo(data->frame(), exact)) ||
            data->reexpress(frame, offsetValue, d))
            return data;
        // Samples that cannot follow the frame must not be handed out.
        owner->removeLink(data, relation);
        break;
    }

    KvGeSampleSpan span;
    span.interval = bounded;
    std::unique_ptr<KvGeCurveSampleData> made(new (KvGeCurveSampleData::allocTag(), &evaluator)
        KvGeCurveSampleData(span, d, evaluator, frame, offsetValue));
    if (!made || !made->isComplete()) return nullptr;
    // Unlinked, it stays the caller's to delete.
    KvGeCurveSampleData* const data = made.release();
    if (kvGeKeepSampleData.load(std::memory_order_relaxed) != 0 && owner->addLink(data, relation))
        data->deleteIfUnkept();
    return data;
}
