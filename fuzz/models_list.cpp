// Fuzz target: the model list "models.dat" of the scratch home folder, read
// into the sprite and skin tables.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "hardware/hw_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_write_file("models.dat", data, size);
	HWR_InitModels();
	for (std::size_t sprite = 0; sprite < 8; sprite++)
		HWR_AddSpriteModel(sprite);
	HWR_ResetModels();
	return 0;
}
