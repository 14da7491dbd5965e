#include <lib/../../secret.h>
#include "../../src/lib/one/Widget.h"
