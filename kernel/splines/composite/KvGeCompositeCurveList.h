#pragma once

#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePointerArray.h"

// The curve lists the composite handles pass in and out, written once for
// both dimensions: Handle is KvGeCurve3d or KvGeCurve2d.
namespace KvGeCompositeCurveList {

// The implementations of the handles, in order; a handle without one is
// left out.
template <class Handle>
void implementationsOf(const KvGePointerArray& handles, KvGePointerArray& imps) {
    imps.setLogicalLength(0);
    for (int i = 0; i < handles.length(); ++i)
        if (const auto* handle = static_cast<const Handle*>(handles[i]))
            if (KvGeImpEntity3d* imp = handle->impEntity()) imps.append(imp);
}

// The flagged handles' implementations are handed over to the composite,
// which keeps them as long as it holds them: their handles only borrow from
// now on, so that the two never delete one implementation twice.
template <class Handle>
void handOver(const KvGePointerArray& handles, const KvGeIntArray& isOwnerOfCurves) {
    for (int i = 0; i < handles.length() && i < isOwnerOfCurves.length(); ++i) {
        auto* handle = static_cast<Handle*>(handles[i]);
        if (!handle || isOwnerOfCurves[i] == 0) continue;
        KvGeImpEntity3d* imp = handle->impEntity();
        if (!imp) continue;
        KvGeHandleCore::disown(*handle);
        imp->deleteIfUnkept();
    }
}

}  // namespace KvGeCompositeCurveList
