// A record of calls into stand-ins: tests turn it on to check in which order a
// sequence (the level start, the add-on set-up) reaches the other subsystems,
// and with which arguments a stand-in was called. Off, a note costs one test
// of a flag. Only stand-ins note their calls: a real function that replaces a
// stand-in drops the note, and its tests observe what it does instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Notes a call by its function name while the trace is on.
void CallTrace_Note(const char *name);
// Notes a call with a short detail of its arguments, formatted as printf
// does; the detail is formatted only while the trace is on.
void CallTrace_Note(const char *name, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Empties the trace and turns it on; turns it off.
void CallTrace_Start();
void CallTrace_Stop();
// Off, with no notes kept.
void CallTrace_Reset();
bool CallTrace_On();
// The names noted since the last start, in call order.
const std::vector<std::string> &CallTrace_Calls();
// The details of the calls of that name, in call order ("" for a plain note).
std::vector<std::string> CallTrace_Details(const char *name);
// How often that name was noted since the last start.
std::size_t CallTrace_Count(const char *name);
