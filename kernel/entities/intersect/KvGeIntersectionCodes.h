#pragma once

// Configuration codes of a point where two curves meet, one for each curve,
// as intersection records hold them and hand them to callers. A record
// stores them without reading them; each producer sets them by its own rule.
// Write them qualified: KvGeIntersectionCode::kCrossingFromRight.
namespace KvGeIntersectionCode {

// The two curves do not lie in one plane.
inline constexpr int kNotCoplanar = 1;
// Neither a crossing nor a tangent contact could be told.
inline constexpr int kUndetermined = 2;
// A crossing: seen from the side the plane normal points to, the other curve
// comes from this curve's right or from its left. A crossing pair of curves
// gets one of each.
inline constexpr int kCrossingFromRight = 4;
inline constexpr int kCrossingFromLeft = 8;
// A tangent contact: this curve bends less or more than the other towards
// the left of its own tangent.
inline constexpr int kTangentBendsLess = 16;
inline constexpr int kTangentBendsMore = 32;
// Two curves on one carrier that only touch, where an end of one meets the
// other.
inline constexpr int kEndContact = 16384;


}  // namespace KvGeIntersectionCode
