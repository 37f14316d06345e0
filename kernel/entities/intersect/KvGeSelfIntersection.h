#pragma once

class KvGeImpCurve3d;
class KvGeImpInterval;
class KvGeIntersectionRecord;
class KvGeTol;
class KvGeVector3d;

// The points where a curve meets itself over the range: pairs (u, w), u
// from an earlier span than w, with one point. One span tree serves both
// members of every pair; the tests of the search are made in parameter
// space, with the point tolerance divided by the curve's largest sampled
// speed, and that tolerance is the one stored with each point. A range of
// exactly one period of a periodic curve does not report its seam.
//
// Clears the record; true when at least one point was recorded.
bool selfIntersectCurve(const KvGeImpCurve3d& curve, const KvGeImpInterval& range,
                        const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                        const KvGeTol& tol);
