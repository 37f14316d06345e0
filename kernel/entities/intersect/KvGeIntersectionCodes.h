#pragma once

// Configuration codes of a point where two curves meet, one for each curve,
// as intersection records hold them and hand them to callers. A record
// stores them without reading them; each producer sets them by its own rule.
// Write them qualified: KvGeIntersectionCode::kCrossingFromRight.
namespace KvGeIntersectionCode {

// Each code a curve holds tells how the other curve meets it, seen from the
// side the plane normal points to:
// - kNotCoplanar: the two curves do not lie in one plane;
// - kUndetermined: neither a crossing nor a tangent contact could be told;
// - kCrossingFromRight, kCrossingFromLeft: a crossing, the other curve coming
//   from this curve's right or from its left; a crossing pair of curves gets
//   one of each;
// - kTangentBendsLess, kTangentBendsMore: a tangent contact, the other curve
//   bending less or more than this one towards the left of its own (the
//   other's) tangent;
// - kEndContact: two curves on one carrier that only touch, where an end of
//   one meets the other.
// At a joint of a composite where the curves overlap on one side of the
// point, the code tells on which side of the other curve this curve's arm
// away from the overlap lies (left as seen along the normal):
// - kOverlapAfterFromLeft, kOverlapAfterFromRight: the overlap begins at
//   the point, this curve arriving on the other's left or right;
// - kOverlapBeforeToLeft, kOverlapBeforeToRight: the overlap ends at the
//   point, this curve leaving to the other's left or right;
// - kOverlapThrough: the curves overlap on both sides of the joint.
enum : int {
    kNotCoplanar = 1, kUndetermined = 2,
    kCrossingFromRight = 4, kCrossingFromLeft = 8,
    kTangentBendsLess = 16, kTangentBendsMore = 32,
    kOverlapAfterFromLeft = 256, kOverlapBeforeToLeft = 512,
    kOverlapAfterFromRight = 1024, kOverlapBeforeToRight = 2048,
    kEndContact = 16384, kOverlapThrough = 16384
};

}  // namespace KvGeIntersectionCode
