// Console display state read by other modules.
#pragma once

#include <cstdint>

// Height the console is moving to; above 0 means open or opening.
extern int32_t con_destlines;
