// The main road of the library, from end to end.
#include <cstdio>

#include "kernel/entities/KvGeBoundBlock3d.h"
#include "kernel/entities/KvGePlane.h"
#include "kernel/foundation/KvGeLibVersion.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"

int main() {
    const KvGeLibVersion v = KvGeLibVersion::current();
    std::printf("KvGe algorithm version %u.%u.%u.%u\n", v.majorVersion(), v.minorVersion(),
                v.correctiveVersion(), v.internalVersion());

    // A quarter turn about the z axis through (1, 0, 0), then a shift up by 2.
    const KvGeMatrix3d turn =
        KvGeMatrix3d::rotation(3.141592653589793 / 2.0, KvGeVector3d::kZAxis, KvGePoint3d(1, 0, 0));
    const KvGeMatrix3d lift = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 2));
    const KvGeMatrix3d both = lift * turn;

    const KvGePoint3d points[] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 1}};
    for (const KvGePoint3d& p : points) {
        const KvGePoint3d q = both * p;
        std::printf("(%.3f, %.3f, %.3f) -> (%.3f, %.3f, %.3f)\n", p.x, p.y, p.z, q.x, q.y, q.z);
    }
    const KvGePoint3d back = both.inverse() * (both * points[2]);
    std::printf("back again: (%.3f, %.3f, %.3f)\n", back.x, back.y, back.z);

    // A tilted plane and a parallelepiped, and where a point stands against both.
    const KvGePlane plane(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 1, 1));
    const KvGeBoundBlock3d block(KvGePoint3d(0, 0, 0), KvGeVector3d(2, 0, 0), KvGeVector3d(1, 2, 0),
                                 KvGeVector3d(0, 0, 3));
    const KvGePoint3d probe = both * points[1];
    const KvGePoint3d foot = probe.orthoProject(plane);
    std::printf("(%.3f, %.3f, %.3f): %.3f from the plane, foot (%.3f, %.3f, %.3f), %s the block\n",
                probe.x, probe.y, probe.z, plane.signedDistanceTo(probe), foot.x, foot.y, foot.z,
                block.contains(probe) ? "inside" : "outside");
    return 0;
}
