#include "d_net.h"

// Stand-in: the network start-up opens this log when the command line holds
// "-debugfile" and keeps it open for the run.
std::FILE *debugfile = nullptr;
