#pragma once
// Breaks the rule: the host values do not reach into the engine.
#include "platform/engine/ZTString.h"
#include "platform/runtime/Ref.h"
