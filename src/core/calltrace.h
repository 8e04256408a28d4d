// A record of calls into stand-ins: tests turn it on to check in which order a
// sequence (the level start, the add-on set-up) reaches the other subsystems.
// Off, a note costs one test of a flag. Real functions that replace a
// stand-in keep their note.
#pragma once

#include <string>
#include <vector>

// Notes a call by its function name while the trace is on.
void CallTrace_Note(const char *name);
// Empties the trace and turns it on; turns it off.
void CallTrace_Start();
void CallTrace_Stop();
bool CallTrace_On();
// The names noted since the last start, in call order.
const std::vector<std::string> &CallTrace_Calls();
