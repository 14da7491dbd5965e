#include "Widget.h"
#include "../two/Gadget.h"
