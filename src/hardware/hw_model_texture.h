// Model textures: PNG and 8-bit PCX pictures from the "models" folders, the
// "_blend" pictures and the skin-coloured variants made from the two.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hardware/hw_model.h"

// Sides above this are refused, like pictures of no size.
constexpr int32_t MODEL_MAXTEXTURESIDE = 2048;

// Decoders from bytes into the record's RGBA pixels (its format, width and
// height set); false, with the record untouched, for a bad picture.
bool PCX_Decode(const uint8_t *data, std::size_t size, glmiplevel_t &texture);
bool PNG_Decode(const uint8_t *data, std::size_t size, glmiplevel_t &texture);

// "models/<name>" with the extension forced to ".png" or ".pcx", from the home
// folder, else the program folder; GLTEX_RGBA on success, else 0.
uint32_t PNG_Load(const char *name, int32_t *width, int32_t *height, glmiplevel_t &texture);
uint32_t PCX_Load(const char *name, int32_t *width, int32_t *height, glmiplevel_t &texture);

// The entry's own texture: loaded (and bound) on first need; a missing file sets notexturefile.
void HWR_LoadModelTexture(md2_t &entry);
// The entry's "_blend.png" (or ".pcx") texture, loaded and bound; noblendfile when missing.
void md2_loadBlendTexture(md2_t &entry);

// Binds the texture as coloured for the translation and colour through the
// blend picture, cached per colormap in the texture's chain of variants.
void HWR_GetBlendedTexture(modeltexture_t *texture, modeltexture_t *blend, int32_t translation, const uint8_t *colormap,
	uint16_t colour);
// Fills the variant's pixels: the texture coloured through the blend picture.
void HWR_CreateBlendedTexture(const glmiplevel_t &texture, const glmiplevel_t *blend, glmiplevel_t &variant,
	int32_t translation, uint16_t colour);
