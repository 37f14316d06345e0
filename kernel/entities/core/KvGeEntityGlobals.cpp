// Objects of the entity classes that are built at load, in this order: the
// plane implementations, the public planes, the table of named relations,
// the line implementations along the axes, the public lines. Keeping them in
// one file fixes that order; nothing relies on an order across files.
//
// At exit they go in reverse order, so whatever is defined above the relation
// table outlives it and must hold no link by then: the planes end theirs just
// before the table goes.

#include <initializer_list>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/core/KvGeLinkDescriptor.h"
#include "kernel/entities/surface/KvGePlane.h"

constinit LinkDescriptor* linkDescriptorTable = nullptr;

namespace {

// Built and destroyed, read by nothing.
KvGeImpPlanarEnt xyPlaneImp(0.0, 0.0, 1.0, 0.0);
KvGeImpPlanarEnt yzPlaneImp(1.0, 0.0, 0.0, 0.0);
KvGeImpPlanarEnt zxPlaneImp(0.0, 1.0, 0.0, 0.0);

}  // namespace

const KvGePlane KvGePlane::kXYPlane(0.0, 0.0, 1.0, 0.0);
const KvGePlane KvGePlane::kYZPlane(1.0, 0.0, 0.0, 0.0);
const KvGePlane KvGePlane::kZXPlane(0.0, 1.0, 0.0, 0.0);

namespace {

struct RelationTable {
    RelationTable() noexcept {
        const LinkDescriptor relations[] = {
            {"PointOnCurve3d_Curve3d", 7, 15, 0, -1, 1, 1, true, false},
            {"PointOnSurface_Surface", 8, 28, 0, -1, 1, 1, true, false},
            {"ExactOffsetCurve_Curve", 15, 15, 0, -1, 0, -1, true, false},
            {"ExactOffsetSurface_Surface", 51, 28, 0, -1, 1, 1, true, false},
            {"CompositeCurve_Curve3d", 47, 15, 0, -1, 1, -1, true, false},
            {"CurveCurveInt3d_Curve3d", 60, 15, 0, -1, 2, 2, true, false},
            {"Curve_SamplePoints", 15, 41, 0, 1, 0, -1, true, true},
            {"Curve_IntervalBoundBlock", 15, 75, 0, 1, 0, -1, true, true},
            {"Curve_SampleData", 15, 72, 0, 1, 0, -1, true, true},
            {"CompositeCurve_InvalidArc", 47, 17, 0, -1, 0, -1, true, false},
            {"Entity_ExternalObj", 1, 77, 0, 1, 0, 1, true, true},
            {"CurveSurfaceInt_Entity3d", 78, 1, 0, -1, 2, 2, true, false},
            {"SurfaceSurfaceInt_Surface", 79, 28, 0, -1, 2, 2, true, false},
        };
        for (const LinkDescriptor& relation : relations) registerLinkDescriptor(relation);
    }
    ~RelationTable() { LinkDescriptor::freeTable(); }
};

RelationTable relationTable;

// Destroyed just before the relation table: a partner still linked to one of
// the planes above hears of its deletion while the relations can be read.
struct PlaneLinksAtUnload {
    ~PlaneLinksAtUnload() {
        for (KvGeImpPlanarEnt* plane : {&xyPlaneImp, &yzPlaneImp, &zxPlaneImp})
            kvGeEndPlaneLinksAtUnload(*plane);
        for (const KvGePlane* plane : {&KvGePlane::kXYPlane, &KvGePlane::kYZPlane,
                                       &KvGePlane::kZXPlane})
            if (KvGeImpEntity3d* imp = plane->impEntity())
                kvGeEndPlaneLinksAtUnload(*static_cast<KvGeImpPlanarEnt*>(imp));
    }
};

PlaneLinksAtUnload planeLinksAtUnload;

}  // namespace

// ----------------------------------------------------------- axis lines

namespace {

const KvGeImpLinearEnt3d xAxisLine;
const KvGeImpLinearEnt3d yAxisLine(KvGePoint3d(), KvGeVector3d::kYAxis, false, false);
const KvGeImpLinearEnt3d zAxisLine(KvGePoint3d(), KvGeVector3d::kZAxis, false, false);

}  // namespace

const KvGeLine2d KvGeLine2d::kXAxis;
const KvGeLine2d KvGeLine2d::kYAxis(KvGePoint2d(), KvGeVector2d::kYAxis);

const KvGeLine3d KvGeLine3d::kXAxis;
const KvGeLine3d KvGeLine3d::kYAxis(KvGePoint3d(), KvGeVector3d::kYAxis);
const KvGeLine3d KvGeLine3d::kZAxis(KvGePoint3d(), KvGeVector3d::kZAxis);
