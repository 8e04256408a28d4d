#include "hardware/hw_shaders.h"

std::vector<std::pair<uint16_t, bool>> hwr_customshader_calls;

// Stand-in: the real one reads the file's first SHADERS lump and takes the
// shader sources it names (in a PK3 from "Shaders/"). This one records the call.
void HWR_LoadCustomShadersFromFile(uint16_t wadnum, bool pk3)
{
	hwr_customshader_calls.emplace_back(wadnum, pk3);
}

// Stand-in: the real one compiles every shader program through the driver.
void HWR_CompileShaders() {}
