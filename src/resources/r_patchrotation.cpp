#include "resources/r_patchrotation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/z_zone.h"
#include "math/m_fixed.h"
#include "render/r_things.h"
#include "resources/r_picformats.h"
#include "resources/r_spriteinfo.h"
#include "resources/w_wad.h"

int32_t R_GetRollAngle(binangle_t angle)
{
	const int32_t degrees = AngleFixed(angle) >> FRACBITS;
	return ((degrees + ROTANGDIFF / 2) / ROTANGDIFF) % ROTANGLES;
}

rotsprite_t *RotatedPatch_Create(int32_t numangles)
{
	auto *cache = static_cast<rotsprite_t *>(Z_Calloc(sizeof(rotsprite_t), ZT_STATIC, nullptr));
	cache->angles = numangles;
	cache->patches = static_cast<patch_t **>(Z_Calloc(sizeof(patch_t *) * 2 * numangles, ZT_STATIC, nullptr));
	return cache;
}

void RotatedPatch_Free(rotsprite_t *cache)
{
	if (!cache)
		return;
	// Each copy names its slot as owner: the copies go before the slots do.
	for (int32_t i = 0; i < 2 * cache->angles; i++)
		Patch_Free(cache->patches[i]);
	Z_Free(cache->patches);
	Z_Free(cache);
}

// The largest side of a sprite picture that rolls.
constexpr int32_t kMaxRolledSide = 1024;
namespace
{

// A fixed-point extent as a whole size: half a unit added, then rounded up.
int32_t WholeExtent(int64_t extent)
{
	int64_t value = std::llabs(extent) + FRACUNIT / 2;
	if (value & (FRACUNIT - 1))
		value = value > 0x7FFE7FFF ? INT32_MAX : (value | (FRACUNIT - 1)) + 1;
	return static_cast<int32_t>(value >> FRACBITS);
}

// The patch as 16-bit pixels (index, then 0xFF for opaque), mirrored with flip.
std::vector<uint16_t> Unpacked(const patch_t *patch, bool flip)
{
	std::size_t size = 0;
	auto *flat = static_cast<uint16_t *>(
		Picture_Convert(PICFMT_PATCH, patch, PICFMT_FLAT16, 0, &size, 0, 0, 0, 0, flip ? PICFLAGS_XFLIP : 0));
	std::vector<uint16_t> pixels(flat, flat + size / 2);
	Z_Free(flat);
	return pixels;
}

} // namespace

void RotatedPatch_DoRotation(rotsprite_t *cache, patch_t *patch, int32_t step, int32_t xpivot, int32_t ypivot,
	bool flip)
{
	if (step < 1 || step >= ROTANGLES)
		return;
	const int32_t width = patch->width, height = patch->height;
	int32_t left = patch->leftoffset;
	const int32_t top = patch->topoffset;
	int32_t slot = step;
	if (flip)
	{
		slot += cache->angles;
		xpivot = width - xpivot;
		left = width - left;
	}
	if (cache->patches[slot])
		return;

	const fixed16_t ca = rollcosang[step], sa = rollsinang[step];
	const fixed16_t w = width * FRACUNIT, h = height * FRACUNIT;
	auto mul = [](fixed16_t a, fixed16_t b) { return static_cast<int64_t>(FixedMul(a, b)); };
	int32_t newwidth = std::max({width, WholeExtent(mul(w, ca) - mul(h, sa)), WholeExtent(mul(-w, ca) - mul(h, sa))});
	int32_t newheight = std::max({height, WholeExtent(mul(w, sa) + mul(h, ca)), WholeExtent(mul(-w, sa) + mul(h, ca))});
	// Room all round an off-centre pivot.
	if (xpivot != width / 2 || ypivot != height / 2)
	{
		newwidth *= 2;
		newheight *= 2;
	}
	if (static_cast<int64_t>(newwidth) * newheight == 0)
	{
		newwidth = width;
		newheight = height;
	}

	const std::vector<uint16_t> source = Unpacked(patch, flip);
	const std::size_t pixels = static_cast<std::size_t>(std::max(newwidth, 0)) * std::max(newheight, 0);
	auto *canvas = static_cast<uint16_t *>(Z_Calloc(pixels * 2, ZT_STATIC, nullptr));
	const fixed16_t px = xpivot * FRACUNIT, py = ypivot * FRACUNIT;
	for (int32_t y = 0; y < newheight; y++)
	{
		const fixed16_t dy = (y - newheight / 2) * FRACUNIT;
		const fixed16_t ysin = FixedMul(dy, sa), ycos = FixedMul(dy, ca);
		uint16_t *row = canvas + static_cast<std::size_t>(y) * newwidth;
		for (int32_t x = 0; x < newwidth; x++)
		{
			const fixed16_t dx = (x - newwidth / 2) * FRACUNIT;
			const fixed16_t sx = FixedMul(dx, ca) + ysin + px;
			const fixed16_t sy = ycos - FixedMul(dx, sa) + py;
			if (sx < 0 || sy < 0 || (sx >> FRACBITS) >= width || (sy >> FRACBITS) >= height)
				continue;
			const uint16_t pixel = source[static_cast<std::size_t>(sy >> FRACBITS) * width + (sx >> FRACBITS)];
			if (pixel >> 8)
				row[x] = static_cast<uint16_t>((pixel & 0xFF) | 0xFF00);
		}
	}

	auto *rotated = static_cast<patch_t *>(
		Picture_Convert(PICFMT_FLAT16, canvas, PICFMT_PATCH, pixels * 2, nullptr, newwidth, newheight, 0, 0, 0));
	Z_Free(canvas);
	Z_ChangeTag(rotated, ZT_PATCH_ROTATED);
	Z_SetUser(rotated, reinterpret_cast<void **>(&cache->patches[slot]));
	rotated->leftoffset = static_cast<int16_t>(left - xpivot + newwidth / 2);
	rotated->topoffset = static_cast<int16_t>(top - ypivot + newheight / 2);
}

void Patch_Rotate(patch_t *patch, int32_t step, int32_t xpivot, int32_t ypivot, bool flip)
{
	if (!patch->rotated)
		patch->rotated = RotatedPatch_Create(ROTANGLES);
	RotatedPatch_DoRotation(patch->rotated, patch, step, xpivot, ypivot, flip);
}

patch_t *Patch_GetRotated(patch_t *patch, int32_t step, bool flip)
{
	if (step < 1 || step >= ROTANGLES || !patch->rotated)
		return nullptr;
	return patch->rotated->patches[step + (flip ? patch->rotated->angles : 0)];
}

patch_t *Patch_GetRotatedSprite(spriteframeinfo_t *frame, int32_t framenum, int32_t viewangle, bool flip,
	bool adjustfeet, const spriteinfo_t *info, int32_t step)
{
	if (step < 1 || step >= ROTANGLES)
		return nullptr;
	rotsprite_t *&cache = frame->rolledpatches[adjustfeet ? 1 : 0][viewangle];
	if (!cache)
		cache = RotatedPatch_Create(ROTANGLES);
	const int32_t slot = step + (flip ? cache->angles : 0);
	if (cache->patches[slot])
		return cache->patches[slot];
	const lumpnum_t lump = frame->patchlump[viewangle];
	if (lump == LUMPERROR)
		return nullptr;
	patch_t *patch = W_CachePatchNum(lump, ZT_SPRITE);
	// A picture this large (or of no size) is drawn unrolled: each roll of it
	// would take a canvas of tens of megabytes, and an add-on could ask for thousands.
	if (!patch || patch->width < 1 || patch->height < 1 || patch->width > kMaxRolledSide ||
		patch->height > kMaxRolledSide)
		return nullptr;
	int32_t x = patch->leftoffset, y = patch->height / 2;
	if (info && info->Has(framenum))
	{
		x = info->pivot[framenum].x;
		y = info->pivot[framenum].y;
	}
	else if (info && info->Has(SPRINFO_DEFAULT_PIVOT))
	{
		x = info->pivot[SPRINFO_DEFAULT_PIVOT].x;
		y = info->pivot[SPRINFO_DEFAULT_PIVOT].y;
	}
	RotatedPatch_DoRotation(cache, patch, step, x, y, flip);
	patch_t *rotated = cache->patches[slot];
	if (rotated && adjustfeet)
		rotated->topoffset += 4;
	return rotated;
}

void Patch_FreeRotatedSprites(spriteframeinfo_t *frame)
{
	for (auto &caches : frame->rolledpatches)
		for (rotsprite_t *&cache : caches)
		{
			RotatedPatch_Free(cache);
			cache = nullptr;
		}
}
