// Climbs, but stays inside its own target: allowed.
#include "../Widget.h"
