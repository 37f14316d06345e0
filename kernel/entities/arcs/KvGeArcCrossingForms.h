#pragma once

class KvGeImpEntity3d;
class KvGePoint2d;
class KvGePoint3d;
class KvGeTol;
class KvGeVector3d;

// The crossings the circular and elliptical arc handles forward, written once
// for all four: the arguments go in as their implementations (a missing one
// finds nothing), the count starts at 0, and the 2-D forms lift their points
// into z = 0 and drop z from what comes back. Points not found keep their
// values.
namespace KvGeArcCrossingForms {

bool withLine(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* line, int& count,
              KvGePoint3d& p1, KvGePoint3d& p2, const KvGeTol& tol);
bool withLine(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* line, int& count,
              KvGePoint2d& p1, KvGePoint2d& p2, const KvGeTol& tol);
bool withCircle(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* other, int& count,
                KvGePoint3d& p1, KvGePoint3d& p2, const KvGeTol& tol);
bool withCircle(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* other, int& count,
                KvGePoint2d& p1, KvGePoint2d& p2, const KvGeTol& tol);
// The planar entity's own crossing with the arc.
bool withPlane(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* plane, int& count,
               KvGePoint3d& p1, KvGePoint3d& p2, const KvGeTol& tol);
bool seenAlong(const KvGeImpEntity3d* arc, const KvGeImpEntity3d* line,
               const KvGeVector3d& direction, int& count, KvGePoint3d& onArc1,
               KvGePoint3d& onArc2, KvGePoint3d& onLine1, KvGePoint3d& onLine2,
               const KvGeTol& tol);

}  // namespace KvGeArcCrossingForms
