// The legacy OpenGL renderer's driver: its table of operations, filled by name
// at start-up, and the calls the window layer makes into it.
#pragma once

#include <cstdint>

#include "hardware/hw_defs.h"

struct RGBA_t;
struct glmiplevel_t;
struct model_s;

using hwfunc_t = void (*)();

// The driver's operations: slot, name and signature. Slot 2 is unused.
#define YRVO_HW_OPERATIONS(X) \
	X(0, Init, bool, ()) \
	X(1, SetPalette, void, (RGBA_t * palette)) \
	X(3, Draw2DLine, void, (F2DPoint * from, F2DPoint * to, RGBA_t colour)) \
	X(4, DrawPolygon, void, (FSurfaceInfo * surface, FPolyVertex * vertices, uint32_t count, uint32_t flags)) \
	X(5, DrawIndexedTriangles, void, \
		(FSurfaceInfo * surface, FPolyVertex * vertices, uint32_t count, uint32_t flags, uint32_t * indices)) \
	X(6, RenderSkyDome, void, (FSkyDome * dome)) \
	X(7, SetBlend, void, (uint32_t flags)) \
	X(8, ClearBuffer, void, (bool colour, bool depth, FColorFloat *clearcolour)) \
	X(9, SetTexture, void, (glmiplevel_t * texture)) \
	X(10, UpdateTexture, void, (glmiplevel_t * texture)) \
	X(11, DeleteTexture, void, (glmiplevel_t * texture)) \
	X(12, ReadRect, void, (int x, int y, int width, int height, int stride, uint16_t *destination)) \
	X(13, GClipRect, void, (int left, int top, int right, int bottom, float nearclip)) \
	X(14, ClearMipMapCache, void, ()) \
	X(15, SetSpecialState, void, (int32_t id, int32_t value)) \
	X(16, DrawModel, void, \
		(model_s * model, int32_t frame, int32_t nextframe, FViewTransform * position, bool vflip, bool hflip, \
			float duration, float tics, float hscale, float vscale, FSurfaceInfo *surface)) \
	X(17, CreateModelVBOs, void, (model_s * model)) \
	X(18, SetTransform, void, (FViewTransform * transform)) \
	X(19, GetTextureUsed, int32_t, ()) \
	X(20, PostImgRedraw, void, (float points[10][10][2])) \
	X(21, FlushScreenTextures, void, ()) \
	X(22, StartScreenWipe, void, ()) \
	X(23, EndScreenWipe, void, ()) \
	X(24, DoScreenWipe, void, ()) \
	X(25, DrawIntermissionBG, void, ()) \
	X(26, MakeScreenTexture, void, ()) \
	X(27, MakeScreenFinalTexture, void, ()) \
	X(28, DrawScreenFinalTexture, void, (int width, int height)) \
	X(29, CompileShaders, bool, ()) \
	X(30, CleanShaders, void, ()) \
	X(31, SetShader, void, (int32_t number)) \
	X(32, UnSetShader, void, ()) \
	X(33, SetShaderInfo, void, (int32_t id, int32_t value)) \
	X(34, LoadCustomShader, void, (int32_t number, const char *text, std::size_t length, bool fragment))

enum hwslot_e
{
#define YRVO_HW_SLOT(slot, name, result, params) HW_SLOT_##name = slot,
	YRVO_HW_OPERATIONS(YRVO_HW_SLOT)
#undef YRVO_HW_SLOT
		HW_INIT = HW_SLOT_Init,
	HW_SETPALETTE = HW_SLOT_SetPalette,
	HW_NUMSLOTS = 35,
};

// Names looked up for the driver table, with nullptr for the unused slot.
extern const char *const hwdriver_slotnames[HW_NUMSLOTS];

// Each operation's function type: hwop_t<HW_SLOT_SetBlend> is void(uint32_t).
template <int Slot>
struct hwop;
#define YRVO_HW_TYPE(slot, name, result, params) \
	template <> \
	struct hwop<slot> \
	{ \
		using type = result params; \
	};
YRVO_HW_OPERATIONS(YRVO_HW_TYPE)
#undef YRVO_HW_TYPE
template <int Slot>
using hwop_t = typename hwop<Slot>::type;

struct hwdriver_t
{
	hwfunc_t slots[HW_NUMSLOTS] = {};

	// The operation in its slot, as its own function type.
	template <int Slot>
	hwop_t<Slot> *op() const
	{
		return reinterpret_cast<hwop_t<Slot> *>(slots[Slot]);
	}
	bool init() const { return slots[HW_INIT] && op<HW_INIT>()(); }
};

extern hwdriver_t hwdriver;
// Calls a driver operation by name: HWD(SetBlend)(flags).
#define HWD(name) (hwdriver.op<HW_SLOT_##name>())

// The loaded GLU library, or nullptr.
extern void *GLUhandle;
// Unloads the GLU library, if one is loaded, and forgets it.
void HWR_ResetGLU();

// The driver function of that name, else the symbol of that name in the
// library when one is given; nullptr (and a message) when neither has it.
hwfunc_t hwSym(const char *name, void *library);
// Loads a shared library; nullptr (and a message) when it does not load.
void *hwOpen(const char *name);
// Unloads a library hwOpen loaded.
void hwClose(void *library);
// The legacy renderer is active and its driver started.
bool HWD_Ready();
// The OpenGL context went away (graphics shut down): the driver forgets the
// names it made in it and binds its functions afresh on the next start.
void HWD_ResetDriver();
// The driver's entry points go with its context: nothing is called through
// them until the next start binds them again.
void HWD_ClearDriver();

// Sets up the drawing surface for a video mode in OpenGL mode.
bool OglSdlSurface(int32_t width, int32_t height);
// Presents the legacy renderer's frame, waiting for the vertical blank when asked.
void OglSdlFinishUpdate(bool vidwait);
// Makes the legacy renderer the active one in a running game.
void HWR_Switch();
