#pragma once

class KvGeTol;
class KvGeVector3d;

// The one rule by which every closed form and the general search classify a
// point where two coplanar curves meet, so that one contact gets one pair of
// codes whoever finds it. Write them qualified:
// KvGeIntersectionCode::configurationCodes(...).
namespace KvGeIntersectionCode {

// The code of the subject against the other curve, from the first and second
// derivatives of both at the common point, seen along the normal:
// - a crossing when the tangents are not parallel: kCrossingFromLeft when the
//   turn from the subject's tangent to the other's is positive about the
//   normal, else kCrossingFromRight;
// - a tangent contact when they are, or when the sine of their angle is so
//   small that its square is at most twice the point tolerance times the
//   difference of the curvatures (the curves then cross back close by and
//   stay within the point tolerance in between): kTangentBendsMore when the
//   subject bends more than the other towards the left of the subject's
//   tangent, kTangentBendsLess when less, kUndetermined when the curvatures
//   differ by 1e-10 or less;
// - kUndetermined when a tangent had to be taken from a second derivative
//   (the first vanishes) and the tangents are parallel, or both vanish.
int configurationCode(const KvGeVector3d& subjectFirst, const KvGeVector3d& subjectSecond,
                      const KvGeVector3d& otherFirst, const KvGeVector3d& otherSecond,
                      const KvGeVector3d& normal, const KvGeTol& tol);

// The pair a record stores for curves 1 and 2: each curve's code is the
// configuration code with the other curve as subject.
void configurationCodes(const KvGeVector3d& first1, const KvGeVector3d& second1,
                        const KvGeVector3d& first2, const KvGeVector3d& second2,
                        const KvGeVector3d& normal, const KvGeTol& tol, int& code1, int& code2);

}  // namespace KvGeIntersectionCode
