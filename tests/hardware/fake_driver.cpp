/*
 * Stands in for a graphics driver by filling the slots of hwdriver with functions that write down
 * their calls. The YRVO_HW_OPERATIONS list is expanded twice: once to declare a Recorder for each
 * slot, once in the constructor to install them. An installed function appends a DriverCall
 * through Note, and some then add vertices, colours or a texture to that last entry. The records
 * are file-wide, so one FakeDriver should live at a time; its destructor puts the earlier table
 * back.
 */
#include "hardware/fake_driver.h"

#include <cstring>

#include "hardware/hw_defs.h"
#include "hardware/hw_glob.h"
#include "screen/v_video.h"

namespace yrvo::test
{

namespace
{
// Kept outside the class because a plain function pointer carries no object: the recorders have no
// other way to reach the list.
std::vector<DriverCall> recorded;
bool compile_result = true;
// The constructor does not reset this, so texture names keep rising from one FakeDriver to the
// next.
uint32_t last_name = 0;

// Fields not passed here start empty. A recorder with more to add writes to recorded.back() right
// after this call, before anything else can be noted.
void Note(const char *name, std::vector<long long> values = {}, std::string text = {})
{
	recorded.push_back({name, std::move(values), std::move(text), {}, {}, {}, nullptr});
}

// One recorder per operation, of the operation's own type.
template <int Slot>
struct Recorder;

// Only declares Function; each slot needs its own definition below. An operation added to the list
// without one fails to build, since the constructor uses them all.
#define YRVO_FAKE_RECORDER(slot, name, result, params) \
	template <> \
	struct Recorder<slot> \
	{ \
		static hwfunc_t Function(); \
	};
YRVO_HW_OPERATIONS(YRVO_FAKE_RECORDER)
#undef YRVO_FAKE_RECORDER

#define YRVO_FAKE_PLAIN(slot, name) \
	hwfunc_t Recorder<slot>::Function() \
	{ \
		return reinterpret_cast<hwfunc_t>(+[] { Note(#name); }); \
	}

hwfunc_t Recorder<HW_SLOT_Init>::Function()
{
	// The plus turns the lambda into an ordinary function pointer, which the cast needs. The
	// caller must call it through the operation's real type, so parameters and result have to
	// match the list.
	return reinterpret_cast<hwfunc_t>(+[] {
		Note("Init");
		return true;
	});
}
hwfunc_t Recorder<HW_SLOT_SetPalette>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](RGBA_t *) { Note("SetPalette"); });
}
hwfunc_t Recorder<HW_SLOT_Draw2DLine>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](F2DPoint *from, F2DPoint *to, RGBA_t colour) {
		Note("Draw2DLine");
		// Values are copied, so the record stays good after the caller's points are gone.
		recorded.back().vertices = {from->x, from->y, to->x, to->y};
		recorded.back().colour = {colour.red, colour.green, colour.blue, colour.alpha};
	});
}
hwfunc_t Recorder<HW_SLOT_DrawPolygon>::Function()
{
	return reinterpret_cast<hwfunc_t>(
		+[](FSurfaceInfo *surface, FPolyVertex *vertices, uint32_t count, uint32_t flags) {
			Note("DrawPolygon", {count, flags});
			for (uint32_t i = 0; i < count; i++)
			{
				// Four floats a vertex, with z kept apart: a quad gives 16 entries in vertices and
				// 4 in depths, and vertex i starts at 4 * i.
				recorded.back().vertices.insert(recorded.back().vertices.end(),
					{vertices[i].x, vertices[i].y, vertices[i].s, vertices[i].t});
				recorded.back().depths.push_back(vertices[i].z);
			}
			// Without a surface the colour stays empty, which a test can tell from a recorded
			// black.
			if (surface)
				recorded.back().colour.assign(surface->poly_color, surface->poly_color + 4);
		});
}
hwfunc_t Recorder<HW_SLOT_DrawIndexedTriangles>::Function()
{
	return reinterpret_cast<hwfunc_t>(
		+[](FSurfaceInfo *surface, FPolyVertex *vertices, uint32_t count, uint32_t flags, uint32_t *indices) {
			Note("DrawIndexedTriangles", {count, flags});
			// Here count is the number of indices, and the vertices are written out in index
			// order. Indices 0 1 2 0 2 3 give 24 floats, the shared corners twice. Depths are not
			// recorded.
			for (uint32_t i = 0; i < count; i++)
				recorded.back().vertices.insert(recorded.back().vertices.end(),
					{vertices[indices[i]].x, vertices[indices[i]].y, vertices[indices[i]].s, vertices[indices[i]].t});
			if (surface)
				recorded.back().colour.assign(surface->poly_color, surface->poly_color + 4);
		});
}
hwfunc_t Recorder<HW_SLOT_RenderSkyDome>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](FSkyDome *) { Note("RenderSkyDome"); });
}
hwfunc_t Recorder<HW_SLOT_SetBlend>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](uint32_t flags) { Note("SetBlend", {flags}); });
}
hwfunc_t Recorder<HW_SLOT_ClearBuffer>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](bool colour, bool depth, FColorFloat *) {
		Note("ClearBuffer", {colour, depth});
	});
}
hwfunc_t Recorder<HW_SLOT_SetTexture>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](glmiplevel_t *texture) {
		Note("SetTexture");
		recorded.back().texture = texture;
		// Acts as the upload: a texture without a name gets the next one, and one that has a name
		// keeps it. Counting up first makes 1 the first name, so 0 can go on meaning none.
		if (texture && !texture->downloaded)
			texture->downloaded = ++last_name;
	});
}
hwfunc_t Recorder<HW_SLOT_UpdateTexture>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](glmiplevel_t *texture) {
		Note("UpdateTexture");
		// The pointer is kept, not the texture's contents: a test that looks later sees the
		// texture as it is by then.
		recorded.back().texture = texture;
	});
}
hwfunc_t Recorder<HW_SLOT_DeleteTexture>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](glmiplevel_t *texture) {
		Note("DeleteTexture");
		recorded.back().texture = texture;
		// Back to 0, so that the next SetTexture gives it a fresh name.
		if (texture)
			texture->downloaded = 0;
	});
}
hwfunc_t Recorder<HW_SLOT_ReadRect>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](int x, int y, int w, int h, int stride, uint16_t *destination) {
		Note("ReadRect", {x, y, w, h, stride});
		// The pattern has packed rows, so it is written only for a stride of exactly 3 * w. For 4
		// by 2 that is stride 12 and 24 bytes. Any other request is recorded and the destination
		// left untouched.
		if (destination && w > 0 && h > 0 && stride == 3 * w)
		{
			const std::vector<uint8_t> rgb = FakeDriver::ReadBackPattern(w, h);
			std::memcpy(destination, rgb.data(), rgb.size());
		}
	});
}
hwfunc_t Recorder<HW_SLOT_GClipRect>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](int l, int t, int r, int b, float) { Note("GClipRect", {l, t, r, b}); });
}
YRVO_FAKE_PLAIN(HW_SLOT_ClearMipMapCache, ClearMipMapCache)
hwfunc_t Recorder<HW_SLOT_SetSpecialState>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](int32_t id, int32_t value) { Note("SetSpecialState", {id, value}); });
}
hwfunc_t Recorder<HW_SLOT_DrawModel>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](model_s *, int32_t frame, int32_t next, FViewTransform *, bool vflip,
										   bool hflip, float, float, float, float, FSurfaceInfo *surface) {
		Note("DrawModel", {frame, next, vflip, hflip});
		// Six colour entries rather than four: poly_color first, then the light level at index 4
		// and the polyflags at index 5.
		if (surface)
		{
			recorded.back().colour.assign(surface->poly_color, surface->poly_color + 4);
			recorded.back().colour.push_back(static_cast<int>(surface->light_level));
			recorded.back().colour.push_back(static_cast<int>(surface->polyflags));
		}
	});
}
hwfunc_t Recorder<HW_SLOT_CreateModelVBOs>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](model_s *) { Note("CreateModelVBOs"); });
}
hwfunc_t Recorder<HW_SLOT_SetTransform>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](FViewTransform *transform) {
		// The one value is 1 for a transform and 0 for null; with null, vertices stays empty.
		Note("SetTransform", {transform != nullptr});
		if (transform)
			recorded.back().vertices = {transform->x, transform->y, transform->z, transform->anglex, transform->angley,
				static_cast<float>(transform->flip), static_cast<float>(transform->mirror)};
	});
}
hwfunc_t Recorder<HW_SLOT_GetTextureUsed>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[] {
		Note("GetTextureUsed");
		// The braces fix the lambda's return type to the one the slot's callers read.
		return int32_t{0};
	});
}
hwfunc_t Recorder<HW_SLOT_PostImgRedraw>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](float[10][10][2]) { Note("PostImgRedraw"); });
}
YRVO_FAKE_PLAIN(HW_SLOT_FlushScreenTextures, FlushScreenTextures)
YRVO_FAKE_PLAIN(HW_SLOT_StartScreenWipe, StartScreenWipe)
YRVO_FAKE_PLAIN(HW_SLOT_EndScreenWipe, EndScreenWipe)
YRVO_FAKE_PLAIN(HW_SLOT_DoScreenWipe, DoScreenWipe)
YRVO_FAKE_PLAIN(HW_SLOT_DrawIntermissionBG, DrawIntermissionBG)
YRVO_FAKE_PLAIN(HW_SLOT_MakeScreenTexture, MakeScreenTexture)
YRVO_FAKE_PLAIN(HW_SLOT_MakeScreenFinalTexture, MakeScreenFinalTexture)
hwfunc_t Recorder<HW_SLOT_DrawScreenFinalTexture>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](int w, int h) { Note("DrawScreenFinalTexture", {w, h}); });
}
hwfunc_t Recorder<HW_SLOT_CompileShaders>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[] {
		Note("CompileShaders");
		// Read at each call, so SetCompileResult also works after the driver is installed.
		return compile_result;
	});
}
YRVO_FAKE_PLAIN(HW_SLOT_CleanShaders, CleanShaders)
hwfunc_t Recorder<HW_SLOT_SetShader>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](int32_t number) { Note("SetShader", {number}); });
}
YRVO_FAKE_PLAIN(HW_SLOT_UnSetShader, UnSetShader)
hwfunc_t Recorder<HW_SLOT_SetShaderInfo>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](int32_t id, int32_t value) { Note("SetShaderInfo", {id, value}); });
}
hwfunc_t Recorder<HW_SLOT_LoadCustomShader>::Function()
{
	return reinterpret_cast<hwfunc_t>(+[](int32_t number, const char *text, std::size_t length, bool fragment) {
		// Stops at a NUL or at length, whichever comes first, so the text needs no terminator.
		Note("LoadCustomShader", {number, fragment}, std::string(text, strnlen(text, length)));
	});
}
#undef YRVO_FAKE_PLAIN
} // namespace

// The old table is copied before the body overwrites any slot; the destructor depends on that
// copy.
FakeDriver::FakeDriver() : saved_(hwdriver)
{
	recorded.clear();
	compile_result = true;
#define YRVO_FAKE_INSTALL(slot, name, result, params) hwdriver.slots[slot] = Recorder<slot>::Function();
	YRVO_HW_OPERATIONS(YRVO_FAKE_INSTALL)
#undef YRVO_FAKE_INSTALL
}

FakeDriver::~FakeDriver()
{
	hwdriver = saved_;
	recorded.clear();
}

// The live list, not a copy: it grows with later calls, and Clear or the destructor empties it.
const std::vector<DriverCall> &FakeDriver::calls() const
{
	return recorded;
}

// Copies in call order, which outlive Clear and the driver itself.
std::vector<DriverCall> FakeDriver::Calls(const std::string &name) const
{
	std::vector<DriverCall> found;
	for (const DriverCall &call : recorded)
		if (call.name == name)
			found.push_back(call);
	return found;
}

void FakeDriver::Clear()
{
	recorded.clear();
}

// Holds until it is set again or another FakeDriver is constructed, which returns it to true.
void FakeDriver::SetCompileResult(bool ok)
{
	compile_result = ok;
}

std::vector<uint8_t> FakeDriver::ReadBackPattern(int width, int height)
{
	std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
	// Runs 0 to 250 and starts over, without regard to rows. At width 100 the second row begins at
	// 300 % 251 = 49, so rows that are swapped or shifted show up in a comparison.
	for (std::size_t i = 0; i < rgb.size(); i++)
		rgb[i] = static_cast<uint8_t>(i % 251);
	return rgb;
}

} // namespace yrvo::test
