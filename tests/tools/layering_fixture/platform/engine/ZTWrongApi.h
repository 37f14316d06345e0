#pragma once
// Breaks the rule: platform/ never includes api/.
#include "api/common/ZTBox.h"
