// Allowed: a kernel source may include any kernel header.
#include "kernel/splines/nurbs/KvGeAllowedOrder.h"
