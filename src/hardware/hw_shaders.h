// Shaders of the legacy OpenGL renderer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Reads the file's shader list ("SHADERS") with its custom shader sources.
void HWR_LoadCustomShadersFromFile(uint16_t wadnum, bool pk3);
// Compiles the built-in and the custom shaders again.
void HWR_CompileShaders();
// The files whose shader lists were read: (file, pk3).
extern std::vector<std::pair<uint16_t, bool>> hwr_customshader_calls;
