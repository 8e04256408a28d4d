// Level specials.
#include "world/p_specials.h"
