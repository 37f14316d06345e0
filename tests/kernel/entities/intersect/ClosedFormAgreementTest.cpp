// The arcs' closed forms and the general engine asked the same question:
// random arcs against lines and coplanar circles, tangent contacts built
// exactly, and arcs whose ends lie on a crossing. Both must report the same
// points, each once, with the same codes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionEngine.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using Arc = KvGeImpEllipArc3d;
using Line = KvGeImpLinearEnt3d;

constexpr double kTwoPi = 2.0 * M_PI;
const KvGeTol kTol;

KvGeImpInterval whole(const KvGeImpCurve3d& c) {
    KvGeImpInterval r(1e-12);
    c.getInterval(r);
    return r;
}

// A placement of the XY plane: a rotation about a random axis and a shift,
// or none.
KvGeMatrix3d motion(kvtest::RandomValues& random, bool tilted) {
    if (!tilted) return KvGeMatrix3d::kIdentity;
    return KvGeMatrix3d::translation(random.vector(2.0)) *
           KvGeMatrix3d::rotation(random.uniform(0.1, 3.0), random.direction(), KvGePoint3d());
}

Arc arcOf(const KvGePoint3d& c, double a, double b, double phi, double from, double to) {
    return Arc(c, KvGeVector3d(std::cos(phi), std::sin(phi), 0.0),
               KvGeVector3d(-std::sin(phi), std::cos(phi), 0.0), a, b, from, to);
}

std::string described(const KvGeIntersectionRecord& r) {
    std::ostringstream os;
    for (int i = 0; i < r.numPoints(); ++i) {
        double u, w;
        int c1, c2;
        r.parameters(i, u, w);
        r.codes(i, c1, c2);
        const KvGePoint3d p = r.point(i);
        os << " (" << p.x << ", " << p.y << ", " << p.z << ") at " << u << ", " << w << " codes "
           << c1 << "/" << c2 << ";";
    }
    return os.str();
}

// Both answers for the arc against the other curve, compared point by point.
// A contact is only known to about the square root of the tolerance along
// the curves.
void expectAgreement(const Arc& arc, const KvGeImpCurve3d& other, const KvGeVector3d& normal,
                     bool contact, const std::string& what) {
    KvGeIntersectionRecord closed, general;
    arc.intersectWith(other, normal, closed, kTol);
    intersectCurvePair(arc, other, whole(arc), whole(other), normal, general, kTol);
    SCOPED_TRACE(what + "\n closed form:" + described(closed) + "\n engine:" + described(general));
    ASSERT_EQ(closed.numPoints(), general.numPoints());
    const double near = contact ? 1e-4 : 1e-7;
    for (int i = 0; i < closed.numPoints(); ++i) {
        int matches = 0;
        int match = -1;
        for (int j = 0; j < general.numPoints(); ++j) {
            if (closed.point(i).distanceTo(general.point(j)) < near) {
                ++matches;
                match = j;
            }
        }
        ASSERT_EQ(matches, 1) << "point " << i;
        // Each answer's parameters give its point back on both curves; on
        // a closed arc the two may name the seam by either end.
        double u, w, gu, gw;
        closed.parameters(i, u, w);
        general.parameters(match, gu, gw);
        const KvGeTol within(near, 1e-12);
        EXPECT_TRUE(arc.evalPoint(u).isEqualTo(closed.point(i), within)) << "point " << i;
        EXPECT_TRUE(other.evalPoint(w).isEqualTo(closed.point(i), within)) << "point " << i;
        EXPECT_TRUE(arc.evalPoint(gu).isEqualTo(general.point(match), within)) << "point " << i;
        EXPECT_TRUE(other.evalPoint(gw).isEqualTo(general.point(match), within)) << "point " << i;
        int c1, c2, g1, g2;
        closed.codes(i, c1, c2);
        general.codes(match, g1, g2);
        EXPECT_EQ(c1, g1) << "point " << i;
        EXPECT_EQ(c2, g2) << "point " << i;
    }
}

// The pair moved into place, the normal turned with it and reversed in some
// cases; kind 3 is a contact.
void expectAgreementPlaced(Arc arc, KvGeImpCurve3d& other, const KvGeMatrix3d& m, int k,
                           int kind) {
    arc.transformBy(m);
    other.transformBy(m);
    KvGeVector3d normal = m * KvGeVector3d(0, 0, 1);
    if (k % 7 == 0) normal.negate();
    std::ostringstream what;
    what << "case " << k << " kind " << kind;
    expectAgreement(arc, other, normal, kind == 3, what.str());
}

TEST(ClosedFormAgreement, ArcsAndLines) {
    kvtest::RandomValues random(7101);
    for (int k = 0; k < 300; ++k) {
        const KvGeMatrix3d m = motion(random, k % 3 == 2);
        const double a = random.uniform(0.3, 3.0);
        const double b = k % 2 ? a : random.uniform(0.2, 3.0);
        const double from = random.uniform(-4.0, 4.0);
        const double to = from + (k % 6 == 0 ? kTwoPi : random.uniform(0.3, kTwoPi));
        Arc arc = arcOf(KvGePoint3d(random.uniform(-1, 1), random.uniform(-1, 1), 0.0), a, b,
                        random.uniform(-3, 3), from, to);
        const double phi = random.uniform(-3, 3);
        const KvGeVector3d along(std::cos(phi), std::sin(phi), 0.0);
        const KvGePoint3d through(random.uniform(-2, 2), random.uniform(-2, 2), 0.0);
        const int kind = k % 5;
        Line line;
        if (kind == 0) {
            line.set(through, along, false, false);
        } else if (kind == 1) {
            line.set(through, 4.0 * along, true, false);
        } else if (kind == 2) {
            line.set(through - 2.0 * along, through + 2.0 * along, true, true);
        } else if (kind == 3) {
            // Tangent at a point of the arc: the point and its tangent as
            // the arc evaluates them.
            KvGeVector3dArray d;
            const KvGePoint3d p = arc.evaluate(random.uniform(from, to), 1, d);
            line.set(p, d[0], false, false);
        } else {
            // Across an end of the arc, or a segment ending on it.
            const KvGePoint3d end = k % 2 ? arc.endPoint() : arc.startPoint();
            if (k % 4 < 2)
                line.set(end, along, false, false);
            else
                line.set(arc.evalPoint(random.uniform(from, to)), end + along, true, true);
        }
        expectAgreementPlaced(arc, line, m, k, kind);
    }
}

TEST(ClosedFormAgreement, CoplanarCircles) {
    kvtest::RandomValues random(7102);
    for (int k = 0; k < 300; ++k) {
        const KvGeMatrix3d m = motion(random, k % 3 == 2);
        const double r1 = random.uniform(0.3, 3.0);
        const double r2 = random.uniform(0.3, 3.0);
        const KvGePoint3d c1(random.uniform(-1, 1), random.uniform(-1, 1), 0.0);
        const double phi1 = random.uniform(-3, 3);
        const double from1 = random.uniform(-4.0, 4.0);
        const double to1 = from1 + (k % 6 == 0 ? kTwoPi : random.uniform(0.3, kTwoPi));
        const double from2 = random.uniform(-4.0, 4.0);
        const double to2 = from2 + (k % 3 == 0 ? kTwoPi : random.uniform(0.3, kTwoPi));
        const Arc first = arcOf(c1, r1, r1, phi1, from1, to1);
        const int kind = k % 5;
        KvGePoint3d c2(random.uniform(-2, 2), random.uniform(-2, 2), 0.0);
        const double turn = random.uniform(-3, 3);
        const KvGeVector3d u(std::cos(turn), std::sin(turn), 0.0);
        if (kind == 3) {
            // Touching outside or inside at a point of the first arc: the
            // centres their radii's sum or difference apart.
            const double t = phi1 + random.uniform(from1, to1);
            const KvGeVector3d out(std::cos(t), std::sin(t), 0.0);
            c2 = c1 + (k % 2 ? r1 + r2 : r1 - r2) * out;
        } else if (kind == 4) {
            // Through an end of the first arc.
            c2 = (k % 2 ? first.endPoint() : first.startPoint()) + r2 * u;
        }
        Arc second = arcOf(c2, r2, r2, random.uniform(-3, 3), from2, to2);
        if (k % 4 == 1) second.reverseParam();
        expectAgreementPlaced(first, second, m, k, kind);
    }
}

}  // namespace
