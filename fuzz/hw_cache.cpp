// Fuzz target: pictures an add-on hands the legacy renderer's cache. The
// first byte picks the path: a patch made into its image and a colormapped
// copy, a patch placed into a composite texture at offsets and flips taken
// from the next bytes, a raw flat, or a wipe's fade mask.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "hardware/hw_defs.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "resources/r_patch.h"
#include "resources/r_picformats.h"
#include "resources/r_textures.h"
#include "screen/v_video.h"

namespace
{

RGBA_t palette[256];

void UsePalette()
{
	const yrvo::fixtures::Bytes bytes = yrvo::fixtures::TestPalette();
	for (int i = 0; i < 256; i++)
		palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
	pMasterPalette = pLocalPalette = palette;
	patchformat = textureformat = GLTEX_RGBA;
}

patch_t *CheckedPatch(const uint8_t *data, std::size_t size)
{
	return Picture_CheckIfDoomPatch(data, size) ? Patch_Create(data, size, nullptr) : nullptr;
}

void FuzzPatch(const uint8_t *data, std::size_t size)
{
	patch_t *patch = CheckedPatch(data, size);
	if (!patch)
		return;
	uint8_t table[256];
	for (int i = 0; i < 256; i++)
		table[i] = static_cast<uint8_t>(255 - i);
	HWR_GetPatch(patch);
	HWR_GetMappedPatch(patch, table);
	Patch_Free(patch);
}

// Texture width and height, offsets (two bytes each, signed) and flip bits, then the patch.
void FuzzPlacement(const uint8_t *data, std::size_t size)
{
	if (size < 9)
		return;
	const auto word = [data](int at) { return static_cast<int16_t>(data[at] | data[at + 1] << 8); };
	texture_t texture = {};
	texture.width = static_cast<int16_t>(1 + (data[0] & 0x7F));
	texture.height = static_cast<int16_t>(1 + (data[1] & 0x7F));
	texturepatch_t placement = {};
	placement.originx = word(2);
	placement.originy = word(4);
	placement.flip = data[6] & 3;
	placement.style = data[7] & 1 ? 1 : 0;
	placement.alpha = data[8];
	patch_t *patch = CheckedPatch(data + 9, size - 9);
	if (!patch)
		return;
	glmiplevel_t image = {};
	image.format = GLTEX_RGBA;
	image.flags = GLTEXF_CHROMAKEY;
	image.width = static_cast<uint16_t>(texture.width);
	image.height = static_cast<uint16_t>(texture.height);
	Z_Malloc(static_cast<std::size_t>(image.width) * image.height * 4, ZT_HWR_TEXTURE, &image.data);
	HWR_DrawTexturePatchInCache(image, texture, placement, *patch);
	Z_Free(image.data);
	std::vector<uint16_t> texels(static_cast<std::size_t>(texture.width) * texture.height);
	HWR_PlacePatchIndices(texels.data(), texture, placement, *patch);
	Patch_Free(patch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const bool ready = (UsePalette(), true);
	(void)ready;
	if (size < 1)
		return 0;
	const uint8_t path = data[0] & 3;
	data++;
	size--;
	glmiplevel_t image = {};
	switch (path)
	{
	case 0: FuzzPatch(data, size); break;
	case 1: FuzzPlacement(data, size); break;
	case 2: HWR_MakeRawFlatImage(&image, data, size); break;
	default: HWR_MakeFadeMaskImage(&image, data, size); break;
	}
	if (image.data)
		Z_Free(image.data);
	return 0;
}
