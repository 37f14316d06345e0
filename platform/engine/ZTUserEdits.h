#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Data {

// What a user changed of one point. Only the fields named in the mask are
// changed; the normal is in the scan's own coordinates.
struct ZTPointEdit {
    enum Field : std::uint8_t {
        kColor = 1,
        kNormalizedIntensity = 2,
        kNormal = 4,
        kClassification = 8,
        kDeleted = 16,
        kAllFields = 31,
    };

    std::uint8_t mask = 0;
    Foundation::ZTVector4T<std::uint8_t> color;
    std::uint8_t normalizedIntensity = 0;
    std::uint8_t classification = 0;
    bool deleted = false;
    double normal[3] = {0.0, 0.0, 0.0};

    // The fields of `change` laid over these.
    void merge(const ZTPointEdit& change) noexcept;
};

// The user edits of one scan, kept apart from its loaded points: at most
// one edit per point, found in constant time by the point's index.
class ZTUserEdits : public KvGeHeapObject<ZTUserEdits> {
public:
    ZTUserEdits() noexcept = default;
    ZTUserEdits(ZTUserEdits&&) noexcept = default;
    ZTUserEdits& operator=(ZTUserEdits&&) noexcept = default;
    ZTUserEdits(const ZTUserEdits&) = delete;
    ZTUserEdits& operator=(const ZTUserEdits&) = delete;

    const ZTPointEdit* find(std::uint32_t point) const noexcept {
        if (point >= mSlots.getSize()) return nullptr;
        const std::uint32_t slot = mSlots[point];
        return slot ? &mEdits[slot - 1] : nullptr;
    }
    bool isDeleted(std::uint32_t point) const noexcept {
        const ZTPointEdit* edit = find(point);
        return edit && (edit->mask & ZTPointEdit::kDeleted) && edit->deleted;
    }

    // Lays `change` over point `point` of a scan of `pointCount` points;
    // false, and nothing changed, when the point is outside the scan or
    // storage cannot be had.
    bool apply(std::uint32_t point, const ZTPointEdit& change, std::uint32_t pointCount) noexcept;
    void clear() noexcept;

    bool isEmpty() const noexcept { return mEdits.isEmpty(); }
    std::uint32_t getCount() const noexcept { return mEdits.getSize(); }
    bool anyDeleted() const noexcept;

    // The edits in ascending order of their points: f(point, edit).
    template <class F>
    void forEach(F&& f) const {
        for (std::uint32_t i = 0; i < mSlots.getSize(); ++i) {
            if (mSlots[i]) f(i, mEdits[mSlots[i] - 1]);
        }
    }

private:
    Foundation::ZTBuffer<std::uint32_t> mSlots;  // per point: 0, or 1 + its edit
    Foundation::ZTBuffer<ZTPointEdit> mEdits;
};

}  // namespace Velmora::Zentara::Data
