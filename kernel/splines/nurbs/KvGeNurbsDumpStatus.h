#pragma once

// What KvGeImpNurbCurve3d::dumpToFile answers: 0 when the record was
// appended whole, a reason otherwise.
enum KvGeNurbsDumpStatus : int {
    kNurbsDumpOk = 0,
    kNurbsDumpCannotOpen = 1,
    kNurbsDumpNoMemory = 2,
    kNurbsDumpWriteFailed = 3,
    kNurbsDumpCloseFailed = 4,
};
