#pragma once

// Configuration codes of a point where two curves meet, one for each curve,
// as intersection records hold them and hand them to callers. A record
// stores them without reading them; each producer sets them by its own rule.
// Write them qualified: KvGeIntersectionCode::kCrossingFromRight.
namespace KvGeIntersectionCode {

// kNotCoplanar: the two curves do not lie in one plane. kUndetermined:
// neither a crossing nor a tangent contact could be told.
enum : int { kNotCoplanar = 1, kUndetermined = 2 };

// A crossing: seen from the side the plane normal points to, the other curve
// comes from this curve's right or from its left. A crossing pair of curves
// gets one of each.
enum : int { kCrossingFromRight = 4, kCrossingFromLeft = 8 };

// A tangent contact: this curve bends less or more than the other towards
// the left of its own tangent.
enum : int { kTangentBendsLess = 16, kTangentBendsMore = 32 };

// Two curves on one carrier that only touch, where an end of one meets the
// other.
inline constexpr int kEndContact = 16384;

}  // namespace KvGeIntersectionCode
