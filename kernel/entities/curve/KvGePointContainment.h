#pragma once

// Answers of a curve's point containment: whether a point lies inside the
// curve's 2-D shadow. Write them qualified: KvGePointContainment::kInside.
namespace KvGePointContainment {

// Inside; the caller's sense flag tells which way the curve runs round it.
inline constexpr int kInside = 0;
inline constexpr int kOutside = 1;
// The point lies too near the curve, or the curve could not be sampled.
inline constexpr int kUndecided = 2;

// The crossing count behind the answer when the point lies too near a piece
// to tell its side; far from any count a real piece gives.
inline constexpr int kCrossingsUndecided = 11111;


}  // namespace KvGePointContainment
