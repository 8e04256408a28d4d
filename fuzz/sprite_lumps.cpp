// Fuzzes the sprite readers the way an add-on added while the game runs
// reaches them: the input becomes the lumps between S_START and S_END of a
// WAD, the sprite definitions are built from their names and picture sizes,
// every picture of every frame that was installed is loaded, and each is drawn
// rolled in the directions the renderer picks. Everything is dropped again
// after each input, so a zone that keeps growing is a finding.
//
// The input is a list of lumps, each: a name byte (sprite, frame letter and
// rotation picked from it and the next byte), a 16-bit size, then that many
// bytes of lump data.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/archive_builder.h"
#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "render/r_things.h"
#include "resources/r_patchrotation.h"
#include "resources/w_wad.h"
#include "seed_main.h"

namespace
{

using namespace yrvo::fixtures;

struct SpriteLump
{
	std::string name;
	Bytes data;
};

// A lump name from two bytes: one of a few sprites, a frame letter (some past
// the frames a sprite can have) and a rotation, sometimes with a mirrored pair.
[[maybe_unused]] std::string LumpName(uint8_t a, uint8_t b)
{
	static const char *const kSprites[] = {"THOK", "ALTM", "UNKN", "PLAY"};
	static const char kFrames[] = "ABCZ[az0^";
	static const char kRotations[] = "0123456789ABCDEFGLRH";
	std::string name = kSprites[a % 4];
	name += kFrames[(a >> 2) % (sizeof kFrames - 1)];
	name += kRotations[b % (sizeof kRotations - 1)];
	if (b & 0x80)
	{
		name += kFrames[(a >> 5) % (sizeof kFrames - 1)];
		name += kRotations[(b >> 2) % (sizeof kRotations - 1)];
	}
	return name;
}

// The lumps the input holds; a short last record takes what is left.
[[maybe_unused]] std::vector<SpriteLump> Lumps(const uint8_t *data, std::size_t size)
{
	std::vector<SpriteLump> lumps;
	std::size_t at = 0;
	while (at + 4 <= size && lumps.size() < 64)
	{
		const std::string name = LumpName(data[at], data[at + 1]);
		const std::size_t length = std::min<std::size_t>(data[at + 2] | data[at + 3] << 8, size - at - 4);
		lumps.push_back({name, Bytes(data + at + 4, data + at + 4 + length)});
		at += 4 + length;
	}
	return lumps;
}

[[maybe_unused]] Bytes Archive(const std::vector<SpriteLump> &lumps)
{
	WadBuilder wad;
	wad.Marker("S_START");
	for (const SpriteLump &lump : lumps)
		wad.Lump(lump.name, lump.data);
	wad.Marker("S_END");
	return wad.Build();
}

#ifndef YRVO_FUZZ_SEEDS

// Every installed picture of every frame, and each rolled by a quarter turn
// as the renderer draws it: in every direction slot (and mirror state) its
// view angles pick. A frame of one picture for all directions is rolled once,
// as the renderer only ever asks for its first slot.
void LoadEveryPicture()
{
	for (std::size_t s = 0; s < numsprites; s++)
		for (uint64_t f = 0; f < sprites[s].numframes; f++)
		{
			spriteframeinfo_t &frame = sprites[s].framelist[f];
			for (const uint32_t lump : frame.patchlump)
				if (lump != 0xFFFFFFFF)
					W_CachePatchNum(lump, ZT_SPRITE);
			bool rolled[16][2] = {};
			for (uint32_t direction = 0; direction < 16; direction++)
			{
				bool mirror = false;
				const int32_t slot = R_SpriteDirectionSlot(frame, direction << 28, &mirror);
				if (rolled[slot][mirror] || frame.patchlump[slot] == 0xFFFFFFFF)
					continue;
				rolled[slot][mirror] = true;
				Patch_GetRotatedSprite(&frame, static_cast<int32_t>(f), slot, mirror, false, nullptr, 18);
			}
		}
}

// Zone blocks are out of LeakSanitizer's sight: after any input the zone may
// hold at most this much more than it held after the first one.
constexpr std::size_t kZoneGrowthAllowed = 256 * 1024;

void CheckZoneDoesNotGrow()
{
	const std::size_t usage = Z_TagsUsage(0, INT32_MAX);
	static const std::size_t baseline = usage;
	if (usage <= baseline + kZoneGrowthAllowed)
		return;
	std::fprintf(stderr, "zone grew from %zu to %zu bytes since the first input\n", baseline, usage);
	std::abort();
}

#endif

} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	const std::string path = "/tmp/sprite_lumps_fuzz_" + std::to_string(getpid()) + ".wad";
	WriteBytes(path, Archive(Lumps(data, size)));
	R_InitSprites();
	if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
	{
		R_AddSpriteDefs(static_cast<uint16_t>(numwadfiles - 1));
		LoadEveryPicture();
	}
	R_ResetSprites();
	W_Shutdown();
	std::remove(path.c_str());
	CheckZoneDoesNotGrow();
	return 0;
}

#else

// One record of the input: the two name bytes, the size, the data.
Bytes Record(uint8_t a, uint8_t b, const Bytes &lump)
{
	Bytes record = {a, b, static_cast<uint8_t>(lump.size() & 0xFF), static_cast<uint8_t>(lump.size() >> 8)};
	record.insert(record.end(), lump.begin(), lump.end());
	return record;
}

Bytes Picture(int32_t width, int32_t height)
{
	IndexedPicture picture{width, height, width / 2, height, {}};
	picture.pixels.assign(static_cast<std::size_t>(width) * height, 100);
	return PatchLump(picture);
}

void WriteSeeds(const std::filesystem::path &folder)
{
	const Bytes small = Picture(8, 16), wide = Picture(24, 8);
	// THOK A0; THOK A1..A8 over it; ALTM A1A5 mirrored pairs; a bad name and an 8-byte lump.
	std::vector<Bytes> seeds(4);
	seeds[0] = Record(0, 0, small);
	for (uint8_t rotation = 1; rotation <= 8; rotation++)
		for (const uint8_t byte : Record(0, rotation, rotation % 2 ? small : wide))
			seeds[1].push_back(byte);
	seeds[1].insert(seeds[1].begin(), seeds[0].begin(), seeds[0].end());
	seeds[2] = Record(1, 0x80 | 1 | 5 << 2, small);
	for (const uint8_t byte : Record(2, 17, wide))
		seeds[2].push_back(byte);
	seeds[3] = Record(6 << 2, 3, Bytes(8, 0));
	for (const uint8_t byte : Record(3, 0, small))
		seeds[3].push_back(byte);
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), seeds[i]);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
