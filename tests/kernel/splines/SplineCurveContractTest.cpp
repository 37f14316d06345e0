// The curve contract's checks for the splines executable. Each kind of the
// spline family adds its rows in its own folder by instantiating the suite
// (CurveContract.h); none of those files includes the checks again.
#include "tests/kernel/entities/curve/CurveContractSuite.h"
