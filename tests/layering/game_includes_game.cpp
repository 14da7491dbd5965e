#include "game/common/Util.h"
