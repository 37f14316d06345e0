#pragma once

// Answers of a curve's point containment: whether a point lies inside the
// curve's 2-D shadow (the caller's sense flag then tells which way the curve
// runs round it), outside it, or undecided: too near the curve to tell, or
// the curve could not be sampled. Write them qualified:
// KvGePointContainment::kInside.
namespace KvGePointContainment {

enum : int { kInside = 0, kOutside = 1, kUndecided = 2 };

// The crossing count behind the answer when the point lies too near a piece
// to tell its side; far from any count a real piece gives.
inline constexpr int kCrossingsUndecided = 11111;

}  // namespace KvGePointContainment
