#pragma once

#include "kernel/foundation/KvGeArray.h"

// Growable array of doubles (knots, parameters); new storage is left unset.
class KvGeDoubleArray : public KvGeArray<double, KvGeDoubleArray> {
public:
    using KvGeArray::KvGeArray;
};
