/*
 * Keeps a sparse set of point edits behind a per-point slot table: apply looks up the point's
 * slot, then either merges into the edit found there or appends a new one and records its place.
 * Slots hold the index plus one, so zero can mean no edit. The table is sized on the first edit,
 * and its size then ties the edits to one point count until clear.
 */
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
    // Masks add up: colour (1) followed by deletion (16) gives 17, and both fields count as
    // edited.
    mask |= change.mask & kAllFields;
}

bool ZTUserEdits::apply(std::uint32_t point, const ZTPointEdit& change,
                        std::uint32_t pointCount) noexcept {
    if (point >= pointCount) return false;
    // A change that names no field succeeds without an entry, so no stored edit has an empty mask,
    // which the edits file's reader would reject.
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
    // Set only after the append has succeeded, so a failure leaves the point unedited. The first
    // edit gets slot 1 and lives at index 0.
    mSlots[point] = mEdits.getSize();
    return true;
}

void ZTUserEdits::clear() noexcept {
    mSlots.clear();
    mEdits.clear();
}

bool ZTUserEdits::anyDeleted() const noexcept {
    for (const ZTPointEdit& edit : mEdits) {
        // An edit may name the deleted field with the value false; that one does not count.
        if ((edit.mask & ZTPointEdit::kDeleted) && edit.deleted) return true;
    }
    return false;
}

}  // namespace Velmora::Zentara::Data
