#pragma once

// Independent geometry of bound blocks for the tests: corners, and the
// separating-axis test of two convex blocks.
#include <algorithm>
#include <cmath>

#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace kvtest {

struct Block {
    KvGePoint3d base;
    KvGeVector3d d[3];
    bool isBox = false;

    // The eight corners base + a d1 + b d2 + c d3, a, b, c in {0, 1}; a box is
    // the axis box between base and base + d1 + d2 + d3.
    void corners(KvGePoint3d c[8]) const {
        if (isBox) {
            const KvGePoint3d far = base + d[0] + d[1] + d[2];
            for (int i = 0; i < 8; ++i)
                c[i].set(i & 1 ? far.x : base.x, i & 2 ? far.y : base.y, i & 4 ? far.z : base.z);
            return;
        }
        for (int i = 0; i < 8; ++i)
            c[i] = base + (i & 1 ? d[0] : KvGeVector3d()) + (i & 2 ? d[1] : KvGeVector3d()) +
                   (i & 4 ? d[2] : KvGeVector3d());
    }
    void edges(KvGeVector3d e[3]) const {
        if (!isBox) {
            for (int i = 0; i < 3; ++i) e[i] = d[i];
            return;
        }
        e[0] = KvGeVector3d::kXAxis;
        e[1] = KvGeVector3d::kYAxis;
        e[2] = KvGeVector3d::kZAxis;
    }
    KvGePoint3d at(double a, double b, double c) const {
        if (isBox) {
            const KvGeVector3d diagonal = d[0] + d[1] + d[2];
            return {base.x + a * diagonal.x, base.y + b * diagonal.y, base.z + c * diagonal.z};
        }
        return base + a * d[0] + b * d[1] + c * d[2];
    }
};

// Largest gap between the shadows of the two blocks over the separating axes
// of convex polyhedra (face normals of both, cross products of their edges),
// each axis normalised: positive means disjoint by that much, negative means
// overlapping. In the plane z = 0 (planar set) the axes are the edge normals.
inline double separation(const Block& a, const Block& b, bool planar) {
    KvGeVector3d ea[3];
    KvGeVector3d eb[3];
    a.edges(ea);
    b.edges(eb);
    KvGeVector3d axes[15];
    int count = 0;
    if (planar) {
        for (int i = 0; i < 2; ++i) {
            axes[count++] = KvGeVector3d(-ea[i].y, ea[i].x, 0.0);
            axes[count++] = KvGeVector3d(-eb[i].y, eb[i].x, 0.0);
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            axes[count++] = ea[(i + 1) % 3].crossProduct(ea[(i + 2) % 3]);
            axes[count++] = eb[(i + 1) % 3].crossProduct(eb[(i + 2) % 3]);
            for (int j = 0; j < 3; ++j) axes[count++] = ea[i].crossProduct(eb[j]);
        }
    }
    KvGePoint3d ca[8];
    KvGePoint3d cb[8];
    a.corners(ca);
    b.corners(cb);
    double best = -INFINITY;
    for (int k = 0; k < count; ++k) {
        const double length = axes[k].length();
        if (length < 1e-9) continue;
        const KvGeVector3d axis = axes[k] / length;
        double loA = INFINITY, hiA = -INFINITY, loB = INFINITY, hiB = -INFINITY;
        for (int i = 0; i < 8; ++i) {
            const double pa = ca[i].toVector().dotProduct(axis);
            const double pb = cb[i].toVector().dotProduct(axis);
            loA = std::min(loA, pa);
            hiA = std::max(hiA, pa);
            loB = std::min(loB, pb);
            hiB = std::max(hiB, pb);
        }
        best = std::max(best, std::max(loB - hiA, loA - hiB));
    }
    return best;
}

}  // namespace kvtest
