// Fuzz target: an add-on's "SHADERS" lump, read as a shader list whose
// source lumps exist for a few names (a short text, an empty one, one over the
// size limit) and are missing for every other.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "hardware/hw_shaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	ShaderListIO io;
	io.read_source = [](const std::string &lumpname) -> std::optional<std::string> {
		if (lumpname == "SH_a" || lumpname == "Shaders/sh_a")
			return std::string("void main() {}");
		if (lumpname == "SH_e")
			return std::string();
		if (lumpname == "SH_big")
			return std::string(kMaxShaderLumpSize + 1, 'x');
		return std::nullopt;
	};
	std::size_t loaded = 0;
	io.load = [&loaded](int32_t number, const std::string &text, bool) {
		if (number < 1 || number > 9 || text.size() > kMaxShaderLumpSize)
			__builtin_trap();
		loaded++;
	};
	const bool pk3 = size > 0 && (data[0] & 1);
	HWR_ParseShaderList(reinterpret_cast<const char *>(data), size, "fuzz.wad", pk3, io);
	return 0;
}
