// Followers: the small companions that trail a zuda.
#pragma once

#include <cstdint>

// Number of the follower of that name (any case), or -1.
int32_t K_FollowerAvailable(const char *name);
