// A test-only text form of a 2D batch: one line per list and per command, so
// that tests compare what the drawing calls recorded.
#pragma once

#include <string>

#include "hwr2/twodee.h"

namespace yrvo::test
{

// "list N: V vertices, I indices" then, for each command, "quad ..." or "run ...".
std::string PrintTwodee(const hwr2::Twodee &batch);
// The commands of yrvo::g_2d alone, one per line.
std::string PrintCommands();
// Empties yrvo::g_2d, as a flush does.
void ClearTwodee();

} // namespace yrvo::test
