#pragma once

// The large numbers the curve base's searches put where a range has no end
// or no value has been found yet. Each has its own job: two that share a
// value are still not one, and none may change without its search changing.
// Write them qualified: KvGeCurveStandIn::kUnboundedSideMark.
namespace KvGeCurveStandIn {

// Where a closest-point search takes an unbounded side to end: a finite
// window for its grid and its Newton steps. A parameter found at or beyond
// it is not trusted.
inline constexpr double kClosestSearchEnd = 1e21;

// Marks an unbounded side in the search for the pieces two curves on one
// carrier share. It is compared exactly, and a side at it goes out
// unbounded again.
inline constexpr double kUnboundedSideMark = 1e50;

// How far even samples reach along an unbounded side.
inline constexpr double kSampleReach = 1000.0;

// Where the walk to a given length takes an unbounded side to end: this far
// from the bounded side, or this far either way from 0 when neither side is
// bounded.
inline constexpr double kLengthSearchReach = 1e21;
inline constexpr double kLengthSearchHalfWidth = 1e11;

// Farther than any distance the searches compare: the start of the
// closest-pair grid search, and of the search along a projection direction,
// which takes no point at or beyond it.
inline constexpr double kGridNoDistance = 1e66;
inline constexpr double kProjectedNoDistance = 1e21;

}  // namespace KvGeCurveStandIn
