// Uses the kernel alone from an installed tree.
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"

int main() {
    const KvGeMatrix3d move = KvGeMatrix3d::translation(KvGeVector3d(1.0, 2.0, 3.0));
    const KvGePoint3d p = move * KvGePoint3d(1.0, 1.0, 1.0);
    return p == KvGePoint3d(2.0, 3.0, 4.0) ? 0 : 1;
}
