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
enum : int {
    kNotCoplanar = 1, kUndetermined = 2,
    kCrossingFromRight = 4, kCrossingFromLeft = 8,
    kTangentBendsLess = 16, kTangentBendsMore = 32,
    kEndContact = 16384
};

}  // namespace KvGeIntersectionCode
