// Writes the seed corpus of fuzz_gamedata (or, built with YRVO_FUZZ_PROFILES,
// of fuzz_profiles) into the folder given: files made here as the game writes them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/d_hooks.h"
#include "game/g_gamedata.h"
#include "seed_main.h"
#include "support/hostile_ubjson.h"

using nlohmann::json;
using Bytes = std::vector<uint8_t>;

namespace
{

// Builds sample save files in code and writes them to the seed folder. YRVO_FUZZ_PROFILES decides
// at build time which WriteSeeds exists, and main hands that one to the seed runner. Well-formed
// seeds go through Write, which puts a JSON document in UBJSON form after a header, while hostile
// ones append raw bodies instead. Both builds use names such as "empty" and "hostile-0", so their
// corpora need separate folders.
void WriteBytes(const std::filesystem::path &file, const Bytes &bytes)
{
	std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

void Write(const std::filesystem::path &file, Bytes header, const json &doc)
{
	// Appends after the bytes already in header; the two false flags leave out UBJSON's optional
	// size and type markers. The parameter is a copy, so callers can reuse their header.
	json::to_ubjson(doc, header, false, false);
	WriteBytes(file, header);
}

// Deep nesting and huge counts after a good header.
void WriteHostile(const std::filesystem::path &folder, const Bytes &header)
{
	int n = 0;
	for (const yrvo::test::HostileUbjson &hostile : yrvo::test::HostileUbjsonBodies())
	{
		// A fresh copy each round puts every body straight after the header, not after the
		// previous body.
		Bytes bytes = header;
		bytes.insert(bytes.end(), hostile.body.begin(), hostile.body.end());
		WriteBytes(folder / ("hostile-" + std::to_string(n++)), bytes);
	}
}

#ifdef YRVO_FUZZ_PROFILES
void WriteSeeds(const std::filesystem::path &folder)
{
	const Bytes header = {'Q', 'U', 'E', 'L', 'P', 'R', 'F', 'L', 0, 0, 0, 0};
	Write(folder / "empty", header, json::object());
	json profile = {{"version", 3}, {"profilename", "PRFA"}, {"playername", "Player"},
		{"publickey", std::vector<int>(32, 7)}, {"secretkey", std::vector<int>(64, 9)}, {"skinname", "bolzan"},
		{"colorname", "Red"}, {"followername", "none"}, {"followercolorname", "Match"},
		{"records", {{"wins", 3}, {"rounds", 5}}},
		{"preferences",
			{{"kickstartaccel", true}, {"autoroulette", false}, {"litesteer", true}, {"autoring", false},
				{"rumble", true}, {"fov", 90}}},
		{"controls", std::vector<std::vector<int>>(25, {1, 2, 0, 0})}};
	Write(folder / "one", header, {{"profiles", {profile}}});
	profile["version"] = 1;
	// Pairs the profile above, now with version 1, with one that has nothing but a name, to cover
	// an older number and absent fields.
	Write(folder / "old", header, {{"profiles", {profile, {{"profilename", "BARE"}}}}});
	WriteHostile(folder, header);
}
#else
void WriteSeeds(const std::filesystem::path &folder)
{
	const Bytes header = {0x21, 0xD3, 0x5E, 0xBA, 1, 0};
	// Calling the function keeps the seeds' hash in step with it if its result ever changes.
	const uint32_t hash = G_TimeAttackFolderHash("quelvarine");
	Write(folder / "empty", header, {{"tafolderhash", hash}});
	const json full = {{"tafolderhash", hash}, {"playtime", {{"total", 100}, {"race", 50}}}, {"rounds", {{"race", 2}}},
		{"rings", {{"total", 300}}}, {"challengekeys", {{"nubikeys", 12}, {"pendingkeyrounds", 3}}},
		{"milestones", {{"gonerlevel", 7}, {"everloadedaddon", true}}},
		{"prisons", {{"thisprisonblzpickup", 1024}, {"prisonblzstothispickup", 15}}},
		{"emblems", std::vector<bool>(40, true)}, {"unlockables", std::vector<bool>(10, true)},
		{"conditionsets", std::vector<bool>(5, true)},
		{"challengegrid", {{"width", 2}, {"grid", {1, 2, 3, 1024, 1024, 4, 5, 6, 7, 8}}}}, {"timesBeaten", 1},
		{"skins", {{"ghost", {{"records", {{"wins", 1}, {"time", {{"total", 9}}}}}}}}},
		{"maps", {{"MAP01", {{"visited", {{"visited", true}}}, {"stats", {{"timeattack", {{"besttime", 700}}}}}}}}},
		{"spraycans", {{{"color", "Red"}, {"map", "MAP01"}}, {{"color", "Blue"}, {"map", ""}}}},
		{"cups", {{"RING", {{"name", "RING"}, {"records", {{{"bestplacement", 1}, {"bestskin", "ghost"}}}}}}}},
		{"sealedswaps", {{{"name", "RING"}}}}};
	Write(folder / "full", header, full);
	Bytes old = header;
	// Changes header byte 4 from 1 to 0 in a copy, because the hostile seeds below still need the
	// original header.
	old[4] = 0;
	Write(folder / "version0", old, full);
	WriteHostile(folder, header);
}
#endif

} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
