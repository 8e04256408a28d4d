// restool: looks inside resource archives the way the game reads them.
//
//   restool list FILE...          every lump: index, short name, size, stored
//                                 size, compression and full name
//   restool picture FILE LUMP     a picture lump (by long name, or full path in
//                                 a PK3): its kind, size and offsets as read
//   restool textures FILE...      the texture table the files build, in
//                                 number order: name, kind, size, patches and
//                                 the lump of the first patch
//   restool digests FILE...       adds the files as the game does and prints
//                                 each one's MD5 and name
//   restool sound FILE [LUMP] [-raw OUT]
//                                 a sound lump (every lump without LUMP)
//                                 decoded as the game decodes effects: its
//                                 format, rate, length and frames at 44100 Hz,
//                                 or why the game refuses it; -raw writes the
//                                 frames of the one lump as 32-bit floats
//
// Exit status: 0 when every file could be read (and every sound decoded), 1
// otherwise, 2 for bad usage.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "audio/sound_chunk.hpp"
#include "resources/r_patch.h"
#include "resources/r_picformats.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

namespace
{

const char *KindName(restype_t type)
{
	switch (type)
	{
	case RET_PK3: return "PK3";
	case RET_VDL: return "VDL";
	case RET_LUA: return "Lua";
	default: return "WAD";
	}
}

const char *CompressionName(compmethod_t method)
{
	switch (method)
	{
	case CM_NOCOMPRESSION: return "stored";
	case CM_DEFLATE: return "deflate";
	case CM_LZF: return "lzf";
	default: return "unsupported";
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

// Adds the file quietly (the console's lines go to standard error).
bool AddFile(const char *path)
{
	return W_InitFile(path, false, false) != MAX_LUMPS_PER_FILE;
}

uint16_t FindLump(const char *name)
{
	uint16_t lump = W_CheckNumForFullNamePK3(name, 0, 0);
	if (lump == MAX_LUMPS_PER_FILE || std::strlen(W_CheckLongNameForNumPwad(0, lump)) == 0)
		lump = W_CheckNumForLongNamePwad(name, 0, 0);
	return lump;
}

bool Picture(const char *path, const char *name)
{
	if (!AddFile(path))
		return false;
	const uint16_t lump = FindLump(name);
	if (lump == MAX_LUMPS_PER_FILE)
	{
		std::fprintf(stderr, "restool: %s has no lump %s\n", path, name);
		return false;
	}
	std::vector<uint8_t> bytes(W_LumpLengthPwad(0, lump));
	W_ReadLumpHeaderPwad(0, lump, bytes.data(), 0, 0);
	const char *kind = Picture_IsLumpPNG(bytes.data(), bytes.size()) ? "PNG"
		: Picture_CheckIfDoomPatch(bytes.data(), bytes.size())       ? "column-post patch"
																	 : nullptr;
	if (!kind)
	{
		std::printf("%s: not a picture (%zu bytes)\n", name, bytes.size());
		return true;
	}
	int32_t width = 0, height = 0;
	int16_t left = 0, top = 0;
	if (Picture_IsLumpPNG(bytes.data(), bytes.size()))
		Picture_PNGDimensions(bytes.data(), &width, &height, &top, &left, bytes.size());
	else
	{
		patch_t *patch = Patch_Create(bytes.data(), bytes.size(), nullptr);
		width = patch->width;
		height = patch->height;
		left = patch->leftoffset;
		top = patch->topoffset;
		Patch_Free(patch);
	}
	std::printf("%s: %s, %d x %d, offsets %d, %d\n", name, kind, width, height, left, top);
	return true;
}

const char *TextureKindName(uint8_t kind)
{
	switch (kind)
	{
	case TEXTUREKIND_FLAT: return "flat";
	case TEXTUREKIND_COMPOSITE: return "composite";
	default: return "single";
	}
}

bool Textures(int count, char **paths)
{
	for (int i = 0; i < count; i++)
		if (!AddFile(paths[i]))
		{
			std::fprintf(stderr, "restool: can't add %s\n", paths[i]);
			return false;
		}
	R_LoadTextures();
	std::printf("%5s  %-8s  %-9s  %11s  %7s  %s\n", "num", "name", "kind", "size", "patches", "first patch");
	for (int32_t i = 0; i < numtextures; i++)
	{
		const texture_t *texture = textures[i];
		const texturepatch_t &patch = texture->patches[0];
		std::printf("%5d  %-8.8s  %-9s  %5d x %-3d  %7d  %s|%s\n", i, texture->name, TextureKindName(texture->kind),
			texture->width, texture->height, texture->patchcount, wadfiles[patch.wad]->filename.c_str(),
			wadfiles[patch.wad]->lumps[patch.lump].fullname.c_str());
	}
	return true;
}

bool Digests(int count, char **paths)
{
	for (int i = 0; i < count; i++)
	{
		if (!AddFile(paths[i]))
		{
			std::fprintf(stderr, "restool: can't add %s\n", paths[i]);
			return false;
		}
		char text[33];
		std::printf("%s  %s\n", PrintMD5String(wadfiles[numwadfiles - 1]->md5sum, text), paths[i]);
	}
	return true;
}

const char *ChunkFormatName(yrvo::audio::ChunkFormat format)
{
	switch (format)
	{
	case yrvo::audio::ChunkFormat::kDmx: return "DMX";
	case yrvo::audio::ChunkFormat::kWave: return "WAVE";
	default: return "Ogg Vorbis";
	}
}

// One lump through the effect decoder; the frames go to raw_path when given.
bool Sound(uint16_t lump, const char *raw_path)
{
	const char *name = W_CheckLongNameForNumPwad(0, lump);
	if (name == nullptr || name[0] == '\0')
		name = wadfiles[0]->lumps[lump].name;
	std::vector<uint8_t> bytes(W_LumpLengthPwad(0, lump));
	if (!bytes.empty())
		W_ReadLumpHeaderPwad(0, lump, bytes.data(), 0, 0);
	yrvo::audio::ChunkInfo info{};
	std::string refusal;
	const std::optional<yrvo::audio::SoundChunk> chunk = yrvo::audio::try_load_chunk(std::as_bytes(std::span(bytes)),
		&info, &refusal);
	if (!chunk)
	{
		std::printf("%-8s  refused: %s\n", name, refusal.c_str());
		return false;
	}
	std::printf("%-8s  %-10s  %6zu Hz  %8zu frames  %8zu frames at 44100 Hz\n", name, ChunkFormatName(info.format),
		info.sample_rate, info.source_frames, chunk->samples.size());
	if (!raw_path)
		return true;
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> raw(std::fopen(raw_path, "wb"), std::fclose);
	const std::size_t count = chunk->samples.size();
	if (!raw || (count && std::fwrite(chunk->samples.data(), sizeof(float), count, raw.get()) != count))
	{
		std::fprintf(stderr, "restool: can't write %s\n", raw_path);
		return false;
	}
	return true;
}

bool Sounds(const char *path, const char *name, const char *raw_path)
{
	if (!AddFile(path))
	{
		std::fprintf(stderr, "restool: can't add %s\n", path);
		return false;
	}
	if (name)
	{
		const uint16_t lump = FindLump(name);
		if (lump == MAX_LUMPS_PER_FILE)
		{
			std::fprintf(stderr, "restool: %s has no lump %s\n", path, name);
			return false;
		}
		return Sound(lump, raw_path);
	}
	bool ok = true;
	for (uint16_t lump = 0; lump < wadfiles[0]->numlumps; lump++)
		ok = Sound(lump, nullptr) && ok;
	return ok;
}

// sound FILE [LUMP] [-raw OUT]; -raw needs the LUMP.
int SoundCommand(int count, char **words)
{
	const char *raw_path = nullptr;
	std::vector<const char *> rest;
	for (int i = 0; i < count; i++)
	{
		if (std::strcmp(words[i], "-raw") != 0)
			rest.push_back(words[i]);
		else if (++i < count)
			raw_path = words[i];
		else
			return -1;
	}
	if (rest.empty() || rest.size() > 2 || (raw_path && rest.size() != 2))
		return -1;
	return Sounds(rest[0], rest.size() == 2 ? rest[1] : nullptr, raw_path) ? 0 : 1;
}

int Usage()
{
	std::fprintf(stderr,
		"usage: restool list FILE...\n       restool picture FILE LUMP\n       restool textures "
		"FILE...\n       restool digests FILE...\n       restool sound FILE [LUMP] [-raw OUT]\n");
	return 2;
}

} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	if (argc == 4 && std::strcmp(argv[1], "picture") == 0)
		return Picture(argv[2], argv[3]) ? 0 : 1;
	if (argc >= 3 && std::strcmp(argv[1], "textures") == 0)
		return Textures(argc - 2, argv + 2) ? 0 : 1;
	if (argc >= 3 && std::strcmp(argv[1], "digests") == 0)
		return Digests(argc - 2, argv + 2) ? 0 : 1;
	if (argc >= 2 && std::strcmp(argv[1], "sound") == 0)
	{
		const int status = SoundCommand(argc - 2, argv + 2);
		return status < 0 ? Usage() : status;
	}
	if (argc < 3 || std::strcmp(argv[1], "list") != 0)
		return Usage();
	bool ok = true;
	for (int i = 2; i < argc; i++)
		ok = List(argv[i]) && ok;
	return ok ? 0 : 1;
}
