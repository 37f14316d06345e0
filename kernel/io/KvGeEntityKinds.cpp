#include "kernel/io/KvGeEntityKinds.h"

#include <iterator>
#include <memory>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/bounds/KvGeBoundBlock2d.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/intersect/KvGeCurveCurveInt2d.h"
#include "kernel/entities/intersect/KvGeCurveCurveInt3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/linear/KvGeRay2d.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnSurface.h"
#include "kernel/entities/points/KvGePosition3d.h"
#include "kernel/entities/surface/KvGeBoundedPlane.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/io/KvGeEntityFactory.h"
#include "kernel/io/KvGeFileIOX.h"
#include "kernel/splines/composite/KvGeCompositeCurve2d.h"
#include "kernel/splines/composite/KvGeCompositeCurve3d.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve2d.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve3d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve2d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"
#include "kernel/splines/offset/KvGeOffsetCurve2d.h"
#include "kernel/splines/offset/KvGeOffsetCurve3d.h"
#include "kernel/splines/polyline/KvGeAugPolyline3d.h"
#include "kernel/splines/polyline/KvGePolyline2d.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"

namespace {

using Role = KvGeEntityRole;
using Type = KvGeEntityType;

// ------------------------------------------------------------ kernel kinds

// What a new default handle must hold to be one: its implementation, and
// what that implementation was to be made with (the parts of a default
// definition, the curve or surface a point lies on, a composite's segment),
// none of which its constructor can report missing.
template <class Handle>
bool isWhole(const Handle& handle) {
    return handle.impEntity() != nullptr;
}

template <class Spline>
bool splineIsWhole(const Spline& spline) {
    return spline.impEntity() && spline.numKnots() > 0 && spline.numControlPoints() > 0;
}
bool isWhole(const KvGeNurbCurve3d& curve) { return splineIsWhole(curve); }
bool isWhole(const KvGeNurbCurve2d& curve) { return splineIsWhole(curve); }
bool isWhole(const KvGeCubicSplineCurve3d& curve) { return splineIsWhole(curve); }
bool isWhole(const KvGeCubicSplineCurve2d& curve) { return splineIsWhole(curve); }

bool isWhole(const KvGePointOnCurve2d& point) { return point.impEntity() && point.curve(); }
bool isWhole(const KvGePointOnSurface& point) { return point.impEntity() && point.surface(); }

template <class Composite>
bool compositeIsWhole(const Composite& composite) {
    const auto* imp = static_cast<const KvGeImpCompositeCurve3d*>(composite.impEntity());
    return imp && imp->numCurves() == 1;
}
bool isWhole(const KvGeCompositeCurve3d& composite) { return compositeIsWhole(composite); }
bool isWhole(const KvGeCompositeCurve2d& composite) { return compositeIsWhole(composite); }

template <class Entity, class Handle>
Entity* createKernel(const void* owner, Kvex::ErrorStatus& why) {
    // Class-scope new answers null rather than constructing in null storage.
    Handle* handle = new (Handle::allocTag(), owner) Handle();
    if (handle && isWhole(*handle)) return handle;
    delete handle;
    why = Kvex::kOutOfMemory;
    return nullptr;
}

KvGeOffsetCurve3d* offsetOfAxis(const KvGeLine3d& axis, const void* owner) {
    return new (KvGeOffsetCurve3d::allocTag(), owner) KvGeOffsetCurve3d(axis, KvGeVector3d::kZAxis, 0.0);
}

KvGeOffsetCurve2d* offsetOfAxis(const KvGeLine2d& axis, const void* owner) {
    return new (KvGeOffsetCurve2d::allocTag(), owner) KvGeOffsetCurve2d(axis, 0.0);
}

// The zero offset of an x axis of its own, which the offset's link keeps: the
// global axis would collect the links of every default offset.
template <class Entity, class Offset, class Axis>
Entity* createOffset(const void* owner, Kvex::ErrorStatus& why) {
    std::unique_ptr<Axis> axis(new Axis());
    std::unique_ptr<Offset> offset(axis && axis->impEntity() ? offsetOfAxis(*axis, owner) : nullptr);
    const auto* imp = offset ? static_cast<const KvGeImpOffsetCurve3d*>(offset->impEntity()) : nullptr;
    if (!imp || imp->curve() != axis->impEntity()) {
        why = Kvex::kOutOfMemory;
        return nullptr;
    }
    KvGeHandleCore::handToImplementation(axis.release());
    return offset.release();
}

// A nested record is read into a default handle without an owner.
template <class Entity, Entity* (*Create)(const void*, Kvex::ErrorStatus&)>
Entity* createNested(Kvex::ErrorStatus& why) {
    return Create(nullptr, why);
}

// 2-D handles share one layout and have no virtual table: the handle that
// stands for an implementation serves as the handle of its kind.
template <class Handle>
Kvex::ErrorStatus in2d(KvGeFiler* filer, KvGeEntity2d& entity, const KvGeLibVersion& version) {
    return KvGeFileIOX::inFields(filer, static_cast<Handle&>(entity), version);
}

template <class Handle>
Kvex::ErrorStatus out2d(KvGeFiler* filer, const KvGeEntity2d& entity, const KvGeLibVersion& version) {
    return KvGeFileIOX::outFields(filer, static_cast<const Handle&>(entity), version);
}

template <class Handle>
Kvex::ErrorStatus in3d(KvGeFiler* filer, KvGeEntity3d& entity, const KvGeLibVersion& version) {
    auto* typed = dynamic_cast<Handle*>(&entity);
    if (!typed) return Kvex::kWrongEntityKind;
    return KvGeFileIOX::inFields(filer, *typed, version);
}

template <class Handle>
Kvex::ErrorStatus out3d(KvGeFiler* filer, const KvGeEntity3d& entity, const KvGeLibVersion& version) {
    if (auto* typed = dynamic_cast<const Handle*>(&entity))
        return KvGeFileIOX::outFields(filer, *typed, version);
    // A handle of a base class (one an implementation made for itself)
    // stands for this kind: a clone of the kind's class is written instead.
    const std::unique_ptr<KvGeEntity3d> view(kvGeCloneEntity3d(entity, nullptr));
    auto* typed = dynamic_cast<const Handle*>(view.get());
    if (!typed) return view ? Kvex::kUnhandledType : Kvex::kOutOfMemory;
    return KvGeFileIOX::outFields(filer, *typed, version);
}

template <class Handle, KvGeEntity2d* (*Create)(const void*, Kvex::ErrorStatus&) =
                            &createKernel<KvGeEntity2d, Handle>>
constexpr KvGeEntityKind2d kernel2d(std::int32_t code, Role role) {
    return {code, role, false, Create, &createNested<KvGeEntity2d, Create>, &in2d<Handle>, &out2d<Handle>};
}

template <class Handle, KvGeEntity3d* (*Create)(const void*, Kvex::ErrorStatus&) =
                            &createKernel<KvGeEntity3d, Handle>>
constexpr KvGeEntityKind3d kernel3d(std::int32_t code, Role role) {
    return {code, role, false, Create, &createNested<KvGeEntity3d, Create>, &in3d<Handle>, &out3d<Handle>};
}

// --------------------------------------------------------- extension kinds

// Storage for one 3-D handle, which the extension library builds in place.
void* storageNear(const void* owner) noexcept {
    return KvGeEntity3d::operator new(sizeof(KvGeEntity3d), KvGeEntity3d::allocTag(), owner);
}

// What an entry made of the storage, or null with the storage freed.
KvGeEntity3d* madeIn(void* storage, bool built, Kvex::ErrorStatus& why) noexcept {
    if (built) return static_cast<KvGeEntity3d*>(storage);
    if (storage) {
        // Never constructed: nothing to destroy, only the block to give back.
        KvGeEntity3d::operator delete(storage);
        why = Kvex::kExtensionEntryMissing;
    } else {
        why = Kvex::kOutOfMemory;
    }
    return nullptr;
}

template <class Ext, bool (*Initialize)(Ext*)>
KvGeEntity3d* initialized(void* storage, Kvex::ErrorStatus& why) {
    return madeIn(storage, storage && Initialize(static_cast<Ext*>(storage)), why);
}

template <class Ext, Ext* (*Construct)(void*)>
KvGeEntity3d* constructed(void* storage, Kvex::ErrorStatus& why) {
    return madeIn(storage, storage && Construct(storage) != nullptr, why);
}

template <KvGeEntity3d* (*Make)(void*, Kvex::ErrorStatus&)>
KvGeEntity3d* createExtension(const void* owner, Kvex::ErrorStatus& why) {
    return Make(storageNear(owner), why);
}

template <KvGeEntity3d* (*Make)(void*, Kvex::ErrorStatus&)>
KvGeEntity3d* createExtensionNested(Kvex::ErrorStatus& why) {
    return Make(storageNear(nullptr), why);
}

// The extension's handles derive from KvGeEntity3d alone; the kernel knows
// no more of their classes than their names.
template <class Ext>
Kvex::ErrorStatus inExtension(KvGeFiler* filer, KvGeEntity3d& entity, const KvGeLibVersion& version) {
    return KvGeFileIOX::inFields(filer, reinterpret_cast<Ext&>(entity), version);
}

template <class Ext>
Kvex::ErrorStatus outExtension(KvGeFiler* filer, const KvGeEntity3d& entity, const KvGeLibVersion& version) {
    return KvGeFileIOX::outFields(filer, reinterpret_cast<const Ext&>(entity), version);
}

template <class Ext, KvGeEntity3d* (*Factory)(void*, Kvex::ErrorStatus&),
          KvGeEntity3d* (*Nested)(void*, Kvex::ErrorStatus&)>
constexpr KvGeEntityKind3d extension3d(std::int32_t code, Role role) {
    return {code, role, true, &createExtension<Factory>, &createExtensionNested<Nested>, &inExtension<Ext>,
            &outExtension<Ext>};
}

template <class Ext, bool (*Initialize)(Ext*)>
constexpr auto kInit = &initialized<Ext, Initialize>;
template <class Ext, Ext* (*Construct)(void*)>
constexpr auto kConstruct = &constructed<Ext, Construct>;

// --------------------------------------------------------------- the tables

constexpr KvGeEntityKind2d kKinds2d[] = {
    kernel2d<KvGePosition2d>(Type::kPosition2d, Role::kOther),
    kernel2d<KvGePointOnCurve2d>(Type::kPointOnCurve2d, Role::kOther),
    kernel2d<KvGeCircArc2d>(Type::kCircArc2d, Role::kCurve),
    kernel2d<KvGeEllipArc2d>(Type::kEllipArc2d, Role::kCurve),
    kernel2d<KvGeLine2d>(Type::kLine2d, Role::kCurve),
    kernel2d<KvGeLineSeg2d>(Type::kLineSeg2d, Role::kCurve),
    kernel2d<KvGeRay2d>(Type::kRay2d, Role::kCurve),
    kernel2d<KvGePolyline2d>(Type::kPolyline2d, Role::kCurve),
    kernel2d<KvGeNurbCurve2d>(Type::kNurbCurve2d, Role::kCurve),
    kernel2d<KvGeCubicSplineCurve2d>(Type::kCubicSplineCurve2d, Role::kCurve),
    kernel2d<KvGeCompositeCurve2d>(Type::kCompositeCurve2d, Role::kCurve),
    // The extension library offers no way to build this handle: neither the
    // factory nor a nested record makes one, but one that exists is written
    // and read through the library's entries.
    {Type::kExternalCurve2d, Role::kCurve, true, nullptr, nullptr,
     [](KvGeFiler* filer, KvGeEntity2d& entity, const KvGeLibVersion& version) {
         return KvGeFileIOX::inFields(filer, reinterpret_cast<KvGeExternalCurve2d&>(entity), version);
     },
     [](KvGeFiler* filer, const KvGeEntity2d& entity, const KvGeLibVersion& version) {
         return KvGeFileIOX::outFields(filer, reinterpret_cast<const KvGeExternalCurve2d&>(entity), version);
     }},
    kernel2d<KvGeCurveCurveInt2d>(Type::kCurveCurveInt2d, Role::kOther),
    kernel2d<KvGeBoundBlock2d>(Type::kBoundBlock2d, Role::kOther),
    kernel2d<KvGeOffsetCurve2d, &createOffset<KvGeEntity2d, KvGeOffsetCurve2d, KvGeLine2d>>(
        Type::kOffsetCurve2d, Role::kCurve),
};

constexpr KvGeEntityKind3d kKinds3d[] = {
    kernel3d<KvGePosition3d>(Type::kPosition3d, Role::kOther),
    kernel3d<KvGePointOnCurve3d>(Type::kPointOnCurve3d, Role::kOther),
    kernel3d<KvGePointOnSurface>(Type::kPointOnSurface, Role::kOther),
    kernel3d<KvGeBoundedPlane>(Type::kBoundedPlane, Role::kSurface),
    kernel3d<KvGeCircArc3d>(Type::kCircArc3d, Role::kCurve),
    kernel3d<KvGeEllipArc3d>(Type::kEllipArc3d, Role::kCurve),
    kernel3d<KvGeLine3d>(Type::kLine3d, Role::kCurve),
    kernel3d<KvGeLineSeg3d>(Type::kLineSeg3d, Role::kCurve),
    kernel3d<KvGePlane>(Type::kPlane, Role::kSurface),
    kernel3d<KvGeRay3d>(Type::kRay3d, Role::kCurve),
    extension3d<KvGeSphere, kInit<KvGeSphere, &kvGeExtFactoryInitSphere>,
                kConstruct<KvGeSphere, &kvGeExtFilerConstructSphere>>(Type::kSphere, Role::kSurface),
    extension3d<KvGeCylinder, kConstruct<KvGeCylinder, &kvGeExtFactoryConstructCylinder>,
                kConstruct<KvGeCylinder, &kvGeExtFilerConstructCylinder>>(Type::kCylinder, Role::kSurface),
    extension3d<KvGeTorus, kInit<KvGeTorus, &kvGeExtFactoryInitTorus>,
                kInit<KvGeTorus, &kvGeExtFilerInitTorus>>(Type::kTorus, Role::kSurface),
    extension3d<KvGeCone, kConstruct<KvGeCone, &kvGeExtFactoryConstructCone>,
                kConstruct<KvGeCone, &kvGeExtFilerConstructCone>>(Type::kCone, Role::kSurface),
    kernel3d<KvGePolyline3d>(Type::kPolyline3d, Role::kCurve),
    kernel3d<KvGeAugPolyline3d>(Type::kAugPolyline3d, Role::kCurve),
    kernel3d<KvGeNurbCurve3d>(Type::kNurbCurve3d, Role::kCurve),
    kernel3d<KvGeCubicSplineCurve3d>(Type::kCubicSplineCurve3d, Role::kCurve),
    kernel3d<KvGeCompositeCurve3d>(Type::kCompositeCurve3d, Role::kCurve),
    extension3d<KvGeExternalSurface, kInit<KvGeExternalSurface, &kvGeExtFactoryInitExternalSurface>,
                kConstruct<KvGeExternalSurface, &kvGeExtFilerConstructExternalSurface>>(
        Type::kExternalSurface, Role::kSurface),
    extension3d<KvGeNurbSurface, kInit<KvGeNurbSurface, &kvGeExtFactoryInitNurbSurface>,
                kConstruct<KvGeNurbSurface, &kvGeExtFilerConstructNurbSurface>>(Type::kNurbSurface,
                                                                               Role::kSurface),
    extension3d<KvGeOffsetSurface, kConstruct<KvGeOffsetSurface, &kvGeExtFactoryConstructOffsetSurface>,
                kConstruct<KvGeOffsetSurface, &kvGeExtFilerConstructOffsetSurface>>(Type::kOffsetSurface,
                                                                                   Role::kSurface),
    extension3d<KvGeExternalCurve3d, kInit<KvGeExternalCurve3d, &kvGeExtFactoryInitExternalCurve3d>,
                kConstruct<KvGeExternalCurve3d, &kvGeExtFilerConstructExternalCurve3d>>(
        Type::kExternalCurve3d, Role::kCurve),
    kernel3d<KvGeCurveCurveInt3d>(Type::kCurveCurveInt3d, Role::kOther),
    kernel3d<KvGeBoundBlock3d>(Type::kBoundBlock3d, Role::kOther),
    kernel3d<KvGeOffsetCurve3d, &createOffset<KvGeEntity3d, KvGeOffsetCurve3d, KvGeLine3d>>(
        Type::kOffsetCurve3d, Role::kCurve),
    extension3d<KvGeEllipCone, kInit<KvGeEllipCone, &kvGeExtFactoryInitEllipCone>,
                kConstruct<KvGeEllipCone, &kvGeExtFilerConstructEllipCone>>(Type::kEllipCone, Role::kSurface),
};

template <class Kind, std::size_t N>
const Kind* find(const Kind (&kinds)[N], std::int32_t code) noexcept {
    for (const Kind& kind : kinds)
        if (kind.code == code) return &kind;
    return nullptr;
}

}  // namespace

const KvGeEntityKind2d* kvGeEntityKind2d(std::int32_t code) noexcept { return find(kKinds2d, code); }

const KvGeEntityKind3d* kvGeEntityKind3d(std::int32_t code) noexcept { return find(kKinds3d, code); }
