// Network game bookkeeping shared with the rest of the engine.
#pragma once

#include <cstdio>

// The network debug log, or none; whole lines are written into it and flushed.
extern std::FILE *debugfile;
