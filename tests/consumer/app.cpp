// Uses the managed layer and the kernel beneath it from an installed tree.
#include "api/common/ZTPlane.h"
#include "api/common/ZTVector3d.h"
#include "kernel/entities/surface/KvGePlane.h"

int main() {
    namespace M = Velmora::Zentara::Managed;
    const M::ZTVector3d a(1.0, 2.0, 3.0);
    const M::ZTVector3d b(4.0, 5.0, 6.0);
    const M::ZTVector3d c = a + b;
    if (c.x != 5.0 || c.y != 7.0 || c.z != 9.0) return 1;
    const KvGePlane plane(KvGePoint3d(0.0, 0.0, 2.0), KvGeVector3d(0.0, 0.0, 1.0));
    return plane.isOn(KvGePoint3d(3.0, -4.0, 2.0)) ? 0 : 2;
}
