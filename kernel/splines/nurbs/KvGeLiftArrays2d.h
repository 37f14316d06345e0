/*
 * Converts whole point and vector arrays between the plane and 3-D space, so that 2-D spline
 * handles can call a 3-D implementation and read its results back.
 */
#pragma once

#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"

// kvGeLift and kvGeDrop for whole arrays, as the 2-D spline handles pass them.
inline KvGePoint3dArray kvGeLiftPoints(const KvGePoint2dArray& points) {
    KvGePoint3dArray result;
    points.toPoint3dArray(result);
    return result;
}

inline KvGeVector3dArray kvGeLiftVectors(const KvGeVector2dArray& vectors) {
    KvGeVector3dArray result;
    vectors.toVector3dArray(result);
    return result;
}

inline void kvGeDropPoints(const KvGePoint3dArray& points, KvGePoint2dArray& out) {
    // Emptied first because the loop appends: five old entries and three points give three, not
    // eight.
    out.setLogicalLength(0);
    for (int i = 0; i < points.length(); ++i) out.append(kvGeDrop(points[i]));
}
