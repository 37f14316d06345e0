/*
 * Passes typed calls on to entries of the extension library that are found by decorated name. Each
 * forwarder holds its own static entry object, whose template argument fixes the signature, and
 * hands it with the arguments to callOr when the entry returns a value or to callIfFound when it
 * returns nothing. Those two helpers do the lookup, the call and the answer for a missing entry.
 * Forwarders may be called in any order: the first lookup loads the library, a found address is
 * kept per forwarder, and a missing one is searched again on the next call.
 */
#include "kernel/extension/KvGeExtensionEntries.h"

#include <type_traits>
#include <utility>

#include "kernel/extension/KvGeExtensionBridge.h"
#include "kernel/extension/KvGeExtensionNames.h"

namespace {

namespace Name = KvGeExtensionName;

using CreateSurface = void*(const KvGeImpEntity3d&);
using CreateCurve = void*(const KvGeEntity3d&, void*);
using DeleteExternal = void(void*);
// A function type, not a pointer type: the entry object casts the found address to a pointer to
// it. Nothing checks that cast, so the signature and the decorated name used with it must change
// together.
template <class Handle>
using Initialize = void(Handle*);
// Takes untyped storage and answers the handle, so null can stand for a missing entry without a
// separate flag.
template <class Handle>
using Construct = Handle*(void*);
// The handle is mutable because the entry reads into it; the status comes straight from the
// library.
template <class Handle>
using InFields = Kvex::ErrorStatus(KvGeFiler*, Handle&, const KvGeLibVersion&);
template <class Handle>
using OutFields = Kvex::ErrorStatus(KvGeFiler*, const Handle&, const KvGeLibVersion&);

// R and A are deduced from the entry alone. The type_identity_t keeps the failure value out of
// deduction, so a plain nullptr converts to void* or to a handle pointer; deduced, it would give R
// as nullptr_t and clash with the entry's type. P is a pack of its own, so references such as a
// filer's handle reach the entry as references, not copies. Entries returning void cannot come
// here, since there is no void failure value; they use callIfFound.
template <class R, class... A, class... P>
R callOr(KvGeExtensionEntry<R(A...)>& entry, std::type_identity_t<R> failure, P&&... args) {
    // The pointer tested is the very one called, so the lookup runs once per call.
    if (auto* function = entry.find()) return function(std::forward<P>(args)...);
    // The caller cannot tell this value from the same value returned by the entry itself; a null
    // from a create forwarder may mean either.
    return failure;
}

// Counterpart of callOr for entries that return nothing. The answer says only that the entry was
// found and called; true is no report on how its work went.
template <class... A, class... P>
bool callIfFound(KvGeExtensionEntry<void(A...)>& entry, P&&... args) {
    auto* function = entry.find();
    if (function == nullptr) return false;
    function(std::forward<P>(args)...);
    return true;
}

}  // namespace

// Hands over the implementation object, where the curve forwarders below hand over the public
// entity.
void* kvGeExtCreateSurfaceForPlanarEnt(const KvGeImpEntity3d& surface) {
    // Being constinit, the entry is ready before any code runs, so even a first call from another
    // static's constructor works and no initialisation guard is needed. Its atomic pointer then
    // covers concurrent first calls.
    static constinit KvGeExtensionEntry<CreateSurface> entry{Name::kCreateExternalSurface};
    return callOr(entry, nullptr, surface);
}

// The context is passed through unread; its meaning is between the caller and the library.
void* kvGeExtCreateCurveForLinearEnt(const KvGeEntity3d& curve, void* context) {
    // The same name is used by the other five curve forwarders, but each has its own static, so a
    // hit in one does not spare the others their first lookup.
    static constinit KvGeExtensionEntry<CreateCurve> entry{Name::kCreateExternalCurve};
    return callOr(entry, nullptr, curve, context);
}

void* kvGeExtCreateCurveForEllipArc(const KvGeEntity3d& curve, void* context) {
    static constinit KvGeExtensionEntry<CreateCurve> entry{Name::kCreateExternalCurve};
    return callOr(entry, nullptr, curve, context);
}

void* kvGeExtCreateCurveForOffsetCurve(const KvGeEntity3d& curve, void* context) {
    static constinit KvGeExtensionEntry<CreateCurve> entry{Name::kCreateExternalCurve};
    return callOr(entry, nullptr, curve, context);
}

// As with the other curve families, a null answer leaves the caller without an external
// representation, and the next call tries the lookup again.
void* kvGeExtCreateCurveForCompositeCurve(const KvGeEntity3d& curve, void* context) {
    static constinit KvGeExtensionEntry<CreateCurve> entry{Name::kCreateExternalCurve};
    return callOr(entry, nullptr, curve, context);
}

void* kvGeExtCreateCurveForPolyline(const KvGeEntity3d& curve, void* context) {
    static constinit KvGeExtensionEntry<CreateCurve> entry{Name::kCreateExternalCurve};
    return callOr(entry, nullptr, curve, context);
}

void* kvGeExtCreateCurveForNurbCurve(const KvGeEntity3d& curve, void* context) {
    static constinit KvGeExtensionEntry<CreateCurve> entry{Name::kCreateExternalCurve};
    return callOr(entry, nullptr, curve, context);
}

// Gives an external surface back to the library that made it. The caller gets no word on whether
// the entry was there, as the result of callIfFound is dropped.
void kvGeExtDeleteSurface(void* external) {
    // Two names for one signature: the first is looked up, and the second only if the first is
    // missing. With just the second exported, the first call makes two lookups and later calls
    // none; with neither, every call makes two.
    static constinit KvGeExtensionEntry<DeleteExternal> entry{Name::kDeleteExternalSurface64,
                                                              Name::kDeleteExternalSurface};
    callIfFound(entry, external);
}

// Curves have their own pair of names, so a pointer must go to the release matching its kind.
void kvGeExtDeleteCurve(void* external) {
    static constinit KvGeExtensionEntry<DeleteExternal> entry{Name::kDeleteExternalCurve64,
                                                              Name::kDeleteExternalCurve};
    callIfFound(entry, external);
}

// False means the storage was not filled and must not be used as a sphere.
bool kvGeExtFactoryInitSphere(KvGeSphere* storage) {
    static constinit KvGeExtensionEntry<Initialize<KvGeSphere>> entry{Name::kInitializeSphere};
    return callIfFound(entry, storage);
}

bool kvGeExtFactoryInitTorus(KvGeTorus* storage) {
    static constinit KvGeExtensionEntry<Initialize<KvGeTorus>> entry{Name::kInitializeTorus};
    return callIfFound(entry, storage);
}

bool kvGeExtFactoryInitEllipCone(KvGeEllipCone* storage) {
    static constinit KvGeExtensionEntry<Initialize<KvGeEllipCone>> entry{Name::kInitializeEllipCone};
    return callIfFound(entry, storage);
}

bool kvGeExtFactoryInitExternalSurface(KvGeExternalSurface* storage) {
    static constinit KvGeExtensionEntry<Initialize<KvGeExternalSurface>> entry{
        Name::kInitializeExternalSurface};
    return callIfFound(entry, storage);
}

// The storage goes to the library as it is, null included; no initialiser here checks it.
bool kvGeExtFactoryInitNurbSurface(KvGeNurbSurface* storage) {
    static constinit KvGeExtensionEntry<Initialize<KvGeNurbSurface>> entry{Name::kInitializeNurbSurface};
    return callIfFound(entry, storage);
}

bool kvGeExtFactoryInitExternalCurve3d(KvGeExternalCurve3d* storage) {
    static constinit KvGeExtensionEntry<Initialize<KvGeExternalCurve3d>> entry{
        Name::kInitializeExternalCurve3d};
    return callIfFound(entry, storage);
}

// Cylinder, cone and offset surface are built through constructor entries, so here the factory
// tests a pointer instead of a bool.
KvGeCylinder* kvGeExtFactoryConstructCylinder(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeCylinder>> entry{Name::kConstructCylinder};
    return callOr(entry, nullptr, storage);
}

KvGeCone* kvGeExtFactoryConstructCone(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeCone>> entry{Name::kConstructCone};
    return callOr(entry, nullptr, storage);
}

KvGeOffsetSurface* kvGeExtFactoryConstructOffsetSurface(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeOffsetSurface>> entry{Name::kConstructOffsetSurface};
    return callOr(entry, nullptr, storage);
}

// The filer builds a sphere through the constructor entry, while the factory fills one through the
// initialiser; the two depend on different names, and one may be present without the other.
KvGeSphere* kvGeExtFilerConstructSphere(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeSphere>> entry{Name::kConstructSphere};
    return callOr(entry, nullptr, storage);
}

// Same library entry as the factory's cylinder, kept in a separate static for this call site.
KvGeCylinder* kvGeExtFilerConstructCylinder(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeCylinder>> entry{Name::kConstructCylinder};
    return callOr(entry, nullptr, storage);
}

KvGeCone* kvGeExtFilerConstructCone(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeCone>> entry{Name::kConstructCone};
    return callOr(entry, nullptr, storage);
}

KvGeEllipCone* kvGeExtFilerConstructEllipCone(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeEllipCone>> entry{Name::kConstructEllipCone};
    return callOr(entry, nullptr, storage);
}

KvGeExternalSurface* kvGeExtFilerConstructExternalSurface(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeExternalSurface>> entry{
        Name::kConstructExternalSurface};
    return callOr(entry, nullptr, storage);
}

KvGeNurbSurface* kvGeExtFilerConstructNurbSurface(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeNurbSurface>> entry{Name::kConstructNurbSurface};
    return callOr(entry, nullptr, storage);
}

KvGeOffsetSurface* kvGeExtFilerConstructOffsetSurface(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeOffsetSurface>> entry{Name::kConstructOffsetSurface};
    return callOr(entry, nullptr, storage);
}

KvGeExternalCurve3d* kvGeExtFilerConstructExternalCurve3d(void* storage) {
    static constinit KvGeExtensionEntry<Construct<KvGeExternalCurve3d>> entry{
        Name::kConstructExternalCurve3d};
    return callOr(entry, nullptr, storage);
}

// The one filer maker that goes through an initialiser: the caller keeps its own storage pointer
// and tests the bool.
bool kvGeExtFilerInitTorus(KvGeTorus* storage) {
    static constinit KvGeExtensionEntry<Initialize<KvGeTorus>> entry{Name::kInitializeTorus};
    return callIfFound(entry, storage);
}

// The readers are overloads chosen by the static type of the handle, and each type has its own
// decorated name. A new kind needs its own overload here and in the writers. The missing-entry
// status is answered before the filer is touched, so nothing has been read from it.
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeSphere& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeSphere>> entry{Name::kInFieldsSphere};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeCylinder& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeCylinder>> entry{Name::kInFieldsCylinder};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeTorus& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeTorus>> entry{Name::kInFieldsTorus};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeCone& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeCone>> entry{Name::kInFieldsCone};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeEllipCone& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeEllipCone>> entry{Name::kInFieldsEllipCone};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeExternalSurface& handle,
                                  const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeExternalSurface>> entry{Name::kInFieldsExternalSurface};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeNurbSurface& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeNurbSurface>> entry{Name::kInFieldsNurbSurface};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeOffsetSurface& handle,
                                  const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeOffsetSurface>> entry{Name::kInFieldsOffsetSurface};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeExternalCurve3d& handle,
                                  const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeExternalCurve3d>> entry{Name::kInFieldsExternalCurve3d};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

// The 2d curve and the curve boundary below have only a reader and a writer here; their handles
// must already exist when these are called.
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeExternalCurve2d& handle,
                                  const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeExternalCurve2d>> entry{Name::kInFieldsExternalCurve2d};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeCurveBoundary& handle,
                                  const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<InFields<KvGeCurveBoundary>> entry{Name::kInFieldsCurveBoundary};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

// The writers mirror the readers, with the handle const and the filer still mutable. When the
// entry is missing nothing has been written, so a caller that ignores the status loses the fields.
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeSphere& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeSphere>> entry{Name::kOutFieldsSphere};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeCylinder& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeCylinder>> entry{Name::kOutFieldsCylinder};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeTorus& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeTorus>> entry{Name::kOutFieldsTorus};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeCone& handle, const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeCone>> entry{Name::kOutFieldsCone};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeEllipCone& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeEllipCone>> entry{Name::kOutFieldsEllipCone};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeExternalSurface& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeExternalSurface>> entry{
        Name::kOutFieldsExternalSurface};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeNurbSurface& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeNurbSurface>> entry{Name::kOutFieldsNurbSurface};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeOffsetSurface& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeOffsetSurface>> entry{Name::kOutFieldsOffsetSurface};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeExternalCurve3d& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeExternalCurve3d>> entry{
        Name::kOutFieldsExternalCurve3d};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeExternalCurve2d& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeExternalCurve2d>> entry{
        Name::kOutFieldsExternalCurve2d};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}

// The handle type must agree in the signature, the entry's template argument and the name; the
// compiler checks the first two against each other, but not the name.
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeCurveBoundary& handle,
                                   const KvGeLibVersion& version) {
    static constinit KvGeExtensionEntry<OutFields<KvGeCurveBoundary>> entry{Name::kOutFieldsCurveBoundary};
    return callOr(entry, Kvex::kExtensionEntryMissing, filer, handle, version);
}
