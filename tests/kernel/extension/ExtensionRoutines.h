/*
 * Gives differently typed bridge functions a common signature, so that a test can loop over them
 * and report a failure by name. Small templates do the adapting: each takes the untyped storage,
 * casts it to the handle type and calls one forwarder, and the tables hold pointers to their
 * instantiations. The entry numbers in the tables tie each row to the module function that has to
 * run, which the tests read back from a status, a mark or the recorded call. Without the module
 * the same rows are walked, but the numbers go unused.
 */
#pragma once

// The bridge's forwarders as tables, so that the tests with and without the
// extension library walk the same routines.
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/KvGeLibVersion.h"
#include "kernel/extension/KvGeExtensionEntries.h"

namespace kvgextest {

// The test executable runs twice: with the module on the library path
// ("present") and without it ("absent"); each suite runs in its own case only.
inline bool moduleCaseIs(const char* which) {
    // An unset variable matches neither case, so a run without it skips both suites instead of
    // failing.
    const char* value = std::getenv("VLMZT_EXTENSION_CASE");
    return value != nullptr && std::strcmp(value, which) == 0;
}

struct CurveSite {
    const char* name;
    // The second argument is an untyped context, which the module records so that a test can check
    // that it arrived unchanged.
    void* (*create)(const KvGeEntity3d&, void*);
};

// Position matters: the test with the module expects row n to keep creator n + 1. A new row
// lengthens that test by one round, and the module must then supply one more creator.
inline constexpr CurveSite kCurveSites[] = {
    {"linear entity", &kvGeExtCreateCurveForLinearEnt},
    {"elliptical arc", &kvGeExtCreateCurveForEllipArc},
    {"offset curve", &kvGeExtCreateCurveForOffsetCurve},
    {"composite curve", &kvGeExtCreateCurveForCompositeCurve},
    {"polyline", &kvGeExtCreateCurveForPolyline},
    {"NURBS curve", &kvGeExtCreateCurveForNurbCurve},
};

// A construction or initialise routine, answering the handle's storage when
// the entry ran and null otherwise.
struct BuildRoutine {
    const char* name;
    // The result is compared with the storage passed in, so a routine that built its object
    // elsewhere would fail.
    void* (*build)(void* storage);
    int entry;  // the module's number of the entry expected to run
};

// The forwarder is a template argument, so each instantiation is a plain function whose address
// fits the table. The bool becomes the storage address or null, which lets initialise and
// construct rows share one check.
template <class Handle, bool (*Initialize)(Handle*)>
void* initialized(void* storage) {
    return Initialize(static_cast<Handle*>(storage)) ? storage : nullptr;
}

template <class Handle, Handle* (*Construct)(void*)>
void* constructed(void* storage) {
    // The forwarder's own pointer is handed back, not the argument, so the caller can see where
    // the object was really built.
    return Construct(storage);
}

// Numbers from 201 belong to initialise entries and those from 301 to construct entries. A number
// may occur twice, because factory and filer forwarders can lead to the same entry: both Cylinder
// rows expect 302 and both Torus rows 202.
inline constexpr BuildRoutine kBuildRoutines[] = {
    {"factory initialise Sphere", &initialized<KvGeSphere, &kvGeExtFactoryInitSphere>, 201},
    {"factory initialise Torus", &initialized<KvGeTorus, &kvGeExtFactoryInitTorus>, 202},
    {"factory initialise EllipCone", &initialized<KvGeEllipCone, &kvGeExtFactoryInitEllipCone>, 203},
    {"factory initialise ExternalSurface",
     &initialized<KvGeExternalSurface, &kvGeExtFactoryInitExternalSurface>, 204},
    {"factory initialise NurbSurface", &initialized<KvGeNurbSurface, &kvGeExtFactoryInitNurbSurface>, 205},
    {"factory initialise ExternalCurve3d",
     &initialized<KvGeExternalCurve3d, &kvGeExtFactoryInitExternalCurve3d>, 206},
    {"factory construct Cylinder", &constructed<KvGeCylinder, &kvGeExtFactoryConstructCylinder>, 302},
    {"factory construct Cone", &constructed<KvGeCone, &kvGeExtFactoryConstructCone>, 303},
    {"factory construct OffsetSurface",
     &constructed<KvGeOffsetSurface, &kvGeExtFactoryConstructOffsetSurface>, 307},
    {"filer construct Sphere", &constructed<KvGeSphere, &kvGeExtFilerConstructSphere>, 301},
    {"filer construct Cylinder", &constructed<KvGeCylinder, &kvGeExtFilerConstructCylinder>, 302},
    {"filer construct Cone", &constructed<KvGeCone, &kvGeExtFilerConstructCone>, 303},
    {"filer construct EllipCone", &constructed<KvGeEllipCone, &kvGeExtFilerConstructEllipCone>, 304},
    {"filer construct ExternalSurface",
     &constructed<KvGeExternalSurface, &kvGeExtFilerConstructExternalSurface>, 305},
    {"filer construct NurbSurface", &constructed<KvGeNurbSurface, &kvGeExtFilerConstructNurbSurface>, 306},
    {"filer construct OffsetSurface", &constructed<KvGeOffsetSurface, &kvGeExtFilerConstructOffsetSurface>,
     307},
    {"filer construct ExternalCurve3d",
     &constructed<KvGeExternalCurve3d, &kvGeExtFilerConstructExternalCurve3d>, 308},
    {"filer initialise Torus", &initialized<KvGeTorus, &kvGeExtFilerInitTorus>, 202},
};

struct FieldRoutine {
    const char* name;
    Kvex::ErrorStatus (*call)(KvGeFiler* filer, void* handle, const KvGeLibVersion& version);
    // The module's number for the entry; the status expected from the call is kFieldStatusBase
    // plus this number.
    int entry;
};

// Handle selects the kvGeExtInFields overload, so a wrong type in a row would reach another
// class's entry and show up as a wrong number.
template <class Handle>
Kvex::ErrorStatus readFields(KvGeFiler* filer, void* handle, const KvGeLibVersion& version) {
    return kvGeExtInFields(filer, *static_cast<Handle*>(handle), version);
}

template <class Handle>
Kvex::ErrorStatus writeFields(KvGeFiler* filer, void* handle, const KvGeLibVersion& version) {
    // Writing takes the handle as const, unlike reading, which fills it.
    return kvGeExtOutFields(filer, *static_cast<const Handle*>(handle), version);
}

// Each class has a pair of rows, and its write number is its read number plus 100: Torus reads
// through 3 and writes through 103.
inline constexpr FieldRoutine kFieldRoutines[] = {
    {"inFields Sphere", &readFields<KvGeSphere>, 1},
    {"outFields Sphere", &writeFields<KvGeSphere>, 101},
    {"inFields Cylinder", &readFields<KvGeCylinder>, 2},
    {"outFields Cylinder", &writeFields<KvGeCylinder>, 102},
    {"inFields Torus", &readFields<KvGeTorus>, 3},
    {"outFields Torus", &writeFields<KvGeTorus>, 103},
    {"inFields Cone", &readFields<KvGeCone>, 4},
    {"outFields Cone", &writeFields<KvGeCone>, 104},
    {"inFields EllipCone", &readFields<KvGeEllipCone>, 5},
    {"outFields EllipCone", &writeFields<KvGeEllipCone>, 105},
    {"inFields ExternalSurface", &readFields<KvGeExternalSurface>, 6},
    {"outFields ExternalSurface", &writeFields<KvGeExternalSurface>, 106},
    {"inFields NurbSurface", &readFields<KvGeNurbSurface>, 7},
    {"outFields NurbSurface", &writeFields<KvGeNurbSurface>, 107},
    {"inFields OffsetSurface", &readFields<KvGeOffsetSurface>, 8},
    {"outFields OffsetSurface", &writeFields<KvGeOffsetSurface>, 108},
    {"inFields ExternalCurve3d", &readFields<KvGeExternalCurve3d>, 9},
    {"outFields ExternalCurve3d", &writeFields<KvGeExternalCurve3d>, 109},
    {"inFields ExternalCurve2d", &readFields<KvGeExternalCurve2d>, 10},
    {"outFields ExternalCurve2d", &writeFields<KvGeExternalCurve2d>, 110},
    {"inFields CurveBoundary", &readFields<KvGeCurveBoundary>, 11},
    {"outFields CurveBoundary", &writeFields<KvGeCurveBoundary>, 111},
};

// Stands in for the storage or the object that a kernel caller hands over;
// the entries only see its address.
struct alignas(16) Storage {
    // At 64 bytes with 16-byte alignment the struct has no padding, so comparing two of them with
    // memcmp looks at these bytes and nothing else.
    unsigned char bytes[64];
};

}  // namespace kvgextest
