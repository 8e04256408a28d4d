// Lumps as patches: the per-file patch cache and patches of a map's lumps.
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "resources/r_hooks.h"
#include "resources/r_patch.h"
#include "resources/r_picformats.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "resources/w_wad_internal.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"

using namespace wad_detail;

namespace
{

// The limit is inclusive: a side of 2048 passes, 2049 does not. PostPictureProblem applies it to
// the raw header and TooBig to a finished patch, so both ways of making a patch share this one
// value.
constexpr int32_t kMaxPatchSide = 2048;

bool TooBig(const patch_t *patch)
{
	return patch->width > kMaxPatchSide || patch->height > kMaxPatchSide;
}

// A column-post picture: the lump's bytes, or the PNG converted.
struct PostPicture
{
	// Points either into the caller's lump or into the converted block, so it is valid only while
	// both the lump's buffer and this object live.
	const uint8_t *bytes = nullptr;
	std::size_t size = 0;
	void *converted = nullptr; // owned when the lump was a PNG

	// Frees the converted block when the picture goes out of scope, on the early returns too. Pass
	// a PostPicture by reference: a copy would hold the same pointer and free it a second time.
	~PostPicture() { Z_Free(converted); }
};

bool ToPostPicture(const void *lumpdata, std::size_t size, PostPicture &picture, const char **error)
{
	const auto *bytes = static_cast<const uint8_t *>(lumpdata);
	picture.bytes = bytes;
	picture.size = size;
	if (Picture_IsLumpPNG(bytes, size))
	{
		// The "grAb" offsets, or none.
		int16_t left = 0, top = 0;
		// The converter writes the new length into picture.size, replacing the PNG's own, so bytes
		// and size describe the same block afterwards. A null result is the one case that makes
		// this function return false.
		picture.converted = Picture_PNGConvertOrNull(bytes, PICFMT_DOOMPATCH, nullptr, nullptr, &top, &left, size,
			&picture.size, 0, error);
		picture.bytes = static_cast<const uint8_t *>(picture.converted);
		return picture.converted != nullptr;
	}
	return true;
}

// The messages Patch_Create and MakePatch end the program with, checked first.
const char *PostPictureProblem(const uint8_t *bytes, std::size_t size)
{
	if (size == 0)
		return "Patch_Create: no source size!";
	// Width is a little-endian signed word: bytes 0x40 0x01 give 64 + 256 = 320. The column table
	// then ends at 8 + 4 * 320 = 1288, so at least 1289 bytes are needed. A negative width counts
	// as no columns.
	const int16_t width = size >= 2 ? static_cast<int16_t>(bytes[0] | bytes[1] << 8) : 0;
	const std::size_t table = 8 + 4 * static_cast<std::size_t>(width > 0 ? width : 0);
	if (size <= table)
		return "Patch_Create: no column data!";
	// Reading bytes 2 and 3 needs no check of its own, as size is already known to be above 8
	// here.
	const int16_t height = static_cast<int16_t>(bytes[2] | bytes[3] << 8);
	if (width > kMaxPatchSide || height > kMaxPatchSide)
		return "Patch size cannot be greater than 2048x2048!";
	return nullptr;
}

// MakePatch for a picture that must not end the program: null after printing
// what is wrong with it.
patch_t *MakePatchOrNull(const void *lumpdata, std::size_t size, int32_t tag, void *cache, const char *name)
{
	PostPicture picture;
	const char *error = nullptr;
	if (ToPostPicture(lumpdata, size, picture, &error))
		error = PostPictureProblem(picture.bytes, picture.size);
	// Every check comes before the allocation, so a refused picture leaves no zone block behind
	// and the caller's cache slot stays as it was.
	if (error)
	{
		CONS_Alert(ALERT_ERROR, "%s: %s\n", name, error);
		return nullptr;
	}
	auto *patch = static_cast<patch_t *>(Z_Calloc(sizeof(patch_t), tag, cache));
	return Patch_Create(picture.bytes, picture.size, patch);
}

bool WantsHardwarePatch()
{
	return rendermode != render_soft && rendermode != render_none;
}

} // namespace

// The strict counterpart of MakePatchOrNull: a failed conversion or an oversized patch ends the
// program. W_CacheSoftwarePatchNumPwad uses it for files loaded at start-up.
patch_t *MakePatch(const void *lumpdata, std::size_t size, int32_t tag, void *cache)
{
	PostPicture picture;
	const char *error = nullptr;
	if (!ToPostPicture(lumpdata, size, picture, &error))
		I_Error("%s", error);
	auto *patch = static_cast<patch_t *>(Z_Calloc(sizeof(patch_t), tag, cache));
	Patch_Create(picture.bytes, picture.size, patch);
	if (TooBig(patch))
		I_Error("Patch size cannot be greater than 2048x2048!");
	return patch;
}

// The lookups below hand out missingpat in place of a patch they can't find or build, so this has
// to run before anything relies on that fallback.
void W_LoadMissingPatch()
{
	const lumpnum_t lump = W_CheckNumForName("MISSING");
	if (lump == LUMPERROR)
		I_Error("HU_LoadGraphics: \"MISSING\" patch not present in resource files.");
	missingpat = W_CachePatchNum(lump, ZT_STATIC);
}

patch_t *W_CacheSoftwarePatchNumPwad(uint16_t wad, uint16_t lump, int32_t tag)
{
	resourcefile_t *file = FileAt(wad);
	if (!file || lump >= file->numlumps)
		return nullptr;
	// A reference, not a copy: the allocation further down gets the slot's address and fills it,
	// which is how the next call finds the patch.
	void *&slot = file->patchcache[lump];
	if (slot)
	{
		Z_ChangeTag(slot, tag);
		return static_cast<patch_t *>(slot);
	}
	// A patch that failed once is not read or converted again, so its error is printed once and
	// not on each request.
	if (file->badpatches[lump])
		return missingpat;
	std::vector<uint8_t> bytes(W_LumpLengthPwad(wad, lump));
	W_ReadLumpHeaderPwad(wad, lump, bytes.data(), 0, 0);
	if (file->startup)
		return MakePatch(bytes.data(), bytes.size(), tag, &slot);
	const std::string name = file->filename + "|" + file->lumps[lump].fullname;
	if (!MakePatchOrNull(bytes.data(), bytes.size(), tag, &slot, name.c_str()))
	{
		file->badpatches[lump] = true;
		return missingpat;
	}
	return static_cast<patch_t *>(slot);
}

patch_t *W_CacheSoftwarePatchNum(lumpnum_t lumpnum, int32_t tag)
{
	return W_CacheSoftwarePatchNumPwad(WADFILENUM(lumpnum), LUMPNUM(lumpnum), tag);
}

patch_t *W_CachePatchNumPwad(uint16_t wad, uint16_t lump, int32_t tag)
{
	patch_t *patch = W_CacheSoftwarePatchNumPwad(wad, lump, tag);
	// missingpat is skipped, since it stands in for any number of broken lumps and is not this
	// lump's own picture.
	if (patch && patch != missingpat && WantsHardwarePatch())
		picture_hooks.make_hardware_patch(patch);
	return patch;
}

patch_t *W_CachePatchNum(lumpnum_t lumpnum, int32_t tag)
{
	return W_CachePatchNumPwad(WADFILENUM(lumpnum), LUMPNUM(lumpnum), tag);
}

patch_t *W_CachePatchName(const char *name, int32_t tag)
{
	const lumpnum_t lump = W_CheckNumForName(name);
	return lump == LUMPERROR ? missingpat : W_CachePatchNum(lump, tag);
}

patch_t *W_CachePatchLongName(const char *name, int32_t tag)
{
	const lumpnum_t lump = W_CheckNumForLongName(name);
	return lump == LUMPERROR ? missingpat : W_CachePatchNum(lump, tag);
}

void W_UnlockCachedPatch(patch_t *patch)
{
	if (patch && rendermode == render_opengl)
		resource_hooks.unlock_patch(patch);
}

// Nothing is cached: each call builds a new patch that lives as its tag says. A null lump gives
// null, while a broken one gives the shared missingpat, so a caller must not free the result
// without telling the two apart.
patch_t *vres_GetPatch(vreslump_t *lump, int32_t tag)
{
	if (!lump)
		return nullptr;
	// Maps come from add-ons: a broken picture in one must not end the game.
	patch_t *patch = MakePatchOrNull(lump->data, lump->size, tag, nullptr, lump->name);
	if (!patch)
		return missingpat;
	if (WantsHardwarePatch())
		picture_hooks.make_hardware_patch(patch);
	return patch;
}
