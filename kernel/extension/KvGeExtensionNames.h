/*
 * Spells entry points in Visual C++ decoration as compile-time strings, so a lookup by name can
 * reach functions this code does not link against. Each string encodes scope, calling convention,
 * return type and parameter types, and the caller must use a function pointer type that agrees
 * with them. The compiler cannot check the text: one changed letter simply names a different
 * entry. The groups do not cover the same classes: the torus has an initialise entry but no
 * constructor, the cylinder, cone and offset surface have the reverse, and the 2-D curve and curve
 * boundary have field entries only.
 */
#pragma once

// Decorated names of the extension library's entries, exactly as they are
// looked up.
namespace KvGeExtensionName {

// Reads as a global function that returns an untyped pointer (PEAX) and takes one const reference
// (AEBV) to KvGeImpEntity3d.
inline constexpr char kCreateExternalSurface[] = "?KvGeCreateExternalSurface@@YAPEAXAEBVKvGeImpEntity3d@@@Z";
// Differs from the surface entry in two ways: the reference is to KvGeEntity3d, and a second,
// untyped pointer argument follows it. The two therefore cannot share one function pointer type.
inline constexpr char kCreateExternalCurve[] = "?KvGeCreateExternalCurve@@YAPEAXAEBVKvGeEntity3d@@PEAX@Z";

// The delete entries take one untyped pointer, which a 64-bit build decorates
// "PEAX"; that form is looked up first and the "PAX" form after it.
inline constexpr char kDeleteExternalSurface64[] = "?KvGeDeleteExternalSurface@@YAXPEAX@Z";
// Lacks the E that marks a 64-bit pointer; the rest of the text equals the form above.
inline constexpr char kDeleteExternalSurface[] = "?KvGeDeleteExternalSurface@@YAXPAX@Z";
inline constexpr char kDeleteExternalCurve64[] = "?KvGeDeleteExternalCurve@@YAXPEAX@Z";
inline constexpr char kDeleteExternalCurve[] = "?KvGeDeleteExternalCurve@@YAXPAX@Z";

// Static initialise entries: fill storage for one handle in place.
inline constexpr char kInitializeSphere[] = "?initialize@KvGeSphere@@SAXPEAV1@@Z";
inline constexpr char kInitializeTorus[] = "?initialize@KvGeTorus@@SAXPEAV1@@Z";
inline constexpr char kInitializeEllipCone[] = "?initialize@KvGeEllipCone@@SAXPEAV1@@Z";
inline constexpr char kInitializeExternalSurface[] = "?initialize@KvGeExternalSurface@@SAXPEAV1@@Z";
inline constexpr char kInitializeNurbSurface[] = "?initialize@KvGeNurbSurface@@SAXPEAV1@@Z";
inline constexpr char kInitializeExternalCurve3d[] = "?initialize@KvGeExternalCurve3d@@SAXPEAV1@@Z";

// Default constructors: build a handle in the storage given.
inline constexpr char kConstructSphere[] = "??0KvGeSphere@@QEAA@XZ";
inline constexpr char kConstructCylinder[] = "??0KvGeCylinder@@QEAA@XZ";
inline constexpr char kConstructCone[] = "??0KvGeCone@@QEAA@XZ";
inline constexpr char kConstructEllipCone[] = "??0KvGeEllipCone@@QEAA@XZ";
inline constexpr char kConstructExternalSurface[] = "??0KvGeExternalSurface@@QEAA@XZ";
inline constexpr char kConstructNurbSurface[] = "??0KvGeNurbSurface@@QEAA@XZ";
inline constexpr char kConstructOffsetSurface[] = "??0KvGeOffsetSurface@@QEAA@XZ";
inline constexpr char kConstructExternalCurve3d[] = "??0KvGeExternalCurve3d@@QEAA@XZ";

// Field readers (handle to fill) and writers (read-only handle) of the filer.
inline constexpr char kInFieldsSphere[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeSphere@@AEBVKvGeLibVersion@@@Z";
// Only one letter separates writer from reader: AEBV (const reference) here against AEAV (mutable
// reference) above.
inline constexpr char kOutFieldsSphere[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeSphere@@AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsCylinder[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeCylinder@@AEBVKvGeLibVersion@@@Z";
inline constexpr char kOutFieldsCylinder[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeCylinder@@AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsTorus[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeTorus@@AEBVKvGeLibVersion@@@Z";
inline constexpr char kOutFieldsTorus[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeTorus@@AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsCone[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeCone@@AEBVKvGeLibVersion@@@Z";
inline constexpr char kOutFieldsCone[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeCone@@AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsEllipCone[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeEllipCone@@AEBVKvGeLibVersion@@@Z";
// Adjacent literals join with nothing between them, so a break may fall anywhere, even before the
// closing Z. A space or a lost @ at the seam would spoil the name.
inline constexpr char kOutFieldsEllipCone[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeEllipCone@@AEBVKvGeLibVersion@@@"
    "Z";
inline constexpr char kInFieldsExternalSurface[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeExternalSurface@@"
    "AEBVKvGeLibVersion@@@Z";
inline constexpr char kOutFieldsExternalSurface[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeExternalSurface@@"
    "AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsNurbSurface[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeNurbSurface@@AEBVKvGeLibVersion@@@"
    "Z";
// The break falls inside the closing run: two @ signs end the first piece and "@Z" follows, giving
// the same "@@@Z" ending as the other field entries.
inline constexpr char kOutFieldsNurbSurface[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeNurbSurface@@AEBVKvGeLibVersion@@"
    "@Z";
inline constexpr char kInFieldsOffsetSurface[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeOffsetSurface@@AEBVKvGeLibVersion@"
    "@@Z";
inline constexpr char kOutFieldsOffsetSurface[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeOffsetSurface@@"
    "AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsExternalCurve3d[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeExternalCurve3d@@"
    "AEBVKvGeLibVersion@@@Z";
inline constexpr char kOutFieldsExternalCurve3d[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeExternalCurve3d@@"
    "AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsExternalCurve2d[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeExternalCurve2d@@"
    "AEBVKvGeLibVersion@@@Z";
inline constexpr char kOutFieldsExternalCurve2d[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeExternalCurve2d@@"
    "AEBVKvGeLibVersion@@@Z";
inline constexpr char kInFieldsCurveBoundary[] =
    "?inFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEAVKvGeCurveBoundary@@AEBVKvGeLibVersion@"
    "@@Z";
inline constexpr char kOutFieldsCurveBoundary[] =
    "?outFields@KvGeFileIOX@@SA?AW4ErrorStatus@Kvex@@PEAVKvGeFiler@@AEBVKvGeCurveBoundary@@"
    "AEBVKvGeLibVersion@@@Z";

}  // namespace KvGeExtensionName
