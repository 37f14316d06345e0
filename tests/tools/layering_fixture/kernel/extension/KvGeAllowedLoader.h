#pragma once
// Allowed: the bridge uses the header-only loader.
#include "platform/dynlib/DynLib.h"
