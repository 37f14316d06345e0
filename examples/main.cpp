// The main road of the library, from end to end.
#include <cstdio>

#include "kernel/foundation/KvGeLibVersion.h"

int main() {
    const KvGeLibVersion v = KvGeLibVersion::current();
    std::printf("KvGe algorithm version %u.%u.%u.%u\n", v.majorVersion(), v.minorVersion(),
                v.correctiveVersion(), v.internalVersion());
    return 0;
}
