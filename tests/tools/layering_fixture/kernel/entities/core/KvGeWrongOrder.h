#pragma once
// Breaks the order: core comes before arcs.
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/core/KvGeImpObject.h"
