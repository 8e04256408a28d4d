// Fuzz target: model textures of add-ons. The first byte picks the picture
// format (8-bit PCX or PNG) and a translation; a picture that decodes is then
// coloured through itself as the blend mask.
#include <cstddef>
#include <cstdint>

#include "core/z_zone.h"
#include "hardware/hw_model_texture.h"
#include "kart/k_color.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	const uint8_t selector = data[0];
	glmiplevel_t texture{};
	const bool ok = (selector & 1) ? PNG_Decode(data + 1, size - 1, texture) : PCX_Decode(data + 1, size - 1, texture);
	if (!ok)
		return 0;
	static const int32_t translations[] = {TC_DEFAULT, TC_RAINBOW, TC_BOSS, TC_METALVELKO, TC_ALLWHITE, TC_BLINK,
		TC_DASHMODE, TC_HITLAG};
	glmiplevel_t variant{};
	HWR_CreateBlendedTexture(texture, &texture, variant, translations[(selector >> 1) & 7],
		static_cast<uint16_t>(selector >> 4));
	Z_Free(variant.data);
	Z_Free(texture.data);
	return 0;
}
