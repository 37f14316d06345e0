#pragma once

#include "kernel/extension/KvexErrorStatus.h"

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

// Forwarders to the entries of the optional extension library, one per entry
// and call site. Each looks its entry up on first use and keeps it; while the
// entry is missing it answers its failure result and calls nothing.

// External representations, made by the library, or null.
void* kvGeExtCreateSurfaceForPlanarEnt(const KvGeImpEntity3d& surface);
// The curve entry is kept separately for each calling curve family.
void* kvGeExtCreateCurveForLinearEnt(const KvGeEntity3d& curve, void* context);
void* kvGeExtCreateCurveForEllipArc(const KvGeEntity3d& curve, void* context);
void* kvGeExtCreateCurveForOffsetCurve(const KvGeEntity3d& curve, void* context);
void* kvGeExtCreateCurveForCompositeCurve(const KvGeEntity3d& curve, void* context);
void* kvGeExtCreateCurveForPolyline(const KvGeEntity3d& curve, void* context);
void* kvGeExtCreateCurveForNurbCurve(const KvGeEntity3d& curve, void* context);

// Releases of external representations; nothing happens without the entry.
void kvGeExtDeleteSurface(void* external);
void kvGeExtDeleteCurve(void* external);

// The entity factory's extension kinds. The initialisers answer whether the
// entry was there to fill the storage; without it the storage is untouched.
// The constructors answer the handle built in the storage, or null.
bool kvGeExtFactoryInitSphere(KvGeSphere* storage);
bool kvGeExtFactoryInitTorus(KvGeTorus* storage);
bool kvGeExtFactoryInitEllipCone(KvGeEllipCone* storage);
bool kvGeExtFactoryInitExternalSurface(KvGeExternalSurface* storage);
bool kvGeExtFactoryInitNurbSurface(KvGeNurbSurface* storage);
bool kvGeExtFactoryInitExternalCurve3d(KvGeExternalCurve3d* storage);
KvGeCylinder* kvGeExtFactoryConstructCylinder(void* storage);
KvGeCone* kvGeExtFactoryConstructCone(void* storage);
KvGeOffsetSurface* kvGeExtFactoryConstructOffsetSurface(void* storage);

// The filer's making of extension kinds for nested records.
KvGeSphere* kvGeExtFilerConstructSphere(void* storage);
KvGeCylinder* kvGeExtFilerConstructCylinder(void* storage);
KvGeCone* kvGeExtFilerConstructCone(void* storage);
KvGeEllipCone* kvGeExtFilerConstructEllipCone(void* storage);
KvGeExternalSurface* kvGeExtFilerConstructExternalSurface(void* storage);
KvGeNurbSurface* kvGeExtFilerConstructNurbSurface(void* storage);
KvGeOffsetSurface* kvGeExtFilerConstructOffsetSurface(void* storage);
KvGeExternalCurve3d* kvGeExtFilerConstructExternalCurve3d(void* storage);
bool kvGeExtFilerInitTorus(KvGeTorus* storage);

// Field readers and writers of the extension kinds: the entry's status, or
// Kvex::kExtensionEntryMissing.
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeSphere& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeCylinder& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeTorus& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeCone& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeEllipCone& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeExternalSurface& handle,
                                  const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeNurbSurface& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeOffsetSurface& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeExternalCurve3d& handle,
                                  const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeExternalCurve2d& handle,
                                  const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtInFields(KvGeFiler* filer, KvGeCurveBoundary& handle, const KvGeLibVersion& version);

Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeSphere& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeCylinder& handle,
                                   const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeTorus& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeCone& handle, const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeEllipCone& handle,
                                   const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeExternalSurface& handle,
                                   const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeNurbSurface& handle,
                                   const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeOffsetSurface& handle,
                                   const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeExternalCurve3d& handle,
                                   const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeExternalCurve2d& handle,
                                   const KvGeLibVersion& version);
Kvex::ErrorStatus kvGeExtOutFields(KvGeFiler* filer, const KvGeCurveBoundary& handle,
                                   const KvGeLibVersion& version);
