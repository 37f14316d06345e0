// A stand-in for the kernel's optional extension library: it makes and
// releases external objects, counting both, and answers the construction and
// filer entries with values that tell the tests which entry ran.
#include <cstring>
#include <iterator>

#include "kernel/extension/KvexErrorStatus.h"
#include "platform/dynlib/DynLibExports.h"
#include "tests/kernel/extension/ExtensionTestModule.h"

// Declarations are enough here: the entries take these classes only by pointer or reference and
// never look inside them.
class KvGeEntity3d;
class KvGeImpEntity3d;
class KvGeFiler;
class KvGeLibVersion;
class KvGeSphere;
class KvGeCylinder;
class KvGeTorus;
class KvGeCone;
class KvGeEllipCone;
class KvGeExternalSurface;
class KvGeNurbSurface;
class KvGeOffsetSurface;
class KvGeExternalCurve3d;
class KvGeExternalCurve2d;
class KvGeCurveBoundary;

namespace {

using kvgextest::ExternalObject;

// Shared by all entries and handed out by state(), so a test sees each count change at once.
// reset() clears it in place, which keeps a pointer already fetched usable.
kvgextest::State gState{};

// Each Creator value gives a function with its own address, so a test can rebind the create-curve
// entry and tell from the object which one ran. The object keeps the curve's address, not a copy,
// so source is good only while that curve lives.
template <int Creator>
void* createCurve(const KvGeEntity3d& curve, void* context) {
    ++gState.curvesCreated;
    return new ExternalObject{15, Creator, &curve, context};
}

void* createSurface(const KvGeImpEntity3d& surface) {
    ++gState.surfacesCreated;
    return new ExternalObject{28, 0, &surface, nullptr};
}

// Counts the call before releasing, so a null object is counted too although the delete does
// nothing. The kind is not checked: the count tells which entry was called, not what it was given.
void deleteCurve(void* object) {
    ++gState.curvesDeleted;
    delete static_cast<ExternalObject*>(object);
}

void deleteSurface(void* object) {
    ++gState.surfacesDeleted;
    delete static_cast<ExternalObject*>(object);
}

// Leaves two traces of a construction call: the record in lastCall and a number in the storage
// itself. Entry 203 writes 7203. The storage must hold at least an int; memcpy is used because it
// is raw memory with no int object in it.
void mark(int entry, void* storage) {
    gState.lastCall = {entry, nullptr, storage, nullptr};
    const int value = kvgextest::kMarkBase + entry;
    std::memcpy(storage, &value, sizeof value);
}

template <int Entry, class Handle>
void initialize(Handle* storage) {
    mark(Entry, storage);
}

// Hands back the storage it was given, as a constructor called by address does in the 64-bit
// Microsoft convention. No Handle is built there; only the mark is written.
template <int Entry, class Handle>
Handle* construct(void* storage) {
    mark(Entry, storage);
    return static_cast<Handle*>(storage);
}

// Touches neither filer nor handle, only notes their addresses. The status names the entry: 1
// answers 1001 and 101 answers 1101.
template <int Entry, class Handle>
Kvex::ErrorStatus fields(KvGeFiler* filer, Handle& handle, const KvGeLibVersion& version) {
    gState.lastCall = {Entry, filer, &handle, &version};
    return static_cast<Kvex::ErrorStatus>(kvgextest::kFieldStatusBase + Entry);
}

template <class F>
void* address(F* function) {
    return reinterpret_cast<void*>(function);
}

// The names are spelled here on their own, not taken from the kernel, so that
// a slip in either spelling shows as a missing entry.
// clang-format off
#define FIELDS_NAME(Function, Ref, Cls) \
    "?" Function "@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@" Ref #Cls "@@AEBVKvGeLibVersion@@@Z"
// The Ref part must match the handle's constness: AEAV decorates a plain reference, AEBV a const
// one, hence the const Cls in OUT_FIELDS.
#define IN_FIELDS(N, Cls) {FIELDS_NAME("inFields", "AEAV", Cls), address(&fields<N, Cls>)}
#define OUT_FIELDS(N, Cls) {FIELDS_NAME("outFields", "AEBV", Cls), address(&fields<N, const Cls>)}
#define INITIALIZE(N, Cls) {"?initialize@" #Cls "@@SAXPEAV1@@Z", address(&initialize<N, Cls>)}
#define CONSTRUCT(N, Cls) {"??0" #Cls "@@QEAA@XZ", address(&construct<N, Cls>)}
// clang-format on

constexpr char kCreateCurve[] = "?KvGeCreateExternalCurve@@YAPEAXAEBVKvGeEntity3d@@PEAX@Z";

// The library as loaded. The delete entries carry the 64-bit decoration only.
const DynLibExport kInitialTable[] = {
    {kCreateCurve, address(&createCurve<1>)},
    {"?KvGeCreateExternalSurface@@YAPEAXAEBVKvGeImpEntity3d@@@Z", address(&createSurface)},
    {"?KvGeDeleteExternalCurve@@YAXPEAX@Z", address(&deleteCurve)},
    {"?KvGeDeleteExternalSurface@@YAXPEAX@Z", address(&deleteSurface)},
    INITIALIZE(201, KvGeSphere),
    INITIALIZE(202, KvGeTorus),
    INITIALIZE(203, KvGeEllipCone),
    INITIALIZE(204, KvGeExternalSurface),
    INITIALIZE(205, KvGeNurbSurface),
    INITIALIZE(206, KvGeExternalCurve3d),
    CONSTRUCT(301, KvGeSphere),
    CONSTRUCT(302, KvGeCylinder),
    CONSTRUCT(303, KvGeCone),
    CONSTRUCT(304, KvGeEllipCone),
    CONSTRUCT(305, KvGeExternalSurface),
    CONSTRUCT(306, KvGeNurbSurface),
    CONSTRUCT(307, KvGeOffsetSurface),
    CONSTRUCT(308, KvGeExternalCurve3d),
    IN_FIELDS(1, KvGeSphere),
    IN_FIELDS(2, KvGeCylinder),
    IN_FIELDS(3, KvGeTorus),
    IN_FIELDS(4, KvGeCone),
    IN_FIELDS(5, KvGeEllipCone),
    IN_FIELDS(6, KvGeExternalSurface),
    IN_FIELDS(7, KvGeNurbSurface),
    IN_FIELDS(8, KvGeOffsetSurface),
    IN_FIELDS(9, KvGeExternalCurve3d),
    IN_FIELDS(10, KvGeExternalCurve2d),
    IN_FIELDS(11, KvGeCurveBoundary),
    OUT_FIELDS(101, KvGeSphere),
    OUT_FIELDS(102, KvGeCylinder),
    OUT_FIELDS(103, KvGeTorus),
    OUT_FIELDS(104, KvGeCone),
    OUT_FIELDS(105, KvGeEllipCone),
    OUT_FIELDS(106, KvGeExternalSurface),
    OUT_FIELDS(107, KvGeNurbSurface),
    OUT_FIELDS(108, KvGeOffsetSurface),
    OUT_FIELDS(109, KvGeExternalCurve3d),
    OUT_FIELDS(110, KvGeExternalCurve2d),
    OUT_FIELDS(111, KvGeCurveBoundary),
};

constexpr int kSpareSlots = 4;
// The controls lead the exported table so that rebinding never moves them.
constexpr int kControlCount = 4;
// 4 controls, 40 loaded entries, 4 spare slots and the closing null entry make 49.
constexpr int kTableSize = kControlCount + static_cast<int>(std::size(kInitialTable)) + kSpareSlots + 1;

// Spare slots keep a name so that the table ends only at its last slot.
constexpr char kUnused[] = "";

// Template arguments are fixed at compile time, so the switch maps the run-time number to an
// instantiation. Numbers outside 1 to 8 give null.
void* curveCreator(int creator) {
    switch (creator) {
        case 1: return address(&createCurve<1>);
        case 2: return address(&createCurve<2>);
        case 3: return address(&createCurve<3>);
        case 4: return address(&createCurve<4>);
        case 5: return address(&createCurve<5>);
        case 6: return address(&createCurve<6>);
        case 7: return address(&createCurve<7>);
        case 8: return address(&createCurve<8>);
        default: return nullptr;
    }
}

kvgextest::State* state() { return &gState; }

}  // namespace

// Filled when the module loads; the loader reads it from then on.
extern "C" {
DYNLIB_VISIBLE DynLibExport dynLibExports[kTableSize];
}

namespace {

// Both loops stop before the last slot, whose null name strcmp must not read. A new name bound to
// null still uses up a spare slot until reset().
bool bind(const char* name, void* entry) {
    for (int i = kControlCount; i < kTableSize - 1; ++i) {
        if (std::strcmp(dynLibExports[i].name, name) == 0) {
            dynLibExports[i].address = entry;
            return true;
        }
    }
    for (int i = kControlCount; i < kTableSize - 1; ++i) {
        // Compares addresses, not text: a slot is spare while it points at kUnused itself. The
        // caller's name pointer is stored as it is, so the string must outlive the binding.
        if (dynLibExports[i].name == kUnused) {
            dynLibExports[i] = {name, entry};
            return true;
        }
    }
    return false;
}

void reset() {
    int i = kControlCount;
    for (const DynLibExport& entry : kInitialTable) dynLibExports[i++] = entry;
    while (i < kTableSize - 1) dynLibExports[i++] = {kUnused, nullptr};
    // The loops end with i at the last slot, 48, which closes the table.
    dynLibExports[i] = {nullptr, nullptr};
    gState = {};
}

// Runs as a static initialiser, after those of kInitialTable and gState, because initialisers
// within one source file run in order of definition. Moved above them, it could copy a table not
// yet filled.
struct Loader {
    Loader() {
        dynLibExports[0] = {kvgextest::kStateName, address(&state)};
        dynLibExports[1] = {kvgextest::kBindName, address(&bind)};
        dynLibExports[2] = {kvgextest::kCurveCreatorName, address(&curveCreator)};
        dynLibExports[3] = {kvgextest::kResetName, address(&reset)};
        reset();
    }
} gLoader;

}  // namespace
