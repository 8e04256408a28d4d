// Constants the simulation tests share: the map unit in fixed point (the tests
// write distances as 64 * U) and the random class of the tests' own draws.
#pragma once

#include "math/m_fixed.h"
#include "math/m_random.h"

inline constexpr fixed16_t U = FRACUNIT;
inline constexpr randclass_t kScript = PR_UNDEFINED;
