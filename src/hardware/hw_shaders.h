// Shaders of the legacy OpenGL renderer: the SHADERS lumps through which
// archives replace the built-in programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A program name that lumps may use, and its program number.
struct shaderxlat_t
{
	const char *name;
	int32_t number;
};
extern const shaderxlat_t shaderxlat[8];

// Add-ons send these lumps: a shader list or source longer than this is refused.
constexpr std::size_t kMaxShaderLumpSize = 64 * 1024;

// What a shader list reaches outside itself: the source lump of a name
// ("SH_name", or "Shaders/sh_name" in a PK3), nullopt when missing, and the
// driver that takes a source.
struct ShaderListIO
{
	std::function<std::optional<std::string>(const std::string &lumpname)> read_source;
	std::function<void(int32_t number, const std::string &text, bool fragment)> load;
};

// Reads one shader list's text; messages name the file.
void HWR_ParseShaderList(const char *text, std::size_t length, const char *filename, bool pk3, const ShaderListIO &io);
// Reads the file's shader list ("SHADERS") with its custom shader sources.
void HWR_LoadCustomShadersFromFile(uint16_t wadnum, bool pk3);
// The shader lists of every loaded archive.
void HWR_LoadAllCustomShaders();
// Compiles the built-in and the custom shaders again.
void HWR_CompileShaders();
