#pragma once

#include <cstdint>

#include "api/common/ZTVector3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "platform/engine/ZTTransform.h"
#include "platform/host/KestrionTransform.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// How an inverse is computed; passed to the engine as the same integer.
enum class TransformType : std::int32_t {
    Rigid = 0,
    RigidWithUniformScale = 1,
};

// A transform kept as translation, scale and Euler angles. Every computation
// rebuilds the engine transform from the three and decomposes the result
// back into them; nothing is cached. The default value has a zero scale.
class ZTTransform {
public:
    ZTTransform() noexcept = default;
    // A null host transform, or a null axis of it, is the runtime's
    // null-reference error.
    explicit ZTTransform(const Runtime::Ref<Kestrion::Model::KestrionTransform>& kestrionTransform);
    explicit ZTTransform(const KvGeMatrix3d& kvGeMatrix) noexcept;
    explicit ZTTransform(const Foundation::ZTTransform& orvixTransform) noexcept;

    const ZTVector3d& get_translation() const noexcept { return mTranslation; }
    void set_translation(const ZTVector3d& value) noexcept { mTranslation = value; }
    const ZTVector3d& get_scale() const noexcept { return mScale; }
    void set_scale(const ZTVector3d& value) noexcept { mScale = value; }
    const ZTVector3d& get_rotation() const noexcept { return mRotation; }
    void set_rotation(const ZTVector3d& value) noexcept { mRotation = value; }

    Foundation::ZTTransform ToOrVixTransform() const noexcept;
    KvGeMatrix3d ToKvGeMatrix3d() const noexcept;
    // Raises the runtime's wrapper of a native exception, carrying
    // kNonUniformScaleText, unless the scale is uniform.
    Runtime::Ref<Kestrion::Model::KestrionTransform> ToKestrionTransform() const;

    // Replaces all three parts by the engine's viewing transform.
    void LookAt(const ZTVector3d& eye, const ZTVector3d& center, const ZTVector3d& up) noexcept;
    ZTVector3d MultiplyBy(const ZTVector3d& pt) const noexcept;
    // this·other: other acts first.
    ZTTransform MultiplyBy(const ZTTransform& other) const noexcept;
    ZTTransform GetInverse(TransformType type) const noexcept;

    // A leading line feed, then one line per part, each ending in a line feed.
    Runtime::String ToString() const;

    static const char kNonUniformScaleText[];

private:
    void decompose(const Foundation::ZTTransform& t) noexcept;

    ZTVector3d mTranslation;
    ZTVector3d mScale;
    ZTVector3d mRotation;
};

}  // namespace Velmora::Zentara::Managed
