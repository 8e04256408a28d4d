// Shaders of the legacy OpenGL renderer.
#pragma once

#include <cstdint>

// Reads the file's shader list ("SHADERS") with its custom shader sources.
void HWR_LoadCustomShadersFromFile(uint16_t wadnum, bool pk3);
// Compiles the built-in and the custom shaders again.
void HWR_CompileShaders();
