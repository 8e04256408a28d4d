// Fuzzes the readers of the fixed-format lumps an add-on may replace: the
// palette, the light tables and a level's light tables, the translucency
// tables, the fade map, a wipe's mask and the end text. The first byte picks
// the lump, the rest is its data, in an archive that also holds a base
// palette and light table. Everything is dropped again after each input, and
// the zone may not grow (LeakSanitizer cannot see zone blocks).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "game/f_wipe.h"
#include "hwr2/postprocess_wipe.h"
#include "render/r_data.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "world/r_defs.h"
#include "sdl/i_threads.h"
#include "sdl/i_tty.h"
#include "seed_main.h"

namespace
{

using namespace yrvo::fixtures;

enum LumpKind : uint8_t
{
	kPalette,
	kColormap,
	kLevelColormap,
	kTranslucency,
	kFadeMap,
	kWipeMask,
	kEndText,
	kKinds,
};

// The base lumps every archive holds: one grey palette and 34 rows of light.
[[maybe_unused]] Bytes BasePalette()
{
	Bytes palette(768);
	for (std::size_t i = 0; i < palette.size(); i++)
		palette[i] = static_cast<uint8_t>(i / 3);
	return palette;
}

[[maybe_unused]] Bytes BaseColormap()
{
	Bytes rows(34 * 256);
	for (std::size_t i = 0; i < rows.size(); i++)
		rows[i] = static_cast<uint8_t>(i);
	return rows;
}

[[maybe_unused]] Bytes Seed(LumpKind kind, const Bytes &lump)
{
	Bytes seed = {kind};
	seed.insert(seed.end(), lump.begin(), lump.end());
	return seed;
}

// The archive of one input: the first byte picks the lump the rest becomes.
[[maybe_unused]] Bytes Archive(const uint8_t *data, std::size_t size)
{
	const auto kind = static_cast<LumpKind>(data[0] % kKinds);
	const Bytes lump(data + 1, data + size);
	WadBuilder wad;
	wad.Lump("PLAYPAL", kind == kPalette ? lump : BasePalette());
	wad.Lump("COLORMAP", kind == kColormap ? lump : BaseColormap());
	switch (kind)
	{
	case kLevelColormap: wad.Lump("CLM0000", lump); break;
	case kTranslucency:
		for (int level = 1; level <= 9; level++)
			wad.Lump("TRANS" + std::to_string(level) + "0", lump);
		break;
	case kFadeMap: wad.Lump("FADEMAP0", lump); break;
	case kWipeMask: wad.Lump("FADE0000", lump).Lump("FADE0001", lump); break;
	case kEndText: wad.Lump("ENDOOM", lump); break;
	default: break;
	}
	return wad.Build();
}

#ifndef YRVO_FUZZ_SEEDS

// What start-up and a level load read of each lump, and what the screens use.
void ReadLumps(LumpKind kind, uint8_t extra)
{
	LoadPalette("PLAYPAL");
	volatile uint8_t sink = 0;
	switch (kind)
	{
	case kPalette: sink = static_cast<uint8_t>(V_SubPaletteCount()); break;
	case kColormap:
	case kLevelColormap:
	{
		R_InitColormaps();
		uint8_t remap[256];
		for (int i = 0; i < 256; i++)
			remap[i] = static_cast<uint8_t>(i ^ extra);
		R_ReInitColormaps(kind == kLevelColormap ? 1 : 0, extra & 1 ? remap : nullptr);
		sink = colormaps[34 * 256 - 1];
		break;
	}
	case kTranslucency:
		R_InitTranslucencyTables();
		sink = R_GetTranslucencyTable(extra)[0xFFFF];
		if (const uint8_t *table = R_GetBlendTable(AST_ADD + extra % 4, extra % 9))
			sink = table[0xFFFF];
		break;
	case kFadeMap:
		if (uint8_t *map = V_LoadCustomFadeMap("FADEMAP0"))
		{
			sink = V_OffsetIntoFadeMap(map, extra % 40 - 4)[255];
			Z_Free(map);
		}
		break;
	case kWipeMask:
		for (uint32_t frame = 0; frame < 3; frame++)
			if (auto mask = yrvo::hwr2::LoadWipeMask(0, frame, extra & 1))
				sink = mask->data.back();
		sink = F_GetWipeLength(0) + F_WipeExists(0);
		break;
	case kEndText:
	{
		const lumpnum_t lump = W_GetNumForName("ENDOOM");
		void *text = W_CacheLumpNum(lump, ZT_CACHE);
		sink = static_cast<uint8_t>(I_FormatEndTxt(static_cast<const uint8_t *>(text), W_LumpLength(lump)).size());
		Z_Free(text);
		break;
	}
	default: break;
	}
	(void)sink;
}

// After any input the zone may hold at most this much more than after the first.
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

// A translucency table of another size is fatal at start-up: here it ends the input.
#include "fatal_refused.h"

namespace
{

// One input's archive read, then everything dropped but the blend tables.
void ReadInput(const Bytes &input)
{
	const std::string path = "/tmp/fixed_lumps_fuzz_" + std::to_string(getpid()) + ".wad";
	WriteBytes(path, Archive(input.data(), input.size()));
	if (W_InitFile(path.c_str(), false, false) != MAX_LUMPS_PER_FILE)
	{
		try
		{
			ReadLumps(static_cast<LumpKind>(input[0] % kKinds), input.back());
		}
		catch (const FatalRefused &)
		{
		}
	}
	R_ResetColourTables(true);
	// The light tables the colormap list makes are the level's: they go with its memory.
	Z_FreeTags(ZT_LEVEL, ZT_PURGELEVEL);
	V_ResetPalettes();
	W_Shutdown();
	std::remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 2)
		return 0;
	// The translucency tables fill their blend tables on a thread of the pool.
	static const bool threads_started = (I_start_threads(), true);
	(void)threads_started;
	// The blend tables come of the base palette alone, whatever the input:
	// filled once before the first input, they stay, and the zone's baseline
	// holds them.
	static const bool blend_tables_filled = (ReadInput(Seed(kTranslucency, Bytes(BLEND_TABLE_SIZE, 0))), true);
	(void)blend_tables_filled;
	ReadInput(Bytes(data, data + size));
	CheckZoneDoesNotGrow();
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	// The light tables the colormap list makes are the level's: they go with its memory.
	Bytes endtext(80 * 25 * 2);
	for (std::size_t i = 0; i < endtext.size(); i++)
		endtext[i] = static_cast<uint8_t>(i % 2 ? 0x1E : 'A' + i % 26);
	const std::vector<Bytes> seeds = {
		Seed(kPalette, BasePalette()),
		Seed(kPalette, Bytes(768 * 2 + 100, 7)),
		Seed(kColormap, BaseColormap()),
		Seed(kColormap, Bytes(300, 1)),
		Seed(kLevelColormap, Bytes(34 * 256, 2)),
		Seed(kTranslucency, Bytes(0x10000, 3)),
		Seed(kTranslucency, Bytes(100, 3)),
		Seed(kFadeMap, Bytes(32 * 256, 4)),
		Seed(kFadeMap, Bytes(1000, 4)),
		Seed(kWipeMask, Bytes(4000, 16)),
		Seed(kWipeMask, Bytes(3999, 16)),
		Seed(kEndText, endtext),
		Seed(kEndText, Bytes(101, 0xB2)),
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), seeds[i]);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
