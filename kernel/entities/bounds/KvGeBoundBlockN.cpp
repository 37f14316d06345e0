// n-dimensional bounding volumes: axis boxes and parallelotopes, their
// containment and disjointness through simplex feasibility, growth, and the
// principal-axis fit around curve samples.
#include "kernel/entities/bounds/KvGeBoundBlockN.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/entities/sampling/KvGeSamplePointList.h"
#include "kernel/foundation/KvGeHookTable.h"
#include "kernel/foundation/NmSimplexTableau.h"

namespace {

// Edge j of a volume, read as a parallelotope: a box's edges are its sides
// along the axes, zero-length ones included.
struct Generators {
    // Held by reference, so the volume must outlive this view and must not change its edges while
    // the view is in use. A box from (1, 2) to (4, 2) reads as the generators (3, 0) and (0, 0),
    // which lets a box and a parallelotope share the same equations.
    const KvGeBoundBlockN& v;
    int count() const noexcept { return v.isBox() ? v.dimension() : v.edgeCount(); }
    double at(int j, int i) const noexcept {
        if (v.isBox()) return i == j ? v.maxCorner()[i] - v.origin()[i] : 0.0;
        return v.edge(j)[i];
    }
};

// Is p = origin + sum t_j g_j for some t in [0, 1]^m? p is an array of
// values or an NmVector.
template <class Point>
bool holds(const Generators& g, const NmVector& origin, const Point& p, double tol) noexcept {
    const int n = origin.size();
    const int m = g.count();
    // Without generators the volume is one point. The comparison is strict and made per
    // coordinate, and its negated form also rejects a NaN.
    if (m == 0) {
        for (int i = 0; i < n; ++i)
            if (!(std::fabs(p[i] - origin[i]) < tol)) return false;
        return true;
    }
    // One equation per coordinate, with the m unknowns t_j each limited to [0, 1].
    NmSimplexTableau tab(n, m, m);
    if (tab.usable()) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < m; ++j) tab.at(i, j) = g.at(j, i);
            tab.rhs(i) = p[i] - origin[i];
        }
    }
    // Only a proof of infeasibility puts the point outside: an undecided
    // search must not let a caller prune it.
    return tab.solve(tol) != NmSimplexResult::kInfeasible;
}

template <class Point>
bool inBox(const NmVector& lower, const NmVector& upper, const Point& p) noexcept {
    // Both bounds are inclusive, and a NaN coordinate fails the negated test and so counts as
    // outside.
    for (int i = 0; i < lower.size(); ++i)
        if (!(lower[i] <= p[i] && p[i] <= upper[i])) return false;
    return true;
}

double largestDifference(const NmVector& a, const NmVector& b) noexcept {
    double largest = 0.0;
    for (int i = 0; i < a.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

}  // namespace

KvGeBoundBlockN::KvGeBoundBlockN(int n) noexcept : mOrigin(std::max(n, 0)) {}

KvGeBoundBlockN::KvGeBoundBlockN(int n, const double* point) noexcept { setPoint(n, point); }

KvGeBoundBlockN::KvGeBoundBlockN(int n, const double* origin, int count,
                                 const double* const* edges) noexcept {
    set(n, origin, count, edges);
}

KvGeBoundBlockN::KvGeBoundBlockN(const KvGeBoundBlockN& other) noexcept
    : mOrigin(other.mOrigin), mMaxCorner(other.mMaxCorner) {
    // The member initialisers have already made the edge pointer null, so resetEdges can drop the
    // old edges here. If it fails, the copy has the origin but no edges.
    if (other.mEdgeCount > 0 && resetEdges(other.dimension(), other.mEdgeCount))
        for (int j = 0; j < mEdgeCount; ++j) mEdges[j] = other.mEdges[j];
}

KvGeBoundBlockN& KvGeBoundBlockN::operator=(const KvGeBoundBlockN& other) noexcept {
    // Needed because dropEdges below would free the very edges about to be copied.
    if (this == &other) return *this;
    mOrigin = other.mOrigin;
    mMaxCorner = other.mMaxCorner;
    dropEdges();
    if (other.mEdgeCount > 0 && resetEdges(other.dimension(), other.mEdgeCount))
        for (int j = 0; j < mEdgeCount; ++j) mEdges[j] = other.mEdges[j];
    return *this;
}

KvGeBoundBlockN::~KvGeBoundBlockN() { dropEdges(); }

void KvGeBoundBlockN::dropEdges() noexcept {
    delete[] mEdges;
    mEdges = nullptr;
    mEdgeCount = 0;
}

// The new vectors are sized while a local owner holds them and are stored in the members only once
// all are complete, so a failure part way frees them and leaves no edges. A count of zero or less
// succeeds with no edges.
bool KvGeBoundBlockN::resetEdges(int n, int count) noexcept {
    dropEdges();
    if (count <= 0) return true;
    std::unique_ptr<NmVector[]> edges(
        new (NmVector::allocTag(), static_cast<std::size_t>(count), this) NmVector[count]);
    if (!edges) return false;
    for (int j = 0; j < count; ++j) {
        edges[j].setSize(n);
        // A setSize that could not get storage shows up only as a wrong size, hence the check
        // after each call.
        if (edges[j].size() != n) return false;
    }
    mEdges = edges.release();
    mEdgeCount = count;
    return true;
}

// The edge arrays must not point into this volume's own edges, because resetEdges frees those
// before the new values are read. Emptying the upper corner is what turns a former box into a
// parallelotope.
bool KvGeBoundBlockN::set(int n, const double* origin, int count,
                          const double* const* edges) noexcept {
    n = std::max(n, 0);
    mOrigin.assign(n, origin);
    mMaxCorner.setSize(0);
    if (!resetEdges(n, count)) return false;
    for (int j = 0; j < mEdgeCount; ++j) mEdges[j].assign(n, edges[j]);
    return true;
}

bool KvGeBoundBlockN::setFromVectors(int n, const double* origin, int count,
                                     const NmVector* edges) noexcept {
    n = std::max(n, 0);
    mOrigin.assign(n, origin);
    mMaxCorner.setSize(0);
    if (!resetEdges(n, count)) return false;
    // A vector shorter than n fills only its leading coordinates and the rest stay zero; surplus
    // values are ignored.
    for (int j = 0; j < mEdgeCount; ++j)
        for (int i = 0; i < n && i < edges[j].size(); ++i) mEdges[j][i] = edges[j][i];
    return true;
}

// The corners are sorted per coordinate: a = (3, 1) and b = (0, 5) give the origin (0, 1) and the
// upper corner (3, 5). With n = 0 the upper corner is empty, so isBox() is false.
void KvGeBoundBlockN::setBox(int n, const double* a, const double* b) noexcept {
    n = std::max(n, 0);
    dropEdges();
    mOrigin.setSize(n);
    mMaxCorner.setSize(n);
    // A half-sized box would break the rule that both corners have the same length, so both are
    // emptied.
    if (mOrigin.size() != n || mMaxCorner.size() != n) {
        mOrigin.setSize(0);
        mMaxCorner.setSize(0);
        return;
    }
    for (int i = 0; i < n; ++i) {
        mOrigin[i] = std::min(a[i], b[i]);
        mMaxCorner[i] = std::max(a[i], b[i]);
    }
}

void KvGeBoundBlockN::setPoint(int n, const double* point) noexcept {
    dropEdges();
    // A box keeping its upper corner would not be the point asked for.
    mMaxCorner.setSize(0);
    mOrigin.assign(std::max(n, 0), point);
}

// Applies a purely linear map. The complete flag follows every allocation, so that a failure at
// any stage ends in the one clean-up at the bottom.
void KvGeBoundBlockN::transformBy(const NmMatrix& m) noexcept {
    const int rows = m.rows();
    bool complete = true;
    if (isBox()) {
        // Mapping the two corners alone bounds the image only for matrices
        // with one entry per row; bound every term of each row instead.
        NmVector lo(rows), hi(rows);
        const int n = std::min(m.cols(), dimension());
        complete = lo.size() == rows && hi.size() == rows;
        for (int i = 0; complete && i < rows; ++i) {
            double low = 0.0, high = 0.0;
            for (int k = 0; k < n; ++k) {
                // Each term's range is added separately, since a negative entry swaps its ends.
                // For the row (1, -1) and the box [0, 2] x [1, 3], the terms span [0, 2] and [-3,
                // -1], giving [-3, 1].
                const double a = m.get(i, k) * mOrigin[k];
                const double b = m.get(i, k) * mMaxCorner[k];
                low += std::min(a, b);
                high += std::max(a, b);
            }
            lo[i] = low;
            hi[i] = high;
        }
        if (complete) {
            mOrigin = lo;
            mMaxCorner = hi;
            complete = mOrigin.size() == rows && mMaxCorner.size() == rows;
        }
    } else {
        mOrigin = m * mOrigin;
        complete = mOrigin.size() == rows;
        for (int j = 0; complete && j < mEdgeCount; ++j) {
            mEdges[j] = m * mEdges[j];
            complete = mEdges[j].size() == rows;
        }
    }
    if (!complete) {
        // Storage ran out half way: an empty volume claims nothing.
        dropEdges();
        mOrigin.setSize(0);
        mMaxCorner.setSize(0);
    }
}

void KvGeBoundBlockN::translateBy(const NmVector& v) noexcept {
    // Edges are directions relative to the origin, so moving the origin carries a parallelotope
    // along, whereas a box stores its upper corner as an absolute position.
    mOrigin += v;
    if (isBox()) mMaxCorner += v;
}

bool KvGeBoundBlockN::containsPoint(const double* point, double tol) const noexcept {
    if (isBox()) return inBox(mOrigin, mMaxCorner, point);
    return holds(Generators{*this}, mOrigin, point, tol);
}

bool KvGeBoundBlockN::containsOriginOf(const KvGeBoundBlockN& other, double tol) const noexcept {
    if (other.dimension() != dimension()) return false;
    if (isBox()) return inBox(mOrigin, mMaxCorner, other.mOrigin);
    return holds(Generators{*this}, mOrigin, other.mOrigin, tol);
}

bool KvGeBoundBlockN::isHitByAxisRay(const double* point, double tol) const noexcept {
    const int n = dimension();
    if (isBox()) {
        // The ray only runs upwards along axis 0, so a start below the box still hits it and only
        // a start beyond the upper face misses. On the other axes the ray never moves, so the
        // point must already lie in range.
        if (point[0] > mMaxCorner[0]) return false;
        for (int i = 1; i < n; ++i)
            if (!(mOrigin[i] <= point[i] && point[i] <= mMaxCorner[i])) return false;
        return true;
    }
    if (n == 0) return true;
    // point + s e_0 = origin + sum t_j edges[j], t in [0, 1]^m, s >= 0.
    const int m = mEdgeCount;
    // The m edge coefficients are limited to [0, 1], while the extra last column is s, which has
    // no upper limit.
    NmSimplexTableau tab(n, m, m + 1);
    if (tab.usable()) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < m; ++j) tab.at(i, j) = mEdges[j][i];
            tab.rhs(i) = point[i] - mOrigin[i];
        }
        // Moving s e_0 to the left side of the equation gives it the coefficient -1 in row 0 and
        // zero in the others.
        tab.at(0, m) = -1.0;
    }
    // Undecided counts as a hit, like an undecided containment.
    return tab.solve(tol) != NmSimplexResult::kInfeasible;
}

bool KvGeBoundBlockN::isDisjoint(const KvGeBoundBlockN& other, double tol) const noexcept {
    const int n = dimension();
    if (other.dimension() != n) return false;
    // Two boxes are apart as soon as one axis separates them. The strict comparison makes touching
    // boxes not disjoint.
    if (isBox() && other.isBox()) {
        for (int i = 0; i < n; ++i)
            if (other.mOrigin[i] > mMaxCorner[i] || mOrigin[i] > other.mMaxCorner[i]) return true;
        return false;
    }
    const Generators mine{*this};
    const Generators theirs{other};
    const int d = mine.count();
    const int c = theirs.count();
    // When either side is a single point the question reduces to a distance or a containment test,
    // with no joint system to solve.
    if (c + d == 0) return largestDifference(other.mOrigin, mOrigin) > tol;
    if (c == 0) return !holds(mine, mOrigin, other.mOrigin, tol);
    if (d == 0) return !holds(theirs, other.mOrigin, mOrigin, tol);
    // origin + sum s_j e_j = other.origin + sum r_k f_k with s, r in [0, 1].
    NmSimplexTableau tab(n, d + c, d + c);
    if (tab.usable()) {
        for (int i = 0; i < n; ++i) {
            // With all unknowns on the left, the other volume's generators enter negated and the
            // right side is the difference of the origins. A solution gives a point common to both
            // volumes.
            for (int j = 0; j < d; ++j) tab.at(i, j) = mine.at(j, i);
            for (int k = 0; k < c; ++k) tab.at(i, d + k) = -theirs.at(k, i);
            tab.rhs(i) = other.mOrigin[i] - mOrigin[i];
        }
    }
    // Only a proof that no common point exists separates the two; a search
    // that gave up keeps the pair.
    return tab.solve(tol) == NmSimplexResult::kInfeasible;
}

// A box just widens its corners. A parallelotope first expresses the point in its edges: inside
// their span it stretches those edges, outside it gains a new one.
bool KvGeBoundBlockN::extend(const double* point) noexcept {
    const int n = dimension();
    if (isBox()) {
        for (int i = 0; i < n; ++i) {
            mOrigin[i] = std::min(mOrigin[i], point[i]);
            mMaxCorner[i] = std::max(mMaxCorner[i], point[i]);
        }
        return true;
    }
    constexpr double kSpanTol = 1e-12;
    const int m = mEdgeCount;
    NmVector r(n);
    if (r.size() != n) return false;
    for (int i = 0; i < n; ++i) r[i] = point[i] - mOrigin[i];

    NmVector coeff;
    bool inSpan = false;
    if (m > 0) {
        NmMatrix a(n, m);
        if (a.rows() != n) return false;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) a.at(i, j) = mEdges[j][i];
        // This copy keeps the edge matrix for the second attempt, since the first solve works on a
        // itself.
        const NmMatrix edges = a;
        coeff = r;
        if (!a.solve(coeff, kSpanTol)) {
            // Dependent edges: the minimum-norm coefficients still say
            // whether the point is in their span.
            a = edges;
            coeff = r;
            a.solveLeastSquares(coeff, kSpanTol);
        }
        // The coefficients count only if they rebuild r to within kSpanTol in every coordinate;
        // with fewer edges than dimensions a least-squares answer exists even for a point off the
        // span.
        if (coeff.size() == m) {
            NmVector q(n);
            if (q.size() != n) return false;
            for (int j = 0; j < m; ++j)
                for (int i = 0; i < n; ++i) q[i] += coeff[j] * mEdges[j][i];
            inSpan = !(largestDifference(r, q) > kSpanTol);
        }
    }

    if (!inSpan) {
        // The new edge runs from the origin to the point, so the point has coefficient 1 on it and
        // 0 on the others, and the old volume remains as the part where the new coefficient is 0.
        // The old edges are dropped only after every copy has succeeded.
        std::unique_ptr<NmVector[]> grown(
            new (NmVector::allocTag(), static_cast<std::size_t>(m + 1), this) NmVector[m + 1]);
        if (!grown) return false;
        for (int j = 0; j < m; ++j) grown[j] = mEdges[j];
        grown[m] = r;
        for (int j = 0; j <= m; ++j)
            if (grown[j].size() != n) return false;
        dropEdges();
        mEdges = grown.release();
        mEdgeCount = m + 1;
        return true;
    }
    for (int j = 0; j < m; ++j) {
        const double cj = coeff[j];
        // The origin must move before the edge is scaled, because the shift uses the old edge.
        // With the edge spanning 0 to 2 and cj = -0.5, the origin goes to -1 and the length to 3,
        // so the far end stays at 2.
        if (cj < 0.0) {
            for (int i = 0; i < n; ++i) mOrigin[i] += cj * mEdges[j][i];
            mEdges[j] *= 1.0 - cj;
        } else if (cj > 1.0) {
            mEdges[j] *= cj;
        }
    }
    return true;
}

// Finds the principal axes of the sample positions, measures the extent along each, and builds one
// edge per axis with real spread. The derivatives serve only to estimate how far the curve strays
// between samples.
bool KvGeBoundBlockN::fitSamples(int n, int count, const double* samples, double step,
                                 double factor) noexcept {
    if (n <= 0 || count <= 0) return false;
    const int stride = 2 * n;
    // The cast makes the offset arithmetic pointer-sized, so a large sample count does not
    // overflow int.
    auto pointOf = [&](int s) { return samples + static_cast<std::ptrdiff_t>(s) * stride; };

    NmVector mean(n);
    NmMatrix scatter(n, n);
    if (mean.size() != n || scatter.rows() != n) return false;
    for (int s = 0; s < count; ++s)
        for (int i = 0; i < n; ++i) mean[i] += pointOf(s)[i];
    for (int i = 0; i < n; ++i) mean[i] /= count;
    NmVector x(n);
    if (x.size() != n) return false;
    // The sums are not divided by count, as scaling the matrix changes neither its axes nor the
    // signs of its eigenvalues.
    for (int s = 0; s < count; ++s) {
        for (int i = 0; i < n; ++i) x[i] = pointOf(s)[i] - mean[i];
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) scatter.at(i, k) += x[i] * x[k];
    }

    NmVector values;
    // On success scatter no longer holds the sums but the eigenvectors, one per column, which the
    // code below reads as axes.
    if (!scatter.symmetricEigen(values) || values.size() != n) return false;
    int axes = 0;
    for (int k = 0; k < n; ++k)
        if (values[k] > 0.0) ++axes;
    // No positive eigenvalue means no measurable spread, so the volume becomes the mean point
    // without edges.
    if (axes == 0) return set(n, &mean[0], 0, nullptr);

    // Extent along each axis (eigenvector columns k with a positive value).
    // The extremes reached strictly inside the stretch are pushed out by the
    // tangent there, to cover the curve between the samples.
    if (!resetEdges(n, axes)) return false;
    const bool checkDensity = count <= 1000;
    NmVector origin = mean;
    if (origin.size() != n) return false;
    int a = 0;
    for (int k = 0; k < n; ++k) {
        if (!(values[k] > 0.0)) continue;
        // Signed position along axis k, measured from the mean, after moving from p by t times the
        // derivative dp. With t = 0 the derivative has no effect.
        auto along = [&](const double* p, double t, const double* dp) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i) sum += (p[i] - mean[i] + t * dp[i]) * scatter.get(i, k);
            return sum;
        };
        double low = 0.0, high = 0.0;
        int lowAt = 0, highAt = 0;
        for (int s = 0; s < count; ++s) {
            const double v = along(pointOf(s), 0.0, pointOf(s));
            if (s == 0 || v < low) {
                low = v;
                lowAt = s;
            }
            if (s == 0 || v > high) {
                high = v;
                highAt = s;
            }
        }
        // The raw sample range is kept so that the density check can tell how much was added to
        // it.
        const double sampledLow = low, sampledHigh = high;
        const double reach = 2.0 * step;
        if (lowAt != 0 && lowAt != count - 1) {
            const double* p = pointOf(lowAt);
            low = std::min({low, along(p, reach, p + n), along(p, -reach, p + n)});
        }
        if (highAt != 0 && highAt != count - 1) {
            const double* p = pointOf(highAt);
            high = std::max({high, along(p, reach, p + n), along(p, -reach, p + n)});
        }
        // Between two samples the curve stays close to the cubic through
        // them with their derivatives, which lies in the hull of its Bezier
        // points. Their inner two catch a curve that bulges out between
        // samples where no extreme sample stands, above all next to the
        // first and the last.
        for (int s = 0; s + 1 < count; ++s) {
            const double* p = pointOf(s);
            const double* q = pointOf(s + 1);
            // These are the inner Bezier points, one third of a step along each end's derivative.
            // From position 0 with derivative 3 and step 1, leave is 1.
            const double leave = along(p, step / 3.0, p + n);
            const double arrive = along(q, -step / 3.0, q + n);
            low = std::min({low, leave, arrive});
            high = std::max({high, leave, arrive});
        }
        // The one percent margin on each side is part of the growth tested next. For samples over
        // 0 to 10 pushed out to -0.3 and 10.3, the growth is 0.812, below the limit of 1.25;
        // pushed out to -0.6 and 10.6 it is 1.424 and the fit is refused.
        const double widen = 0.01 * (high - low);
        low -= widen;
        high += widen;
        if (checkDensity && (sampledLow - low) + (high - sampledHigh) >
                                0.125 * (sampledHigh - sampledLow) + 1e-12)
            return false;
        // The origin collects the centre offsets first and so stands at the middle of the volume
        // until the loop after this one moves it back by half of each edge.
        const double centre = (low + high) / 2.0;
        const double length = high - low;
        for (int i = 0; i < n; ++i) {
            const double ai = scatter.get(i, k);
            origin[i] += centre * ai;
            mEdges[a][i] = length * ai;
        }
        ++a;
    }
    for (int j = 0; j < axes; ++j)
        for (int i = 0; i < n; ++i) origin[i] -= 0.5 * mEdges[j][i];
    for (int j = 0; j < axes; ++j) {
        // The origin steps back by the unswollen edge, so this must precede the scaling. With
        // factor 0.1 and an edge of length 10, the start moves to -1 and the length becomes 12,
        // adding 1 at both ends.
        for (int i = 0; i < n; ++i) origin[i] -= factor * mEdges[j][i];
        for (int i = 0; i < n; ++i) mEdges[j][i] += 2.0 * factor * mEdges[j][i];
    }
    mOrigin = origin;
    // Clearing the upper corner makes isBox() false, so that the new edges are the ones used.
    mMaxCorner.setSize(0);
    return mOrigin.size() == n;
}

bool KvGeBoundBlockN::fit(KvGeSamplePointList& list, int n, int first, int last, double step,
                          double factor) noexcept {
    const int count = list.countBetween(first, last);
    // Each list sample has to hold exactly n positions and n derivatives, or the strides in
    // fitSamples would not match.
    if (n <= 0 || count <= 0 || list.dimension() != 2 * n) return false;
    const std::size_t values = static_cast<std::size_t>(count) * (2 * n);
    auto* samples =
        static_cast<double*>(allocateArrayNear(values * sizeof(double), 0, values, this));
    if (!samples) return false;
    // The list is walked cell by cell, while fitSamples indexes its samples directly, so they are
    // first packed into one array. That array is freed whether or not the fit succeeds.
    double* out = samples;
    for (int cell = first, k = 0; k < count; ++k, cell = list.next(cell))
        out = std::copy_n(list.valuesAt(cell), 2 * n, out);
    const bool fitted = fitSamples(n, count, samples, step, factor);
    freeArray(samples);
    return fitted;
}

double KvGeBoundBlockN::maxExtent() const noexcept {
    // Starting from zero makes a volume without edges report an extent of 0.
    double largest = 0.0;
    if (isBox()) {
        for (int i = 0; i < dimension(); ++i)
            largest = std::max(largest, mMaxCorner[i] - mOrigin[i]);
        return largest;
    }
    for (int j = 0; j < mEdgeCount; ++j)
        largest = std::max(largest, std::sqrt(mEdges[j].dotProduct(mEdges[j])));
    return largest;
}
