// The legacy OpenGL renderer's driver: its function table and the calls the
// window layer makes into it.
#pragma once

#include <cstdint>

using hwfunc_t = void (*)();
using hwinit_t = bool (*)();

// Slot order of the driver table; slot 2 is unused.
enum hwslot_e
{
	HW_INIT = 0,
	HW_SETPALETTE = 1,
	HW_NUMSLOTS = 35,
};

// Names looked up for the driver table, with nullptr for the unused slot.
extern const char *const hwdriver_slotnames[HW_NUMSLOTS];

struct hwdriver_t
{
	hwfunc_t slots[HW_NUMSLOTS] = {};
	bool init() const { return slots[HW_INIT] && reinterpret_cast<hwinit_t>(slots[HW_INIT])(); }
};

extern hwdriver_t hwdriver;
// The loaded driver library, or nullptr.
extern void *GLUhandle;

// Looks a driver function up by name.
hwfunc_t hwSym(const char *name, void *handle);
// Unloads a driver library.
void hwClose(void *handle);
// Sets up the drawing surface for a software-screen size.
bool OglSdlSurface(int32_t width, int32_t height);
// Presents the legacy renderer's frame, waiting for the vertical blank when asked.
void OglSdlFinishUpdate(bool vidwait);
// Makes the legacy renderer the active one.
void HWR_Switch();
