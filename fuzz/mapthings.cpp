// Fuzz target: map things of a fixture room with a 3D floor. The input is a
// list of 48-byte things (type, position, height, angles, flags, layer, ID,
// scale and five arguments), then the text of their string arguments split at
// NUL bytes. Every built-in object type answers to editor number 4000 + its
// number, so the per-type set-up sees every type. The things are spawned as
// the level start spawns them, the rings reloaded, and the level run for a
// few tics.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/node_writer.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/p_udmf.h"
#include "world/taglist.h"

#include "map_fuzz.h"
#endif

namespace
{

[[maybe_unused]] constexpr std::size_t kThingSize = 48;
[[maybe_unused]] constexpr std::size_t kMaxThings = 64;
constexpr uint16_t kFirstNumber = 4000;

#ifndef YRVO_FUZZ_SEEDS
// The room: sector 0 holds the 3D floor of sector 1 (32 to 64 units).
std::string RoomText()
{
	using yrvo::fixtures::RoomSpec;
	return yrvo::fixtures::SpecialRooms(
		{RoomSpec{.tag = 5, .ceiling = 256}, RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}}})
		.text.Text();
}
#endif

template <typename T>
T Read(const uint8_t *bytes)
{
	T value;
	std::memcpy(&value, bytes, sizeof value);
	return value;
}

[[maybe_unused]] void Put(std::vector<uint8_t> &out, const void *value, std::size_t size)
{
	const auto *bytes = static_cast<const uint8_t *>(value);
	out.insert(out.end(), bytes, bytes + size);
}

#ifndef YRVO_FUZZ_SEEDS

using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

constexpr int32_t kStayState = S_FIRSTFREESLOT;

// Built-in rows that spawn a body that stays, numbered from kFirstNumber.
void NumberTheBuiltinTypes()
{
	states[kStayState] = {0, 0, -1, nullptr, 0, 0, kStayState};
	for (int32_t type = 1; type < MT_FIRSTFREESLOT; type++)
	{
		mobjinfo_t &row = mobjinfo[type];
		row.doomednum = kFirstNumber + type;
		if (row.spawnstate == 0)
			row.spawnstate = kStayState;
		if (row.radius == 0)
			row.radius = 16 * FRACUNIT;
		if (row.height == 0)
			row.height = 32 * FRACUNIT;
	}
	P_InvalidateMobjtypeIndex();
}

void ReadThings(const uint8_t *data, std::size_t size, std::vector<std::string> &texts)
{
	const std::size_t count = std::min(size / kThingSize, kMaxThings);
	const char *rest = reinterpret_cast<const char *>(data + count * kThingSize);
	const char *end = reinterpret_cast<const char *>(data + size);
	while (rest < end)
	{
		const char *stop = std::find(rest, end, '\0');
		texts.emplace_back(rest, stop);
		rest = stop + 1;
	}
	nummapthings = count;
	mapthings = P_LevelTable<mapthing_t>(count);
	for (std::size_t i = 0; i < count; i++)
	{
		const uint8_t *in = data + i * kThingSize;
		mapthing_t &mt = mapthings[i];
		TextmapThingDefaults(&mt);
		mt.type = Read<uint16_t>(in);
		mt.x = static_cast<int16_t>(Read<int16_t>(in + 2) % 160);
		mt.y = static_cast<int16_t>(Read<int16_t>(in + 4) % 160);
		mt.z = Read<int16_t>(in + 6);
		mt.angle = Read<int16_t>(in + 8);
		mt.pitch = Read<int16_t>(in + 10);
		mt.options = Read<uint16_t>(in + 12);
		mt.layer = in[14];
		mt.tid = Read<int16_t>(in + 16);
		mt.scale = Read<fixed16_t>(in + 18);
		if (in[15] & 1)
			mt.absolutez = Read<int32_t>(in + 22);
		for (int32_t a = 0; a < 5; a++)
			mt.args[a] = Read<int32_t>(in + 26 + 4 * a);
		// Strings by index into the text list (0: none).
		for (int32_t s = 0; s < 2; s++)
		{
			const uint8_t pick = in[46 + s];
			if (pick && pick <= texts.size())
				mt.stringargs[s] = const_cast<char *>(texts[pick - 1].c_str());
		}
	}
}

void SpawnAndRun(bool reload)
{
	P_ClearRandom(0x1234);
	P_SpawnSpecials(false);
	map_fuzz::OneSubsector();
	for (std::size_t i = 0; i < nummapthings; i++)
		P_SpawnMapThingOfAnyKind(&mapthings[i]);
	if (nummapthings >= 2 && mapthings[0].type == mapthings[1].type)
		P_SpawnItemLine(&mapthings[0], &mapthings[1]);
	if (reload)
		P_ReloadRings();
	for (int tic = 0; tic < 4; tic++)
		P_Ticker(true);
}

#endif

} // namespace

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::string room = [] {
		NumberTheBuiltinTypes();
		return RoomText();
	}();
	P_InitThinkers();
	P_InitTIDHash();
	std::vector<std::string> texts;
	try
	{
		if (P_LoadTextmapMap(room.data(), room.size()))
		{
			P_LoadBlockMap(nullptr, 0);
			P_LinkMapData();
			Taglist_InitGlobalTables();
			ReadThings(data, size, texts);
			SpawnAndRun((size & 1) != 0);
		}
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel();
	return 0;
}

#else

namespace
{
// One thing record.
std::vector<uint8_t> Thing(uint16_t type, int16_t z, std::vector<int32_t> args, uint8_t options = 0, int16_t tid = 0,
	uint8_t text = 0)
{
	std::vector<uint8_t> out;
	const int16_t x = 64, y = 64, angle = 45, pitch = 0;
	const int32_t scale = 0x10000;
	const uint8_t flags = 0, layer = type % 3 == 0 ? 1 : 0;
	Put(out, &type, 2);
	Put(out, &x, 2);
	Put(out, &y, 2);
	Put(out, &z, 2);
	Put(out, &angle, 2);
	Put(out, &pitch, 2);
	const uint16_t opts = options;
	Put(out, &opts, 2);
	Put(out, &layer, 1);
	Put(out, &flags, 1);
	Put(out, &tid, 2);
	Put(out, &scale, 4);
	const int32_t absolutez = 0;
	Put(out, &absolutez, 4);
	args.resize(5);
	for (int32_t arg : args)
		Put(out, &arg, 4);
	const uint8_t strings[2] = {text, 0};
	Put(out, strings, 2);
	return out;
}

void WriteSeeds(const std::filesystem::path &folder)
{
	std::vector<std::vector<uint8_t>> seeds;
	// Every built-in type once, with arguments the set-ups read.
	for (uint16_t type = 1; type < 686; type += 8)
	{
		std::vector<uint8_t> seed;
		for (uint16_t t = type; t < type + 8 && t < 686; t++)
		{
			const auto thing = Thing(static_cast<uint16_t>(kFirstNumber + t), static_cast<int16_t>(t % 40),
				{static_cast<int32_t>(t % 5), 3, 8, 1, 0}, t % 7 == 0 ? 2 : 0, static_cast<int16_t>(t % 17));
			seed.insert(seed.end(), thing.begin(), thing.end());
		}
		seeds.push_back(seed);
	}
	// Patterns, hoops, starts and a line of two things.
	std::vector<uint8_t> patterns;
	for (uint16_t type : {600, 601, 602, 603, 604, 605, 610, 611, 1713, 1, 33, 36})
	{
		const auto thing = Thing(type, 16, {6, 32, 16, 0, 0}, 0, 0, 1);
		patterns.insert(patterns.end(), thing.begin(), thing.end());
	}
	const std::string list = std::string("14 88 3") + '\0';
	patterns.insert(patterns.end(), list.begin(), list.end());
	seeds.push_back(patterns);
	// Sealed-star scenery with string args: a carousel's creature list (a backwards one with a bob), a hologram's
	// creature, both clouds, a lamp and a window (built-in numbers 439, 438, 435, 437, 440 and 419).
	std::vector<uint8_t> scenery;
	for (const auto &[type, text] :
		{std::pair<uint16_t, uint8_t>{439, 1}, {438, 2}, {435, 0}, {437, 0}, {440, 0}, {419, 0}})
	{
		const auto thing = Thing(static_cast<uint16_t>(kFirstNumber + type), 0, {-12, 40, 8, 6, 1}, 0, 3, text);
		scenery.insert(scenery.end(), thing.begin(), thing.end());
	}
	const std::string creatures = std::string("crab,,squid fish BIRD") + '\0' + "Squid" + '\0';
	scenery.insert(scenery.end(), creatures.begin(), creatures.end());
	seeds.push_back(scenery);
	for (std::size_t i = 0; i < seeds.size(); i++)
		std::ofstream(folder / ("seed" + std::to_string(i)), std::ios::binary)
			.write(reinterpret_cast<const char *>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
}
} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
