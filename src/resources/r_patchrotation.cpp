#include "resources/r_patchrotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/z_zone.h"
#include "math/m_fixed.h"
#include "resources/r_sprites.h"
#include "resources/r_picformats.h"
#include "resources/r_spriteinfo.h"
#include "resources/w_wad.h"

namespace
{
// Single precision, as the tables have always been made.
std::array<fixed16_t, ROTANGLES> RollTable(float (*function)(float))
{
	std::array<fixed16_t, ROTANGLES> table{};
	for (int32_t step = 1; step < ROTANGLES; step++)
	{
		const binangle_t angle = FixedAngle((step * ROTANGDIFF) << FRACBITS);
		const float radians = static_cast<float>(-(static_cast<double>(angle) * M_PI / 2147483648.0));
		table[step] = static_cast<fixed16_t>(function(radians) * 65536.0f);
	}
	return table;
}
} // namespace

const std::array<fixed16_t, ROTANGLES> rollcosang = RollTable([](float radians) { return std::cos(radians); });
const std::array<fixed16_t, ROTANGLES> rollsinang = RollTable([](float radians) { return std::sin(radians); });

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

// Where a roll's canvas can take pixels of the source: for each canvas row,
// the columns whose source point may fall inside the picture. The source
// point moves linearly along a row, so the columns follow from where its two
// coordinates cross the picture's edges; a column more each side covers the
// rounding. A canvas whose source points would leave 32 bits (and wrap, as the
// row's arithmetic does) is searched whole.
struct RollGeometry
{
	fixed16_t ca, sa, px, py;
	int32_t width, height, newwidth, newheight;

	std::pair<int32_t, int32_t> Columns(int32_t y) const
	{
		if (!Linear())
			return {0, newwidth};
		const int64_t ky = y - newheight / 2, kx0 = -(newwidth / 2);
		// The source point at column x is (a + kx * ca, b - kx * sa), kx = x - newwidth / 2.
		const int64_t a = ky * sa + px, b = ky * ca + py;
		double low = kx0, high = kx0 + newwidth;
		Narrow(a, ca, int64_t{width} << FRACBITS, low, high);
		Narrow(b, -int64_t{sa}, int64_t{height} << FRACBITS, low, high);
		if (low > high)
			return {0, 0};
		const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(low)) - kx0 - 1);
		const int64_t end = std::min<int64_t>(newwidth, static_cast<int64_t>(std::ceil(high)) - kx0 + 2);
		return {static_cast<int32_t>(first), static_cast<int32_t>(std::max(first, end))};
	}

private:
	// Whether every source point of the canvas fits 32 bits: the row's sums
	// are linear, so it is enough that the corners' do.
	bool Linear() const
	{
		if (newwidth < 1 || newheight < 1)
			return false;
		for (const int64_t ky : {int64_t{-(newheight / 2)}, int64_t{newheight - 1 - newheight / 2}})
			for (const int64_t kx : {int64_t{-(newwidth / 2)}, int64_t{newwidth - 1 - newwidth / 2}})
				if (!Fits(kx * ca + ky * sa + px) || !Fits(ky * ca - kx * sa + py))
					return false;
		return true;
	}
	static bool Fits(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

	// Narrows [low, high] to the kx where 0 <= start + kx * step < limit.
	static void Narrow(int64_t start, int64_t step, int64_t limit, double &low, double &high)
	{
		if (step == 0)
		{
			if (start < 0 || start >= limit)
				high = low - 1;
			return;
		}
		const double atzero = static_cast<double>(-start) / static_cast<double>(step);
		const double atlimit = static_cast<double>(limit - start) / static_cast<double>(step);
		low = std::max(low, std::min(atzero, atlimit));
		high = std::min(high, std::max(atzero, atlimit));
	}
};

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
	const RollGeometry roll{ca, sa, px, py, width, height, newwidth, newheight};
	picturebox_t drawn{newwidth, newheight, 0, 0};
	for (int32_t y = 0; y < newheight; y++)
	{
		const fixed16_t dy = (y - newheight / 2) * FRACUNIT;
		const fixed16_t ysin = FixedMul(dy, sa), ycos = FixedMul(dy, ca);
		uint16_t *row = canvas + static_cast<std::size_t>(y) * newwidth;
		const auto [first, end] = roll.Columns(y);
		for (int32_t x = first; x < end; x++)
		{
			const fixed16_t dx = (x - newwidth / 2) * FRACUNIT;
			const fixed16_t sx = FixedMul(dx, ca) + ysin + px;
			const fixed16_t sy = ycos - FixedMul(dx, sa) + py;
			if (sx < 0 || sy < 0 || (sx >> FRACBITS) >= width || (sy >> FRACBITS) >= height)
				continue;
			const uint16_t pixel = source[static_cast<std::size_t>(sy >> FRACBITS) * width + (sx >> FRACBITS)];
			if (!(pixel >> 8))
				continue;
			row[x] = static_cast<uint16_t>((pixel & 0xFF) | 0xFF00);
			drawn = {std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
				std::max(drawn.bottom, y + 1)};
		}
	}

	auto *rotated = static_cast<patch_t *>(
		Picture_PatchConvertBoxed(PICFMT_FLAT16, canvas, PICFMT_PATCH, nullptr, newwidth, newheight, drawn));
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
