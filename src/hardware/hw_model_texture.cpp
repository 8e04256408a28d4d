// Model textures and their skin-coloured variants.
#include "hardware/hw_model_texture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "hardware/hw_drv.h"
#include "kart/k_color.h"
#include "render/r_data.h"
#include "resources/r_picformats.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"

namespace
{

constexpr std::size_t kPcxHeader = 128;
constexpr std::size_t kPcxPalette = 768;
constexpr std::size_t kMaxTextureFile = 32u << 20;

// PCX_Decode can derive a side of 0 or less from crossed corner values, so those are refused too.
// The upper bound keeps a side within the uint16_t casts of SetPixels and one RGBA picture within
// 2048 x 2048 x 4 bytes, 16 MiB.
bool SideFits(int32_t side)
{
	return side > 0 && side <= MODEL_MAXTEXTURESIDE;
}

// Takes over the pixel block and frees the record's former one, so pixels must come from the zone
// allocator. Both decoders call this last, after their checks, which is how a refused picture
// leaves the record untouched.
void SetPixels(glmiplevel_t &texture, uint8_t *pixels, int32_t width, int32_t height)
{
	if (texture.data)
		Z_Free(texture.data);
	texture.data = pixels;
	texture.format = GLTEX_RGBA;
	texture.width = static_cast<uint16_t>(width);
	texture.height = static_cast<uint16_t>(height);
}

// The file "<folder>/models/<name>" with its extension forced, read whole.
bool ReadModelFile(const char *name, const char *extension, std::vector<uint8_t> &bytes)
{
	char file[64];
	std::snprintf(file, sizeof file, "%s", name);
	FIL_ForceExtension(file, extension);
	if (!M_IsPlainFileName(file))
		return false;
	// The home folder comes first. The first file that opens decides: if it is too large or cannot
	// be read, the second folder is not tried.
	for (const char *folder : {yrvohome, yrvopath})
	{
		char path[512];
		std::snprintf(path, sizeof path, "%s/models/%s", folder, file);
		std::ifstream in(path, std::ios::binary | std::ios::ate);
		if (!in)
			continue;
		const std::streamoff size = in.tellg();
		if (size < 0 || static_cast<std::size_t>(size) > kMaxTextureFile)
			return false;
		bytes.resize(static_cast<std::size_t>(size));
		in.seekg(0);
		return static_cast<bool>(in.read(reinterpret_cast<char *>(bytes.data()), size));
	}
	return false;
}

RGBA_t PaletteColour(uint8_t index)
{
	if (pMasterPalette)
		return pMasterPalette[index];
	return {index, index, index, 255};
}

// Rec. 709 luma weights, cut to a whole number: pure green 255 gives 182, red 54 and blue 18.
int32_t Lum(uint8_t r, uint8_t g, uint8_t b)
{
	return static_cast<int32_t>((0.2126 * r + 0.7152 * g) + 0.0722 * b);
}

uint8_t Cap(int32_t value)
{
	return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// A colour's ramp merged into steps of falling brightness, and the extra step past the last.
struct Ramp
{
	struct Step
	{
		uint8_t index;
		int32_t brightness;
		int32_t repeats;
	};
	std::array<Step, 18> steps{};
	int32_t count = 0; // without the extra step; 0: no valid colour

	explicit Ramp(uint16_t colour)
	{
		if (colour < 1 || colour >= std::min<int32_t>(numskincolors, MAXSKINCOLORS))
			return;
		const uint8_t *ramp = skincolors[colour].ramp;
		steps[0] = {ramp[0], 255, 1};
		int32_t w = 0;
		for (int i = 1; i < 16; i++)
		{
			if (ramp[i] == steps[w].index)
			{
				steps[w].repeats++;
				continue;
			}
			const Step &previous = steps[w];
			w++;
			// A step's brightness falls by its predecessor's share of the 16 ramp entries, in
			// whole-number division: after a colour used once the drop is 255 / 16 = 15 (255, 240,
			// 225), after one used twice 255 / 8 = 31. The predecessor's repeats is at most 15
			// here, because a new colour has just ended its run, so the inner quotient is never 0.
			steps[w] = {ramp[i], std::max(0, previous.brightness - 255 / (16 / previous.repeats)), 1};
		}
		count = w + 1;
		// The copy lets readers take step i + 1 for the last step as well. With several steps, the
		// last one and its copy get brightness 0, so SkinPixel's search ends before the last step.
		// With one step both stay at 255, their difference is 0 and Between returns the colour
		// unmixed.
		steps[count] = steps[w];
		if (count > 1)
			steps[count - 1].brightness = steps[count].brightness = 0;
	}
	RGBA_t Colour(int32_t i) const { return PaletteColour(steps[i].index); }
};

// Step i's colour moved toward step i + 1's by numerator / denominator.
RGBA_t Between(const Ramp &ramp, int32_t i, int32_t numerator, int32_t denominator)
{
	RGBA_t a = ramp.Colour(i);
	if (numerator == 0 || denominator == 0)
		return a;
	const RGBA_t b = ramp.Colour(i + 1);
	auto mix = [&](uint8_t x, uint8_t y) { return Cap(x + (y - x) * numerator / denominator); };
	return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), 255};
}

// The colouring of skins and the ordinary translations.
void SkinPixel(const Ramp &ramp, const uint8_t *t, const uint8_t *b, uint8_t *out)
{
	std::memcpy(out, t, 4);
	if (b[3] == 0)
		return;
	// The blend pixel's brightness picks the place in the ramp, its alpha the strength. With 16
	// different colours and L = 232, i becomes 1 (240 > 232 >= 225), D is 15 and e is 8, so the
	// colour lies 8/15 of the way from step 1 to step 2. The output keeps the texture's alpha.
	const int32_t L = Lum(b[0], b[1], b[2]);
	const int32_t n = ramp.count;
	int32_t i = 0;
	if (n >= 2 && L < ramp.steps[1].brightness)
	{
		i = 1;
		while (i < n - 1 && ramp.steps[i + 1].brightness > L)
			i++;
	}
	const int32_t D = ramp.steps[i].brightness - ramp.steps[i + 1].brightness;
	const int32_t e = ramp.steps[i].brightness - L;
	const RGBA_t c = Between(ramp, i, e, D);
	const uint8_t colour[3] = {c.red, c.green, c.blue};
	for (int k = 0; k < 3; k++)
		out[k] = Cap(t[k] * (255 - b[3]) / 255 + colour[k] * b[3] / 255);
}

struct RainbowSteps
{
	std::array<int32_t, 18> lum{};
	std::array<uint8_t, 256> lookup{};

	explicit RainbowSteps(const Ramp &ramp)
	{
		for (int32_t i = 0; i < ramp.count; i++)
		{
			const RGBA_t c = ramp.Colour(i);
			lum[i] = Lum(c.red, c.green, c.blue);
		}
		if (ramp.count > 0)
			lum[ramp.count] = lum[ramp.count - 1];
		// For each brightness v this finds the dimmest step that is still at least as bright, the
		// first one among equals. When no step is bright enough, step 0 is taken.
		for (int32_t v = 0; v < 256; v++)
		{
			int32_t best = -1;
			for (int32_t i = 0; i < ramp.count; i++)
				if (lum[i] >= v && (best < 0 || lum[i] < lum[best]))
					best = i;
			lookup[v] = static_cast<uint8_t>(std::max(best, 0));
		}
	}
};

// Unlike SkinPixel, this places the pixel by the real luma of the ramp's colours. v is the
// texture's and the blend picture's luma mixed by blend alpha; near-black and near-white results
// leave the pixel as it was.
void RainbowPixel(const Ramp &ramp, const RainbowSteps &rainbow, const uint8_t *t, const uint8_t *b, uint8_t *out)
{
	std::memcpy(out, t, 4);
	if (t[3] == 0 && b[3] == 0)
		return;
	const int32_t v = Lum(t[0], t[1], t[2]) * (255 - b[3]) / 255 + Lum(b[0], b[1], b[2]) * b[3] / 255;
	if (v <= 1 || v >= 254)
		return;
	const int32_t i = rainbow.lookup[v];
	const int32_t li = rainbow.lum[i], ln = rainbow.lum[i + 1];
	const int32_t difference = li - ln;
	const int32_t d = v < li ? v - ln : difference - 1;
	// k counts sixteenths toward the next, darker step. With li = 200, ln = 100 and v = 150, d is
	// 50 and k is 15 - 8 = 7; at v = 200, d is 99 and k is 0. Where the next step is not darker, k
	// is 0 too.
	const int32_t k = d > 0 && difference > 0 ? 15 - (d * 16) / difference : 0;
	const RGBA_t c = Between(ramp, i, k, 16);
	// Scaling by v / lum brings the colour back to brightness v: at luma 75 and v = 150 the
	// channels double, capped at 255. The minimum of 1 avoids dividing by zero for black.
	const int32_t lum = std::max(1, Lum(c.red, c.green, c.blue));
	out[0] = Cap(c.red * v / lum);
	out[1] = Cap(c.green * v / lum);
	out[2] = Cap(c.blue * v / lum);
}

void DashPixel(const uint8_t *t, const uint8_t *b, uint8_t *out)
{
	std::memcpy(out, t, 4);
	if (t[3] == 0 && b[3] == 0)
		return;
	// Where green is under half of red, red and blue change places before the mix. The target
	// takes its green from the blend picture's mean, so a blend grey of 128 gives (255, 128, 0) at
	// full alpha.
	if (t[3] != 0 && out[1] < out[0] / 2)
		std::swap(out[0], out[2]);
	const int32_t target[3] = {255, (b[0] + b[1] + b[2]) / 3, 0};
	for (int k = 0; k < 3; k++)
		out[k] = Cap((out[k] * (255 - b[3]) + target[k] * b[3]) / 255);
}

// Turns pure blues of 32 to 254 into tints, in place on the finished pixel: (0, 0, 200) becomes
// (55, 55, 255).
void MetalPixel(uint8_t *p)
{
	if (p[3] && p[0] == 0 && p[1] == 0 && p[2] >= 32 && p[2] <= 254)
	{
		const uint8_t v = static_cast<uint8_t>(255 - p[2]);
		p[0] = p[1] = v;
		p[2] = 255;
	}
}

bool IsLoaded(const glmiplevel_t &texture)
{
	return texture.data || texture.downloaded;
}

} // namespace

bool PCX_Decode(const uint8_t *data, std::size_t size, glmiplevel_t &texture)
{
	if (!data || size < kPcxHeader + kPcxPalette || data[3] != 8)
		return false;
	auto u16 = [&](std::size_t at) { return static_cast<int32_t>(data[at] | data[at + 1] << 8); };
	const int32_t width = u16(8) - u16(4) + 1, height = u16(10) - u16(6) + 1;
	if (!SideFits(width) || !SideFits(height))
		return false;
	const uint8_t *palette = data + size - kPcxPalette;
	const std::size_t pixels = static_cast<std::size_t>(width) * height;
	// Zeroed, so pixels that a short file never reaches stay transparent black; the picture is
	// accepted all the same.
	auto *out = static_cast<uint8_t *>(Z_Calloc(pixels * 4, ZT_STATIC, nullptr));
	std::size_t at = kPcxHeader, done = 0;
	auto put = [&](uint8_t index) {
		uint8_t *p = out + done++ * 4;
		std::memcpy(p, palette + index * 3, 3);
		p[3] = 255;
	};
	while (done < pixels && at < size)
	{
		// A byte below 192 is one pixel; a higher one gives a run length for the next byte, so 197
		// then 7 writes index 7 five times. Runs stop at the pixel total, so an overlong one
		// cannot write past out.
		const uint8_t c = data[at++];
		if (c < 192)
		{
			put(c);
			continue;
		}
		if (at >= size)
			break;
		const uint8_t value = data[at++];
		for (int32_t n = c - 192; n > 0 && done < pixels; n--)
			put(value);
	}
	SetPixels(texture, out, width, height);
	return true;
}

bool PNG_Decode(const uint8_t *data, std::size_t size, glmiplevel_t &texture)
{
	if (!data || !Picture_IsLumpPNG(data, size))
		return false;
	int32_t width = 0, height = 0;
	const char *error = nullptr;
	void *pixels = Picture_PNGConvertOrNull(data, PICFMT_FLAT32, &width, &height, nullptr, nullptr, size, nullptr, 0,
		&error);
	if (!pixels)
		return false;
	if (!SideFits(width) || !SideFits(height))
	{
		Z_Free(pixels);
		return false;
	}
	SetPixels(texture, static_cast<uint8_t *>(pixels), width, height);
	return true;
}

uint32_t PNG_Load(const char *name, int32_t *width, int32_t *height, glmiplevel_t &texture)
{
	std::vector<uint8_t> bytes;
	if (!ReadModelFile(name, ".png", bytes) || !PNG_Decode(bytes.data(), bytes.size(), texture))
		return 0;
	*width = texture.width;
	*height = texture.height;
	return GLTEX_RGBA;
}

uint32_t PCX_Load(const char *name, int32_t *width, int32_t *height, glmiplevel_t &texture)
{
	std::vector<uint8_t> bytes;
	if (!ReadModelFile(name, ".pcx", bytes) || !PCX_Decode(bytes.data(), bytes.size(), texture))
		return 0;
	*width = texture.width;
	*height = texture.height;
	return GLTEX_RGBA;
}

void HWR_LoadModelTexture(md2_t &entry)
{
	// An uploaded texture returns without being bound again, and notexturefile keeps a missing
	// file from being searched for on every call.
	if (entry.notexturefile || (entry.texture && entry.texture->mipmap.format && entry.texture->mipmap.downloaded))
		return;
	if (!entry.texture)
		entry.texture = std::make_unique<modeltexture_t>();
	glmiplevel_t &texture = entry.texture->mipmap;
	if (texture.downloaded || texture.data)
	{
		HWD(SetTexture)(&texture);
		return;
	}
	int32_t width = 0, height = 0;
	if (!PNG_Load(entry.filename, &width, &height, texture) && !PCX_Load(entry.filename, &width, &height, texture))
	{
		entry.notexturefile = true;
		return;
	}
	texture.downloaded = 0;
	texture.flags = 0;
	auto *pixels = static_cast<uint8_t *>(texture.data);
	// A record that already holds pixels has returned above, so V_CubeApply does not run twice
	// over the same pixels.
	for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; i++)
		V_CubeApply(pixels + i * 4);
	HWD(SetTexture)(&texture);
}

void md2_loadBlendTexture(md2_t &entry)
{
	char name[64];
	std::snprintf(name, sizeof name, "%s", entry.filename);
	if (char *dot = std::strrchr(name, '.'))
		*dot = '\0';
	std::snprintf(name + std::strlen(name), sizeof name - std::strlen(name), "%s", "_blend.png");
	if (!entry.blendtexture)
		entry.blendtexture = std::make_unique<modeltexture_t>();
	glmiplevel_t &blend = entry.blendtexture->mipmap;
	if (!blend.downloaded && !blend.data)
	{
		int32_t width = 0, height = 0;
		if (!PNG_Load(name, &width, &height, blend) && !PCX_Load(name, &width, &height, blend))
		{
			entry.noblendfile = true;
			return;
		}
		blend.downloaded = 0;
		blend.flags = 0;
	}
	HWD(SetTexture)(&blend);
}

void HWR_CreateBlendedTexture(const glmiplevel_t &texture, const glmiplevel_t *blend, glmiplevel_t &variant,
	int32_t translation, uint16_t colour)
{
	if (!variant.width || !variant.height)
	{
		variant.width = texture.width;
		variant.height = texture.height;
		variant.format = GLTEX_RGBA;
		variant.flags = 0;
	}
	const std::size_t pixels = static_cast<std::size_t>(variant.width) * variant.height;
	if (variant.data)
		Z_Free(variant.data);
	// Owned through the record, so that a purge of the coloured copy clears it.
	auto *out = static_cast<uint8_t *>(Z_Calloc(std::max<std::size_t>(pixels, 1) * 4, ZT_STATIC, &variant.data));
	if (!texture.data || texture.width != variant.width || texture.height != variant.height)
		return;
	if (translation == TC_METALVELKO)
		colour = 83;
	const Ramp ramp(colour);
	const auto *t = static_cast<const uint8_t *>(texture.data);
	const bool blendpixels = blend && blend->data && blend->width == texture.width && blend->height == texture.height;
	const auto *b = blendpixels ? static_cast<const uint8_t *>(blend->data) : nullptr;
	static const uint8_t kNoBlend[4] = {};
	if (translation == TC_BLINK)
	{
		const RGBA_t c = PaletteColour(ramp.count ? skincolors[colour].ramp[3] : 0);
		for (std::size_t i = 0; i < pixels; i++)
		{
			uint8_t *p = out + i * 4;
			p[0] = c.red, p[1] = c.green, p[2] = c.blue, p[3] = t[i * 4 + 3];
		}
		return;
	}
	const RainbowSteps rainbow = translation == TC_RAINBOW ? RainbowSteps(ramp) : RainbowSteps(Ramp(0));
	for (std::size_t i = 0; i < pixels; i++)
	{
		const uint8_t *tp = t + i * 4;
		const uint8_t *bp = b ? b + i * 4 : kNoBlend;
		uint8_t *p = out + i * 4;
		std::memcpy(p, tp, 4);
		switch (translation)
		{
		case TC_BOSS:
			if (tp[0] == tp[1] && tp[1] == tp[2] && tp[0] <= 126)
				p[0] = p[1] = p[2] = static_cast<uint8_t>(255 - tp[0]);
			break;
		case TC_ALLWHITE: p[0] = p[1] = p[2] = 255; break;
		case TC_DASHMODE:
			if (b)
				DashPixel(tp, bp, p);
			break;
		case TC_HITLAG:
		{
			uint32_t packed;
			std::memcpy(&packed, tp, 4);
			p[0] = p[1] = p[2] = K_HitlagColorValue(packed);
			break;
		}
		default:
			// Without a valid colour or a blend picture of the same size, the pixel stays a plain
			// copy of the texture's.
			if (!ramp.count || !b)
				break;
			if (translation == TC_RAINBOW)
				RainbowPixel(ramp, rainbow, tp, bp, p);
			else
				SkinPixel(ramp, tp, bp, p);
		}
		if (translation == TC_METALVELKO)
			MetalPixel(p);
	}
}

void HWR_GetBlendedTexture(modeltexture_t *texture, modeltexture_t *blend, int32_t translation, const uint8_t *colormap,
	uint16_t colour)
{
	if (!texture)
		return;
	glmiplevel_t &base = texture->mipmap;
	const bool blendloaded = blend && IsLoaded(blend->mipmap);
	if (!blend || !colormap || colormap == colormaps ||
		(blendloaded && (blend->mipmap.width != base.width || blend->mipmap.height != base.height)))
	{
		HWD(SetTexture)(&base);
		return;
	}
	// link addresses the pointer rather than the record, so when the search fails it marks the
	// null end where the new variant is attached.
	glmiplevel_t **link = &base.next_variant;
	for (; *link; link = &(*link)->next_variant)
	{
		glmiplevel_t &variant = **link;
		// The colormap's address is the key; translation and colour are not compared, so each
		// combination needs its own or a rewritten colormap. A record whose pixels were purged is
		// passed over.
		if (!variant.remap || variant.remap->source != colormap || !variant.downloaded || !variant.data)
			continue;
		// Same address but other contents: the table was rewritten, so the pixels are made again
		// and sent through UpdateTexture, as the driver already holds this texture.
		if (std::memcmp(variant.remap->table, colormap, 256) != 0)
		{
			std::memcpy(variant.remap->table, colormap, 256);
			HWR_CreateBlendedTexture(base, &blend->mipmap, variant, translation, colour);
			HWD(UpdateTexture)(&variant);
		}
		else
			HWD(SetTexture)(&variant);
		// HWR_CreateBlendedTexture allocates the pixels as ZT_STATIC, so the tag is loosened only
		// after the driver has had them.
		Z_ChangeTag(variant.data, ZT_HWR_MODELTEXTURE_UNLOCKED);
		return;
	}
	auto *variant = new (std::nothrow) glmiplevel_t{};
	auto *remap = new (std::nothrow) glremap_t{};
	if (!variant || !remap)
		I_Error("%s: Out of memory", "HWR_GetBlendedTexture");
	remap->source = colormap;
	std::memcpy(remap->table, colormap, 256);
	variant->remap = remap;
	*link = variant;
	HWR_CreateBlendedTexture(base, &blend->mipmap, *variant, translation, colour);
	HWD(SetTexture)(variant);
	// The upload stays; the pixels may go under memory pressure (the copy is then made anew).
	Z_ChangeTag(variant->data, ZT_HWR_MODELTEXTURE_UNLOCKED);
}
