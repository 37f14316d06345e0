#include "platform/engine/ZTUserEdits.h"

namespace Velmora::Zentara::Data {

void ZTPointEdit::merge(const ZTPointEdit& change) noexcept {
    if (change.mask & kColor) color = change.color;
    if (change.mask & kNormalizedIntensity) normalizedIntensity = change.normalizedIntensity;
    if (change.mask & kNormal) {
        for (int k = 0; k < 3; ++k) normal[k] = change.normal[k];
    }
    if (change.mask & kClassification) classification = change.classification;
    if (change.mask & kDeleted) deleted = change.deleted;
    mask |= change.mask & kAllFields;
}

bool ZTUserEdits::apply(std::uint32_t point, const ZTPointEdit& change,
                        std::uint32_t pointCount) noexcept {
    if (point >= pointCount) return false;
    if ((change.mask & ZTPointEdit::kAllFields) == 0) return true;
    if (mSlots.getSize() != pointCount) {
        if (!mEdits.isEmpty()) return false;  // edits of another version of the scan
        mSlots.clear();
        if (!mSlots.resize(pointCount, 0u)) return false;
    }
    if (const std::uint32_t slot = mSlots[point]) {
        mEdits[slot - 1].merge(change);
        return true;
    }
    ZTPointEdit edit;
    edit.merge(change);
    if (!mEdits.append(edit)) return false;
    mSlots[point] = mEdits.getSize();
    return true;
}

void ZTUserEdits::clear() noexcept {
    mSlots.clear();
    mEdits.clear();
}

bool ZTUserEdits::anyDeleted() const noexcept {
    for (const ZTPointEdit& edit : mEdits) {
        if ((edit.mask & ZTPointEdit::kDeleted) && edit.deleted) return true;
    }
    return false;
}

void ZTUserEdits::compact(const std::uint8_t* drop) noexcept {
    if (mSlots.isEmpty()) return;
    // Slots move with their points; edits of dropped points are left behind
    // unreferenced and then squeezed out, keeping the order of the others.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < mSlots.getSize(); ++i) {
        if (drop[i]) {
            if (mSlots[i]) mEdits[mSlots[i] - 1].mask = 0;
            continue;
        }
        mSlots[kept++] = mSlots[i];
    }
    mSlots.resize(kept);
    // New numbers of the surviving edits, in place of their masks' zero test.
    Foundation::ZTBuffer<std::uint32_t> renumber;
    if (!renumber.resize(mEdits.getSize(), 0u)) {
        // Without room to renumber, the edits are dropped rather than misplaced.
        clear();
        return;
    }
    std::uint32_t next = 0;
    for (std::uint32_t e = 0; e < mEdits.getSize(); ++e) {
        if (mEdits[e].mask == 0) continue;
        renumber[e] = ++next;
        mEdits[next - 1] = mEdits[e];
    }
    mEdits.resize(next);
    for (std::uint32_t i = 0; i < mSlots.getSize(); ++i) {
        if (mSlots[i]) mSlots[i] = renumber[mSlots[i] - 1];
    }
    if (mEdits.isEmpty()) mSlots.clear();
}

}  // namespace Velmora::Zentara::Data
