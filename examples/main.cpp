// The main road of the library, from end to end.
#include <cstdio>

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
    return 0;
}
