// Direction cones: containment and disjointness as simplex feasibility
// problems, and the cone of a span's unit tangents.
#include "kernel/entities/bounds/KvGeDirectionCone.h"

#include <algorithm>
#include <cmath>

#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/entities/sampling/KvGeSamplePointList.h"
#include "kernel/foundation/NmSimplexTableau.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A tangent this close to perpendicular to the axis candidate leaves no
// proper cone around it.
constexpr double kSpreadLimit = 0.9999999;

// Generator 2i of a cone is axis - edge i, generator 2i + 1 is axis + edge i.
double generator(const KvGeDirectionCone& c, int g, int i) noexcept {
    const double e = c.edge(g / 2)[i];
    return g % 2 == 0 ? c.axis()[i] - e : c.axis()[i] + e;
}

double length(const NmVector& v) noexcept { return std::sqrt(v.dotProduct(v)); }

// Lexicographic order of two cones' values.
int compareCones(const KvGeDirectionCone& p, const KvGeDirectionCone& q) noexcept {
    if (p.dimension() != q.dimension()) return p.dimension() < q.dimension() ? -1 : 1;
    if (p.edgeCount() != q.edgeCount()) return p.edgeCount() < q.edgeCount() ? -1 : 1;
    auto values = [](const NmVector& x, const NmVector& y) {
        for (int i = 0; i < x.size(); ++i) {
            if (x[i] < y[i]) return -1;
            if (y[i] < x[i]) return 1;
        }
        return 0;
    };
    int order = values(p.axis(), q.axis());
    for (int e = 0; order == 0 && e < p.edgeCount(); ++e) order = values(p.edge(e), q.edge(e));
    return order;
}

double dot(const double* a, const double* b, int n) noexcept {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// Is there a normal h with h.s > tol |h| |s| for every vector s? Then no
// non-negative combination of them vanishes, which is what disjointness of
// two cones asks of the one's generators and the other's negated ones. The
// candidates are the extreme rays of the cone of all h with h.s >= 0: the
// perpendiculars of single vectors in 2-D, the cross products of pairs in
// 3-D. Their sum lies inside that cone when it has an inside; it is then
// checked against every vector.
bool hasSeparatingPlane(const double (*s)[3], int count, int n, double tol) noexcept {
    if (n != 2 && n != 3) return false;
    double norms[8];
    for (int k = 0; k < count; ++k) {
        norms[k] = std::sqrt(dot(s[k], s[k], n));
        if (!(norms[k] > 0.0)) return false;
    }
    double sum[3] = {0.0, 0.0, 0.0};
    auto consider = [&](const double (&h)[3]) {
        const double hn = std::sqrt(dot(h, h, n));
        if (!(hn > 0.0)) return;
        for (int k = 0; k < count; ++k)
            if (dot(h, s[k], n) < -1e-12 * hn * norms[k]) return;
        for (int i = 0; i < n; ++i) sum[i] += h[i] / hn;
    };
    for (int p = 0; p < count; ++p) {
        if (n == 2) {
            for (double sign : {1.0, -1.0}) consider({-sign * s[p][1], sign * s[p][0], 0.0});
            continue;
        }
        for (int q = p + 1; q < count; ++q) {
            const double c[3] = {s[p][1] * s[q][2] - s[p][2] * s[q][1],
                                 s[p][2] * s[q][0] - s[p][0] * s[q][2],
                                 s[p][0] * s[q][1] - s[p][1] * s[q][0]};
            for (double sign : {1.0, -1.0}) consider({sign * c[0], sign * c[1], sign * c[2]});
        }
    }
    const double hn = std::sqrt(dot(sum, sum, n));
    if (!(hn > 0.0)) return false;
    const double margin = std::max(tol, 1e-14);
    for (int k = 0; k < count; ++k)
        if (!(dot(sum, s[k], n) > margin * hn * norms[k])) return false;
    return true;
}

}  // namespace

KvGeDirectionCone::KvGeDirectionCone(int n, const double* axis) noexcept { set(n, axis); }

KvGeDirectionCone::KvGeDirectionCone(int n, const double* axis, int k,
                                     const double* const* edges) noexcept {
    set(n, axis, k, edges);
}

void KvGeDirectionCone::clear() noexcept {
    mAxis.setSize(0);
    mEdgeCount = 0;
    mEdge0.setSize(0);
    mEdge1.setSize(0);
}

void KvGeDirectionCone::set(int n, const double* axis) noexcept {
    clear();
    if (n <= 0 || !axis) return;
    bool zero = true;
    for (int i = 0; i < n; ++i)
        if (!(axis[i] == 0.0)) zero = false;
    if (zero) return;
    mAxis.assign(n, axis);
    if (mAxis.size() != n) clear();
}

void KvGeDirectionCone::set(int n, const double* axis, int k, const double* const* edges) noexcept {
    set(n, axis);
    if (isWholeSpace() || k == 0) return;
    if (k < 0 || k > 2 || !edges) {
        clear();
        return;
    }
    mEdgeCount = k;
    for (int i = 0; i < k; ++i) {
        edgeRef(i).assign(n, edges[i]);
        if (edgeRef(i).size() != n) {
            clear();
            return;
        }
    }
    if (generatorsAreDegenerate()) clear();
}

bool KvGeDirectionCone::generatorsAreDegenerate() const noexcept {
    const int n = dimension();
    NmVector origin = -mEdge0;
    NmVector sides[2];
    int count = 1;
    if (mEdgeCount == 1) {
        sides[0] = 2.0 * mEdge0;
    } else {
        sides[0] = mEdge0 - mEdge1;
        sides[1] = mEdge0 + mEdge1;
        count = 2;
    }
    if (origin.size() != n) return true;
    KvGeBoundBlockN volume;
    // A volume that cannot be had, or a containment left undecided, keeps the
    // cone from claiming anything.
    if (!volume.setFromVectors(n, &origin[0], count, sides)) return true;
    NmVector axis = mAxis;
    return axis.size() != n || volume.containsPoint(&axis[0], 1e-12);
}

void KvGeDirectionCone::transformBy(const NmMatrix& m) noexcept {
    if (isWholeSpace()) return;
    const int rows = m.rows();
    mAxis = m * mAxis;
    bool complete = mAxis.size() == rows && rows > 0;
    for (int i = 0; complete && i < mEdgeCount; ++i) {
        edgeRef(i) = m * edgeRef(i);
        complete = edgeRef(i).size() == rows;
    }
    if (!complete) clear();
}

bool KvGeDirectionCone::containsDirection(const NmVector& d, double tol) const noexcept {
    if (isWholeSpace()) return true;
    const int n = dimension();
    NmVector u(n);
    if (u.size() != n) return true;
    for (int i = 0; i < n && i < d.size(); ++i) u[i] = d[i];
    const double len = length(u);
    if (!(len >= tol)) return true;
    u /= len;

    if (mEdgeCount == 0) {
        const double cosine = mAxis.dotProduct(u) / std::sqrt(mAxis.dotProduct(mAxis) * u.dotProduct(u));
        // A cosine that cannot be computed proves nothing.
        return !(cosine <= 1.0 - tol);
    }
    const int cols = 2 * mEdgeCount;
    NmSimplexTableau tab(n, 0, cols);
    if (tab.usable()) {
        for (int i = 0; i < n; ++i) {
            for (int g = 0; g < cols; ++g) tab.at(i, g) = generator(*this, g, i);
            tab.rhs(i) = u[i];
        }
    }
    return tab.solve(tol) != NmSimplexResult::kInfeasible;
}

bool KvGeDirectionCone::containsLine(const NmVector& d, double tol) const noexcept {
    return containsDirection(d, tol) || containsDirection(-d, tol);
}

void KvGeDirectionCone::negated(KvGeDirectionCone& out) const noexcept {
    out = *this;
    out.mAxis.negate();
}

double KvGeDirectionCone::aperture() const noexcept {
    if (isWholeSpace()) return kPi;
    double widest = 0.0;
    for (int i = 0; i < mEdgeCount; ++i) {
        const NmVector lower = mAxis - edge(i);
        const NmVector upper = mAxis + edge(i);
        const double c = lower.dotProduct(upper) / (length(lower) * length(upper));
        // A zero generator has no angle to speak of: count it as the widest.
        const double angle = !(c > -1.0) ? kPi : c >= 1.0 ? 0.0 : std::acos(c);
        widest = std::max(widest, angle);
    }
    return widest;
}

bool KvGeDirectionCone::isSeparatedFrom(const KvGeDirectionCone& other,
                                        double tol) const noexcept {
    if (isWholeSpace() || other.isWholeSpace()) return false;
    if (!isDisjoint(*this, other, tol)) return false;
    KvGeDirectionCone opposite;
    other.negated(opposite);
    return isDisjoint(*this, opposite, tol);
}

bool KvGeDirectionCone::isDisjoint(const KvGeDirectionCone& a, const KvGeDirectionCone& b,
                                   double tol) noexcept {
    if (a.isWholeSpace() || b.isWholeSpace() || a.dimension() != b.dimension()) return false;
    // The pair is solved in one fixed arrangement of the four that ask the
    // same question (swapped, both negated), so that the answer cannot
    // depend on the order the caller gave.
    KvGeDirectionCone na, nb;
    a.negated(na);
    b.negated(nb);
    const KvGeDirectionCone* pairs[4][2] = {{&a, &b}, {&b, &a}, {&na, &nb}, {&nb, &na}};
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        int order = compareCones(*pairs[k][0], *pairs[best][0]);
        if (order == 0) order = compareCones(*pairs[k][1], *pairs[best][1]);
        if (order < 0) best = k;
    }
    return disjointAsGiven(*pairs[best][0], *pairs[best][1], tol);
}

bool KvGeDirectionCone::disjointAsGiven(const KvGeDirectionCone& a, const KvGeDirectionCone& b,
                                        double tol) noexcept {
    if (b.mEdgeCount == 0) return !a.containsDirection(b.mAxis, tol);
    if (a.mEdgeCount == 0) return !b.containsDirection(a.mAxis, tol);
    if (tol > length(a.mAxis) || tol > length(b.mAxis)) return false;

    // sum lambda (a's generators) = sum mu (b's generators), sum lambda = 1.
    const int n = a.dimension();
    const int ca = 2 * a.mEdgeCount;
    const int cb = 2 * b.mEdgeCount;
    NmSimplexTableau tab(n + 1, 0, ca + cb);
    if (tab.usable()) {
        for (int i = 0; i < n; ++i) {
            for (int g = 0; g < ca; ++g) tab.at(i, g) = generator(a, g, i);
            for (int g = 0; g < cb; ++g) tab.at(i, ca + g) = -generator(b, g, i);
        }
        for (int g = 0; g < ca; ++g) tab.at(n, g) = 1.0;
        tab.rhs(n) = 1.0;
    }
    switch (tab.solve(tol)) {
        case NmSimplexResult::kInfeasible: return true;
        case NmSimplexResult::kFeasible: return false;
        case NmSimplexResult::kGaveUp: break;
    }
    // The search ended undecided: only a plane that separates the two cones,
    // checked directly, may still prove them disjoint.
    double s[8][3] = {};
    for (int g = 0; g < ca + cb; ++g)
        for (int i = 0; i < n; ++i) s[g][i] = g < ca ? generator(a, g, i) : -generator(b, g - ca, i);
    return hasSeparatingPlane(s, ca + cb, n, tol);
}

void KvGeDirectionCone::dualCone(KvGeDirectionCone& out) const noexcept {
    const int n = dimension();
    if (isWholeSpace() || (n != 2 && n != 3) || mEdgeCount < n - 1) {
        out.clear();
        return;
    }
    const NmVector& a = mAxis;
    double axis[3];
    double edges[2][3];
    int count = 0;
    if (n == 2) {
        axis[0] = mEdge0[1];
        axis[1] = -mEdge0[0];
        edges[0][0] = -a[1];
        edges[0][1] = a[0];
        count = 1;
    } else {
        const NmVector& e0 = mEdge0;
        const NmVector& e1 = mEdge1;
        axis[0] = e0[1] * e1[2] - e0[2] * e1[1];
        axis[1] = e0[2] * e1[0] - e0[0] * e1[2];
        axis[2] = e0[0] * e1[1] - e0[1] * e1[0];
        for (int s = 0; s < 2; ++s) {
            const double sign = s == 0 ? -1.0 : 1.0;
            const double w[3] = {e0[0] + sign * e1[0], e0[1] + sign * e1[1], e0[2] + sign * e1[2]};
            edges[s][0] = a[1] * w[2] - a[2] * w[1];
            edges[s][1] = a[2] * w[0] - a[0] * w[2];
            edges[s][2] = a[0] * w[1] - a[1] * w[0];
        }
        count = 2;
    }
    double dot = 0.0;
    for (int i = 0; i < n; ++i) dot += axis[i] * a[i];
    if (dot < 0.0)
        for (int i = 0; i < n; ++i) axis[i] = -axis[i];
    const double* rows[2] = {edges[0], edges[1]};
    out.set(n, axis, count, rows);
}

bool KvGeDirectionCone::buildTangentCone(const KvGeSamplePointList& samples, int n, int first,
                                         int last, KvGeDirectionCone& out) noexcept {
    if (n < 1 || n > 3 || samples.dimension() < 2 * n || !samples.valuesAt(first) ||
        !samples.valuesAt(last)) {
        out.clear();
        return false;
    }
    // The unit tangent of a sample; false for a zero derivative, which points
    // nowhere and is skipped.
    auto tangent = [n, &samples](int cell, double (&t)[3]) {
        const double* d = samples.valuesAt(cell) + n;
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += d[i] * d[i];
        const double len = std::sqrt(sum);
        for (int i = 0; i < n; ++i) t[i] = d[i] / len;
        return len;
    };

    // Pass one: the scatter of the unit tangents.
    double scatter[3][3] = {};
    int used = 0;
    bool reachedLast = false;
    for (int cell = first; cell >= 0; cell = samples.next(cell)) {
        double t[3];
        const double len = tangent(cell, t);
        if (!std::isfinite(len)) break;
        if (len > 0.0) {
            ++used;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) scatter[i][j] += t[i] * t[j];
        }
        if (cell == last) {
            reachedLast = true;
            break;
        }
    }
    // A stretch that does not end where it should, a tangent that is not
    // finite, or no tangent at all: no cone can be claimed.
    if (!reachedLast || used == 0) {
        out.clear();
        return false;
    }

    NmMatrix vectors(n, n);
    NmVector values;
    if (vectors.rows() != n) return false;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) vectors.at(i, j) = scatter[i][j];
    if (!vectors.symmetricEigen(values) || values.size() != n) return false;
    int top = 0;
    for (int k = 1; k < n; ++k)
        if (values[k] > values[top]) top = k;
    double axis[3];
    double cross[2][3];
    for (int i = 0; i < n; ++i) axis[i] = vectors.get(i, top);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i < n; ++i) cross[j][i] = vectors.get(i, (top + 1 + j) % n);

    // Pass two: the side of each tangent and its spread across the axis. The
    // spread of a tangent t is bounded by |t.c| / |t.axis| along each cross
    // direction c, so that t / |t.axis| lies in the box the edges span.
    bool sameSide = true;
    bool haveReference = false;
    double reference = 0.0;
    double spread[2] = {0.0, 0.0};
    for (int cell = first; cell >= 0; cell = samples.next(cell)) {
        double t[3];
        if (tangent(cell, t) > 0.0) {
            double w = 0.0;
            for (int i = 0; i < n; ++i) w += axis[i] * t[i];
            if (!haveReference) {
                reference = w;
                haveReference = true;
            } else if (!(reference * w > 0.0)) {
                sameSide = false;  // the tangent turns back: bound its line
            }
            double across = 0.0;
            double along[2] = {0.0, 0.0};
            for (int j = 0; j + 1 < n; ++j) {
                for (int i = 0; i < n; ++i) along[j] += cross[j][i] * t[i];
                along[j] = std::fabs(along[j]);
                across += along[j] * along[j];
            }
            if (!(std::sqrt(across) <= kSpreadLimit)) {
                out.clear();
                return false;
            }
            for (int j = 0; j + 1 < n; ++j) spread[j] = std::max(spread[j], along[j] / std::fabs(w));
        }
        if (cell == last) break;
    }

    if (reference < 0.0)
        for (int i = 0; i < n; ++i) axis[i] = -axis[i];
    out.clear();
    out.mAxis.assign(n, axis);
    out.mEdgeCount = n - 1;
    for (int j = 0; j + 1 < n; ++j) out.edgeRef(j).setSize(n);
    if (n == 2) {
        for (int i = 0; i < n; ++i) out.mEdge0[i] = spread[0] * cross[0][i];
    } else if (n == 3) {
        for (int i = 0; i < n; ++i) {
            out.mEdge0[i] = spread[0] * cross[0][i] + spread[1] * cross[1][i];
            out.mEdge1[i] = spread[0] * cross[0][i] - spread[1] * cross[1][i];
        }
    }
    return sameSide;
}
