#pragma once
// Allowed: a spline header stands above every entity folder.
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/splines/base/KvGeImpSplineEnt3d.h"
