#include "hardware/hw_shaders.h"

#include "core/calltrace.h"

// Stand-in (legacy renderer): notes the call; the real one reads the file's first SHADERS lump and takes the shader
// sources it names (in a PK3 from "Shaders/").
void HWR_LoadCustomShadersFromFile(uint16_t wadnum, bool pk3)
{
	CallTrace_Note("HWR_LoadCustomShadersFromFile", "%u%s", wadnum, pk3 ? " pk3" : "");
}

// Stand-in (legacy renderer): does nothing; the real one compiles every shader program through the driver.
void HWR_CompileShaders() {}
