// Breaks the rule: the kernel never includes the runtime.
#include "platform/runtime/String.h"
