// Fuzz target: model files of add-ons. The first byte picks the reader: MD2,
// MD3 with compact frames or MD3 with float frames; a model that loads also
// gets its animation-set table walked for every set and its coordinates refitted.
#include <cstddef>
#include <cstdint>

#include "hardware/hw_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	static const char *const names[] = {"fuzz.md2", "fuzz.md3", "fuzz.md3s", "fuzz.md2s"};
	const char *name = names[data[0] & 3];
	md2_t entry;
	entry.model = LoadModelFromMemory(name, data + 1, size - 1);
	if (!entry.model)
		return 0;
	for (int spr2 = 0; spr2 < 256; spr2++)
		(void)HWR_GetModelSprite2(&entry, static_cast<uint8_t>(spr2));
	adjustTextureCoords(*entry.model, glpicture_t{nullptr, 0.5f, 0.25f});
	return 0;
}
