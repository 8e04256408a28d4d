// Keeping network variables equal on every machine: the receiver of net
// command 4, the snapshot in the network save and in replays, and the
// restoring of each machine's own values when the game ends.
#pragma once

#include <cstddef>
#include <cstdint>

struct consvar_t;

// True while a snapshot is being loaded.
extern bool serverloading;
// No snapshot being loaded (CV_ResetAll calls it).
void CV_ResetNetVarLoading();

// Receiver of net command 4; reads one record and advances *p past it.
// It never reads at or past end, the end of the command's payload.
void Got_NetVar(const uint8_t **p, const uint8_t *end, int32_t playernum);

// Record readers: each advances *p past the whole record, found or not, and
// returns the variable (nullptr when none). *p becomes nullptr when the
// record runs past end.
using netvar_reader_t = consvar_t *(*)(const uint8_t **p, const uint8_t *end, const char **text, uint8_t *stealth);
consvar_t *ReadNetVar(const uint8_t **p, const uint8_t *end, const char **text, uint8_t *stealth);
consvar_t *ReadDemoVar(const uint8_t **p, const uint8_t *end, const char **text, uint8_t *stealth);

// Writes the snapshot of every network variable that differs from its default
// at *p (by netid, or by name for replays) and advances *p. False, with
// nothing written, when it does not fit before end.
bool CV_SaveVars(uint8_t **p, const uint8_t *end, bool replay);
// Load a snapshot; the result is the number of bytes read, 0 when the
// snapshot is damaged (then nothing changes).
size_t CV_LoadNetVars(const uint8_t *bytes, size_t length);
size_t CV_LoadDemoVars(const uint8_t *bytes, size_t length);
size_t CV_LoadVars(const uint8_t *bytes, size_t length, netvar_reader_t reader, bool set_aside);

// Puts back the values set aside by snapshot loads (and by configuration
// loads on a client), running change handlers.
void CV_RevertNetVars();
