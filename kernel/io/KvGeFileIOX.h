#pragma once

#include <cstdint>

#include "kernel/extension/KvexErrorStatus.h"

class KvGeAugPolyline3d;
class KvGeBoundBlock2d;
class KvGeBoundBlock3d;
class KvGeBoundedPlane;
class KvGeCircArc2d;
class KvGeCircArc3d;
class KvGeCompositeCurve2d;
class KvGeCompositeCurve3d;
class KvGeCone;
class KvGeCubicSplineCurve2d;
class KvGeCubicSplineCurve3d;
class KvGeCurveBoundary;
class KvGeCurveCurveInt2d;
class KvGeCurveCurveInt3d;
class KvGeCylinder;
class KvGeDoubleArray;
class KvGeEllipArc2d;
class KvGeEllipArc3d;
class KvGeEllipCone;
class KvGeEntity2d;
class KvGeEntity3d;
class KvGeExternalCurve2d;
class KvGeExternalCurve3d;
class KvGeExternalSurface;
class KvGeFiler;
class KvGeIntArray;
class KvGeInterval;
class KvGeKnotVector;
class KvGeLibVersion;
class KvGeLine2d;
class KvGeLine3d;
class KvGeLineSeg2d;
class KvGeLineSeg3d;
class KvGeMatrix2d;
class KvGeMatrix3d;
class KvGeNurbCurve2d;
class KvGeNurbCurve3d;
class KvGeNurbSurface;
class KvGeOffsetCurve2d;
class KvGeOffsetCurve3d;
class KvGeOffsetSurface;
class KvGePlane;
class KvGePoint2d;
class KvGePoint2dArray;
class KvGePoint3d;
class KvGePoint3dArray;
class KvGePointOnCurve2d;
class KvGePointOnCurve3d;
class KvGePointOnSurface;
class KvGePolyline2d;
class KvGePolyline3d;
class KvGePosition2d;
class KvGePosition3d;
class KvGeRay2d;
class KvGeRay3d;
class KvGeScale2d;
class KvGeScale3d;
class KvGeSphere;
class KvGeSurface;
class KvGeTol;
class KvGeTorus;
class KvGeVector2d;
class KvGeVector2dArray;
class KvGeVector3d;
class KvGeVector3dArray;

// Writes entities and the values they are made of, field by field, to a
// filer the caller supplies, and reads them back. An entity record is its
// type code (an int) followed by its fields. Every operation stops at the
// first status that is not Kvex::kOk and returns it; the filer must not be
// null.
//
// The stream may come from anywhere: readers check every count, number and
// nested kind before use, size nothing from a count alone, and apply what
// they read to an entity only once a whole group of its fields has arrived
// and passed the checks. Writers refuse what the readers would refuse, so
// that whatever is written reads back. Nested entities are followed to a
// depth of kMaxNesting.
class KvGeFileIOX {
public:
    KvGeFileIOX() = delete;

    static constexpr int kMaxNesting = 32;

    // ------------------------------------------------------ entity records
    // The type code, then the fields of that kind; Kvex::kUnhandledType for a
    // kind without a field format.
    static Kvex::ErrorStatus writeEntity(KvGeFiler* filer, const KvGeEntity2d& entity,
                                         const KvGeLibVersion& version);
    static Kvex::ErrorStatus writeEntity(KvGeFiler* filer, const KvGeEntity3d& entity,
                                         const KvGeLibVersion& version);

    // Reads a type code, makes the entity with the factory next to `owner`
    // and reads its fields. A code the factory does not make gives
    // Kvex::kUnhandledType and a null entity; an extension kind whose entry
    // is missing gives Kvex::kExtensionEntryMissing and a null entity. When
    // the fields fail, the entity, with the groups read so far, is the
    // caller's to delete.
    static Kvex::ErrorStatus readEntity(KvGeFiler* filer, KvGeEntity2d** entity, const void* owner,
                                        const KvGeLibVersion& version);
    static Kvex::ErrorStatus readEntity(KvGeFiler* filer, KvGeEntity3d** entity, const void* owner,
                                        const KvGeLibVersion& version);

    // The fields of a nested entity whose code has been read already. On any
    // failure nothing is handed out: the entity is null.
    static Kvex::ErrorStatus readEntityOfType(KvGeFiler* filer, KvGeEntity2d** entity,
                                              std::int32_t type, const KvGeLibVersion& version);
    static Kvex::ErrorStatus readEntityOfType(KvGeFiler* filer, KvGeEntity3d** entity,
                                              std::int32_t type, const KvGeLibVersion& version);

    // The fields of whatever kind the handle stands for.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeEntity2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeEntity3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeEntity2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeEntity3d& entity,
                                       const KvGeLibVersion& version);

    // ---------------------------------------------------------------- values
    // Arrays: logical, physical and grow length, then the elements. A reader
    // takes every element the stream carries, keeps the spare room only
    // within the growth rule's reach, and refuses negative lengths and grow
    // lengths below 1.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeIntArray& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeIntArray& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeDoubleArray& value,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeDoubleArray& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePoint2dArray& value,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePoint2dArray& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePoint3dArray& value,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePoint3dArray& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeVector2dArray& value,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeVector2dArray& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeVector3dArray& value,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeVector3dArray& value,
                                       const KvGeLibVersion& version);
    // Tolerance, then the knots as an array of doubles.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeKnotVector& value,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeKnotVector& value,
                                       const KvGeLibVersion& version);
    // Tolerance, bounded below, bounded above, lower, upper. A bound that is
    // not set or not a number is written as 0.0; one read as not a number
    // counts as not set.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeInterval& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeInterval& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeTol& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeTol& value, const KvGeLibVersion& version);
    // Row by row.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeMatrix2d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeMatrix2d& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeMatrix3d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeMatrix3d& value,
                                       const KvGeLibVersion& version);
    // Four version bytes, then six bytes of 0 (read and dropped).
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeLibVersion& value,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeLibVersion& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePoint2d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePoint2d& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePoint3d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePoint3d& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeVector2d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeVector2d& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeVector3d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeVector3d& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeScale2d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeScale2d& value,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeScale3d& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeScale3d& value,
                                       const KvGeLibVersion& version);
    // The surface header alone (whether the normal is reversed), not the
    // fields of the surface's kind: those come with the entity forms above.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeSurface& value, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeSurface& value,
                                       const KvGeLibVersion& version);

    // ---------------------------------------------------------- entity kinds
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePosition2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePosition2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePosition3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePosition3d& entity,
                                       const KvGeLibVersion& version);
    // Parameter, then the curve as a nested record. A point on no curve is
    // not written.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePointOnCurve2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePointOnCurve2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePointOnCurve3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePointOnCurve3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePointOnSurface& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePointOnSurface& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeBoundedPlane& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeBoundedPlane& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePlane& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePlane& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCircArc2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCircArc2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCircArc3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCircArc3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeEllipArc2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeEllipArc2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeEllipArc3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeEllipArc3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeLine2d& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeLine2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeLine3d& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeLine3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeLineSeg2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeLineSeg2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeLineSeg3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeLineSeg3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeRay2d& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeRay2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeRay3d& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeRay3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePolyline2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePolyline2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGePolyline3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGePolyline3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeAugPolyline3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeAugPolyline3d& entity,
                                       const KvGeLibVersion& version);
    // Both curves as nested records; an intersection without both curves is
    // not written.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCurveCurveInt2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCurveCurveInt2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCurveCurveInt3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCurveCurveInt3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeBoundBlock2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeBoundBlock2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeBoundBlock3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeBoundBlock3d& entity,
                                       const KvGeLibVersion& version);

    // Kinds of the extension library: its own field formats, or
    // Kvex::kExtensionEntryMissing.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeSphere& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeSphere& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCylinder& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCylinder& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeTorus& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeTorus& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCone& entity, const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCone& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeEllipCone& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeEllipCone& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeExternalSurface& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeExternalSurface& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeNurbSurface& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeNurbSurface& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeOffsetSurface& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeOffsetSurface& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeExternalCurve3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeExternalCurve3d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeExternalCurve2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeExternalCurve2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCurveBoundary& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCurveBoundary& entity,
                                       const KvGeLibVersion& version);

    // The definition, then the interval (3-D from version 3.0, 2-D from
    // 3.1), and in 2-D from any version but 0.0 the fit points with their
    // optional end tangents. A definition that the curve's constructors would
    // refuse is refused, and the fit data are kept as they come, without
    // computing the curve again from them.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeNurbCurve2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeNurbCurve2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeNurbCurve3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeNurbCurve3d& entity,
                                       const KvGeLibVersion& version);
    // The fit data the curve is computed from: periodic, the parameters,
    // the points and the derivatives (none, the two ends', or one per
    // point). A spline without fit data is not written.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCubicSplineCurve2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCubicSplineCurve2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCubicSplineCurve3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCubicSplineCurve3d& entity,
                                       const KvGeLibVersion& version);
    // The number of components, then each as a nested record. Components
    // are bounded curves that are not points; the list read is the list
    // written, none of them exploded again.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCompositeCurve2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCompositeCurve2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeCompositeCurve3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeCompositeCurve3d& entity,
                                       const KvGeLibVersion& version);
    // The base as a nested record, [3-D: the normal,] the distance, the
    // transformation and whether the parameter runs with the base's.
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeOffsetCurve2d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeOffsetCurve2d& entity,
                                       const KvGeLibVersion& version);
    static Kvex::ErrorStatus inFields(KvGeFiler* filer, KvGeOffsetCurve3d& entity,
                                      const KvGeLibVersion& version);
    static Kvex::ErrorStatus outFields(KvGeFiler* filer, const KvGeOffsetCurve3d& entity,
                                       const KvGeLibVersion& version);
};
