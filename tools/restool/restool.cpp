// restool: looks inside resource archives the way the game reads them.
//
//   restool list FILE...   every lump: index, short name, size, stored size,
//                          compression and full name
//
// Exit status: 0 when every file could be read, 1 otherwise, 2 for bad usage.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "resources/w_wad.h"

namespace
{

const char *KindName(restype_t type)
{
	switch (type)
	{
	case RET_PK3:
		return "PK3";
	case RET_VDL:
		return "VDL";
	case RET_LUA:
		return "Lua";
	default:
		return "WAD";
	}
}

const char *CompressionName(compmethod_t method)
{
	switch (method)
	{
	case CM_NOCOMPRESSION:
		return "stored";
	case CM_DEFLATE:
		return "deflate";
	case CM_LZF:
		return "lzf";
	default:
		return "unsupported";
	}
}

bool List(const char *path)
{
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "rb"), std::fclose);
	if (!file)
	{
		std::fprintf(stderr, "restool: can't open %s: %s\n", path, std::strerror(errno));
		return false;
	}
	const restype_t type = W_ResourceTypeOf(path);
	std::vector<lumpentry_t> lumps;
	if (!W_ReadDirectory(file.get(), path, type, lumps, false))
	{
		std::fprintf(stderr, "restool: %s is not a valid %s file\n", path, KindName(type));
		return false;
	}
	std::printf("%s: %s, %zu lumps\n", path, KindName(type), lumps.size());
	std::printf("%5s  %-8s  %10s  %10s  %-11s  %s\n", "index", "name", "size", "stored", "compression", "full name");
	for (std::size_t i = 0; i < lumps.size(); i++)
	{
		const lumpentry_t &lump = lumps[i];
		std::printf("%5zu  %-8s  %10" PRIu64 "  %10" PRIu64 "  %-11s  %s\n", i, lump.name, lump.size, lump.storedsize,
			CompressionName(lump.compression), lump.fullname.c_str());
	}
	return true;
}

int Usage()
{
	std::fprintf(stderr, "usage: restool list FILE...\n");
	return 2;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3 || std::strcmp(argv[1], "list") != 0)
		return Usage();
	bool ok = true;
	for (int i = 2; i < argc; i++)
		ok = List(argv[i]) && ok;
	return ok ? 0 : 1;
}
