/*
 * Keeps the player's progress in one binary file: a six-byte header (magic, format version, crash
 * byte) followed by a UBJSON body. Saving gathers the global gamedata record, the skin, map and
 * cup tables and the lists of unloaded ones into a GamedataJson, then turns that into bytes.
 * Loading parses and checks a whole GamedataJson before copying anything out of it, and fills
 * skins ahead of cups because cup results point at remembered skins. Entries worth keeping whose
 * skin, map or cup is not loaded go into linked lists, from which the next save writes them back.
 */
#include "game/g_gamedata.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "console/console.h"
#include "console/m_argv.h"
#include "core/m_savefile.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_jsonrecord.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "info/info_colors.h"
#include "info/info_cups.h"
#include "info/info_maincfg.h"
#include "io/streams.hpp"
#include "info/info.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "resources/p_mapheader.h"

unloaded_skin_t *unloadedskins = nullptr;

namespace
{

// Grand Prix difficulties a cup keeps a result for.
constexpr std::size_t CUPRECORDS = 4;
// The best_skin value of a cup result that names no loaded skin. CupEntry filters it out by its
// test against numskins, which works as long as numskins is at most 255.
constexpr uint8_t NOSKIN = 255;

// The file the crash mark goes to: formed whenever the file is read or
// written, so the signal handler only has to open it.
char dirtypath[512];

// Copies a path only if it fits with its terminator, so at most 511 characters go into the
// 512-byte buffer. A longer one leaves an empty string, which G_DirtyGameData takes as nothing to
// mark; a cut path could name a different file.
void SetDirtyPath(const std::string &path)
{
	if (path.size() < sizeof dirtypath)
		std::memcpy(dirtypath, path.c_str(), path.size() + 1);
	else
		dirtypath[0] = '\0';
}

std::string GameDataPath()
{
	return fmt::format("{}/{}", yrvohome, gamedatafilename);
}

} // namespace

uint32_t G_TotalPlayTime()
{
	return gamedata ? gamedata->totalplaytime : 0;
}

// Multiplies by 33 and XORs in each lowercased character, starting from 5381, so "A" and "a" both
// give 177573 ^ 97 = 177604 and an empty string gives 5381. The result for the folder is stored in
// the file and compared on load, so changing this function would make existing files count as
// corrupt. Names of unloaded skins, maps and cups are hashed with it as well.
uint32_t G_TimeAttackFolderHash(const char *folder)
{
	uint32_t hash = 5381;
	for (std::size_t i = 0; i < 64 && folder[i]; i++)
		hash = (hash * 33) ^ static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(folder[i])));
	return hash;
}

void G_ForgetUnloadedSkin(const unloaded_skin_t *node, uint8_t skinnum)
{
	// Matches by node address, not by name, so callers must run this before they delete the node.
	// A result still pointing at a deleted node would be read by CupEntry on the next save.
	const auto replace = [&](cupwindata_t(&windata)[4]) {
		for (cupwindata_t &record : windata)
			if (record.best_skin_unloaded == node)
			{
				record.best_skin = skinnum;
				// Number and pointer have to change together: CupEntry prefers the pointer while
				// it is set and would ignore the new number.
				record.best_skin_unloaded = nullptr;
			}
	};
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		replace(cup->windata);
	for (unloaded_cupheader_t *cup = unloadedcupheaders; cup; cup = cup->next)
		replace(cup->windata);
}

void G_TakeOverUnloadedSkin(skin_t *skin, int32_t skinnum)
{
	// Walks by the pointer that leads to each node, so the first node and a later one are unlinked
	// by the same assignment.
	for (unloaded_skin_t **link = &unloadedskins; *link; link = &(*link)->next)
	{
		unloaded_skin_t *node = *link;
		// The hash is a quick filter; the case-insensitive name comparison decides, since two
		// names can share a hash.
		if (node->namehash != skin->namehash || strcasecmp(node->name, skin->name))
			continue;
		skin->records = node->records;
		*link = node->next;
		G_ForgetUnloadedSkin(node, static_cast<uint8_t>(skinnum));
		delete node;
		return;
	}
}

void G_FreeUnloadedSkins()
{
	// Takes nodes off the front until the list is empty. The head moves on before the node is
	// deleted, so the list never starts at freed memory.
	while (unloaded_skin_t *unloaded = unloadedskins)
	{
		unloadedskins = unloaded->next;
		G_ForgetUnloadedSkin(unloaded, NOSKIN);
		delete unloaded;
	}
}

void G_ResetGameData()
{
	G_FreeUnloadedSkins();
	dirtypath[0] = '\0';
}

void G_DirtyGameData()
{
	// Runs in the fatal-signal handler too: plain system calls only.
	if (gamedata)
		gamedata->everendedabnormally = 1;
	if (!dirtypath[0])
		return;
	// Opened without O_CREAT, so a file that does not exist yet is not created just to hold a
	// mark.
	const int fd = open(dirtypath, O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return;
	// Offset 5 is the crash byte of the header that gamedata_file_bytes lays out; the byte is
	// overwritten in place and the rest of the file stays as it was. Moving that header field
	// means changing this offset too.
	const uint8_t mark = 1;
	(void)!pwrite(fd, &mark, 1, 5);
	close(fd);
}

bool G_SaveGameData(bool fatal)
{
	bool written = false;
	try
	{
		written = yrvo::save_ng_gamedata();
	}
	catch (...)
	{
		CONS_Alert(ALERT_ERROR, "Gamedata save failed\n");
		return false;
	}
	// The profile save stands on the left of && so that it runs even when the game-data save
	// reported false.
	return PR_SaveProfiles(fatal) && written;
}

void G_LoadGameData()
{
	try
	{
		yrvo::load_ng_gamedata();
	}
	catch (...)
	{
		CONS_Alert(ALERT_ERROR, "NG Gamedata loading failed\n");
	}
}

namespace yrvo
{

using nlohmann::json;

// clang-format off
// Keys in byte order, the order the document keeps them.
#define PLAYTIME_FIELDS(F) F(battle) F(custom) F(menus) F(netgame) F(prisons) F(race) F(spbattack) F(special) \
	F(statistics) F(timeattack) F(total) F(tumble)
#define RINGS_FIELDS(F) F(total)
#define ROUNDS_FIELDS(F) F(battle) F(custom) F(prisons) F(race) F(special)
#define KEYS_FIELDS(F) F(keyspending) F(nubikeys) F(pendingkeyroundoffset) F(pendingkeyrounds)
#define MILESTONES_FIELDS(F) F(enteredtutorialchallenge) F(everfinishcredits) F(everloadedaddon) \
	F(eversavedreplay) F(everseenspecial) F(finishedtutorialchallenge) F(gonerlevel) F(majorkeyskipattempted) \
	F(nubikeytutorial) F(sealedswapalerted) F(tutorialdone)
#define PRISONS_FIELDS(F) F(prisonblzstothispickup) F(thisprisonblzpickup)
#define GRID_FIELDS(F) F(grid) F(width)
#define SKINTIME_FIELDS(F) F(battle) F(custom) F(prisons) F(race) F(special) F(total) F(tumble)
#define SKINRECORDS_FIELDS(F) F(rounds) F(time) F(wins)
#define SKIN_FIELDS(F) F(records)
#define VISITED_FIELDS(F) F(beaten) F(encore) F(mysticmelody) F(spbattack) F(visited)
// Shared by the timeattack and spbattack records, which are separate types with the same two keys.
#define ATTACK_FIELDS(F) F(bestlap) F(besttime)
#define MAPTIME_FIELDS(F) F(battle) F(custom) F(netgame) F(prisons) F(race) F(spbattack) F(special) \
	F(timeattack) F(total)
#define MAPSTATS_FIELDS(F) F(spbattack) F(time) F(timeattack)
#define MAP_FIELDS(F) F(stats) F(visited)
#define CAN_FIELDS(F) F(color) F(map)
#define CUPRECORD_FIELDS(F) F(bestgrade) F(bestplacement) F(bestskin) F(gotemerald)
#define CUP_FIELDS(F) F(name) F(records)
#define SWAP_FIELDS(F) F(name)
#define DOCUMENT_FIELDS(F) F(challengegrid) F(challengekeys) F(conditionsets) F(cups) F(emblems) F(maps) \
	F(milestones) F(playtime) F(prisons) F(rings) F(rounds) F(sealedswaps) F(skins) F(spraycans) F(tafolderhash) \
	F(timesBeaten) F(unlockables) F(unlockpending)
// clang-format on

YRVO_JSON_RECORD(GamedataPlaytimeJson, PLAYTIME_FIELDS)
YRVO_JSON_RECORD(GamedataRingsJson, RINGS_FIELDS)
YRVO_JSON_RECORD(GamedataRoundsJson, ROUNDS_FIELDS)
YRVO_JSON_RECORD(GamedataChallengeKeysJson, KEYS_FIELDS)
YRVO_JSON_RECORD(GamedataMilestonesJson, MILESTONES_FIELDS)
YRVO_JSON_RECORD(GamedataPrisonBlzPickupsJson, PRISONS_FIELDS)
YRVO_JSON_RECORD(GamedataChallengeGridJson, GRID_FIELDS)
YRVO_JSON_RECORD(GamedataSkinRecordsPlaytimeJson, SKINTIME_FIELDS)
YRVO_JSON_RECORD(GamedataSkinRecordsJson, SKINRECORDS_FIELDS)
YRVO_JSON_RECORD(GamedataSkinJson, SKIN_FIELDS)
YRVO_JSON_RECORD(GamedataMapVisitedJson, VISITED_FIELDS)
YRVO_JSON_RECORD(GamedataMapStatsTimeAttackJson, ATTACK_FIELDS)
YRVO_JSON_RECORD(GamedataMapStatsSpbAttackJson, ATTACK_FIELDS)
YRVO_JSON_RECORD(GamedataMapStatsPlaytimeJson, MAPTIME_FIELDS)
YRVO_JSON_RECORD(GamedataMapStatsJson, MAPSTATS_FIELDS)
YRVO_JSON_RECORD(GamedataMapJson, MAP_FIELDS)
YRVO_JSON_RECORD(GamedataSprayCanJson, CAN_FIELDS)
YRVO_JSON_RECORD(GamedataCupRecordsJson, CUPRECORD_FIELDS)
YRVO_JSON_RECORD(GamedataCupJson, CUP_FIELDS)
YRVO_JSON_RECORD(GamedataSealedSwapJson, SWAP_FIELDS)
YRVO_JSON_RECORD(GamedataJson, DOCUMENT_FIELDS)

namespace
{

GamedataSkinJson SkinEntry(const skinrecord_t &record)
{
	// The nested braces fill the structs by position, in the order the header declares the
	// members, not in the key order of the field macros. Reordering members there would silently
	// swap values here, as they share one type. The per-mode times lie at SKINTIME_RACE plus the
	// GDGT_ number of the mode.
	const uint32_t *t = record.timeplayed;
	return {{record.wins, record.rounds,
		{t[SKINTIME_TOTAL], t[SKINTIME_RACE + GDGT_RACE], t[SKINTIME_RACE + GDGT_BATTLE],
			t[SKINTIME_RACE + GDGT_PRISONS], t[SKINTIME_RACE + GDGT_SPECIAL], t[SKINTIME_RACE + GDGT_CUSTOM],
			t[SKINTIME_TUMBLE]}}};
}

// The inverse of SkinEntry; a time slot added to one has to be added to the other or it is lost in
// a save and load.
skinrecord_t SkinRecord(const GamedataSkinJson &entry)
{
	const GamedataSkinRecordsPlaytimeJson &t = entry.records.time;
	skinrecord_t record = {entry.records.wins, entry.records.rounds, {}};
	record.timeplayed[SKINTIME_TOTAL] = t.total;
	record.timeplayed[SKINTIME_RACE + GDGT_RACE] = t.race;
	record.timeplayed[SKINTIME_RACE + GDGT_BATTLE] = t.battle;
	record.timeplayed[SKINTIME_RACE + GDGT_PRISONS] = t.prisons;
	record.timeplayed[SKINTIME_RACE + GDGT_SPECIAL] = t.special;
	record.timeplayed[SKINTIME_RACE + GDGT_CUSTOM] = t.custom;
	record.timeplayed[SKINTIME_TUMBLE] = t.tumble;
	return record;
}

GamedataMapJson MapEntry(const maprecord_t &record)
{
	// Each flag bit becomes its own named boolean, so the file does not depend on the MV_ bit
	// values. Bits other than these five are not saved.
	const uint8_t v = record.mapvisited;
	const uint32_t *t = record.timeplayed;
	return {{(v & MV_VISITED) != 0, (v & MV_BEATEN) != 0, (v & MV_ENCORE) != 0, (v & MV_SPBATTACK) != 0,
				(v & MV_MYSTICMELODY) != 0},
		{{record.timeattack_besttime, record.timeattack_bestlap}, {record.spbattack_besttime, record.spbattack_bestlap},
			{t[MAPTIME_TOTAL], t[MAPTIME_NETGAME], t[MAPTIME_RACE + GDGT_RACE], t[MAPTIME_RACE + GDGT_BATTLE],
				t[MAPTIME_RACE + GDGT_PRISONS], t[MAPTIME_RACE + GDGT_SPECIAL], t[MAPTIME_RACE + GDGT_CUSTOM],
				t[MAPTIME_TIMEATTACK], t[MAPTIME_SPBATTACK]}}};
}

maprecord_t MapRecord(const GamedataMapJson &entry)
{
	const GamedataMapVisitedJson &v = entry.visited;
	const GamedataMapStatsPlaytimeJson &t = entry.stats.time;
	maprecord_t record = {};
	record.mapvisited = static_cast<uint8_t>((v.visited ? MV_VISITED : 0) | (v.beaten ? MV_BEATEN : 0) |
		(v.encore ? MV_ENCORE : 0) | (v.spbattack ? MV_SPBATTACK : 0) | (v.mysticmelody ? MV_MYSTICMELODY : 0));
	record.timeattack_besttime = entry.stats.timeattack.besttime;
	record.timeattack_bestlap = entry.stats.timeattack.bestlap;
	record.spbattack_besttime = entry.stats.spbattack.besttime;
	record.spbattack_bestlap = entry.stats.spbattack.bestlap;
	// This list is positional: its order has to match the MAPTIME_ indices, with the five modes in
	// GDGT_ order after total and netgame. MapEntry reads the same slots by name, so a change to
	// the indices shows up as swapped times only here.
	const uint32_t times[MAPTIME_MAX] = {t.total, t.netgame, t.race, t.battle, t.prisons, t.special, t.custom,
		t.timeattack, t.spbattack};
	std::copy(std::begin(times), std::end(times), record.timeplayed);
	return record;
}

// Writes all four results of a cup, empty ones included, since a result's place in the list is its
// only link to its windata slot.
GamedataCupJson CupEntry(const char *name, const cupwindata_t (&windata)[4])
{
	GamedataCupJson entry{name, {}};
	for (const cupwindata_t &record : windata)
	{
		// The skin is stored by name because its number depends on which skins are loaded. A
		// remembered skin's name comes first, so it survives saves made while that skin is absent;
		// with neither a remembered nor a loaded skin the name stays empty.
		std::string skin;
		if (record.best_skin_unloaded)
			skin = record.best_skin_unloaded->name;
		else if (record.best_skin < numskins)
			skin = skins[record.best_skin].name;
		entry.records.push_back(
			{record.best_placement, static_cast<uint8_t>(record.best_grade), record.got_emerald != 0, std::move(skin)});
	}
	return entry;
}

template <std::size_t N>
std::vector<bool> FlagArray(const int32_t (&flags)[N])
{
	std::vector<bool> out(N);
	for (std::size_t i = 0; i < N; i++)
		out[i] = flags[i] != 0;
	return out;
}

template <std::size_t N>
void CopyFlags(const std::vector<bool> &from, int32_t (&flags)[N])
{
	// Copies only as many flags as both sides have. Surplus flags in the file are dropped, and
	// with a shorter list the remaining entries keep the value they had before.
	for (std::size_t i = 0; i < std::min(N, from.size()); i++)
		flags[i] = from[i];
}

void AddSprayCans(GamedataJson &doc)
{
	for (uint16_t i = 0; i < gamedata->spraycancount; i++)
	{
		const spraycan_t &can = gamedata->spraycans[i];
		// A can whose colour number is out of range has no colour name to be saved under, so it is
		// left out.
		if (can.col >= numskincolors)
			continue;
		// An empty map name stands for a can that has not been grabbed, and LoadSprayCans reads it
		// that way. A can that does have a map number but yields no name is skipped, because
		// saving it with an empty name would turn it into an ungrabbed one.
		std::string map;
		if (can.map < nummapheaders && mapheaderinfo[can.map])
			map = mapheaderinfo[can.map]->lumpname;
		else if (can.unloadedmap)
			map = can.unloadedmap;
		else if (can.map != NEXTMAP_INVALID)
			continue;
		doc.spraycans.push_back({std::move(map), skincolors[can.col].name});
	}
}

} // namespace

GamedataJson gamedata_document()
{
	// Requires a progress record; save_ng_gamedata checks for one before calling.
	const progressdata_t &data = *gamedata;
	GamedataJson doc{};
	doc.playtime = {data.totalplaytime, data.totalnetgametime, data.timeattackingtotaltime, data.spbattackingtotaltime,
		data.modeplaytime[GDGT_RACE], data.modeplaytime[GDGT_BATTLE], data.modeplaytime[GDGT_PRISONS],
		data.modeplaytime[GDGT_SPECIAL], data.modeplaytime[GDGT_CUSTOM], data.totalmenutime,
		data.totaltimestaringatstatistics, data.totaltumbletime};
	doc.rings = {data.totalrings};
	doc.rounds = {data.roundsplayed[GDGT_RACE], data.roundsplayed[GDGT_BATTLE], data.roundsplayed[GDGT_PRISONS],
		data.roundsplayed[GDGT_SPECIAL], data.roundsplayed[GDGT_CUSTOM]};
	doc.challengekeys = {data.pendingkeyrounds, data.pendingkeyroundoffset, data.keyspending, data.nubikeys};
	doc.milestones = {data.gonerlevel, data.everloadedaddon != 0, data.everfinishcredits != 0,
		data.eversavedreplay != 0, data.everseenspecial != 0, data.nubikeytutorial != 0,
		data.majorkeyskipattempted != 0, data.finishedtutorialchallenge != 0, data.enteredtutorialchallenge != 0,
		data.sealedswapalerted != 0, data.tutorialdone != 0};
	doc.prisons = {data.thisprisonblzpickup, data.prisonblzstothispickup};
	// Ties the file to the current time-attack folder; load_ng_gamedata refuses a file whose hash
	// differs.
	doc.tafolderhash = G_TimeAttackFolderHash(timeattackfolder);
	doc.emblems = FlagArray(data.collected);
	doc.unlockables = FlagArray(data.unlocked);
	doc.unlockpending = FlagArray(data.unlockpending);
	doc.conditionsets = FlagArray(data.achieved);
	if (data.challengegrid)
	{
		doc.challengegrid.width = data.gridwidth;
		// The grid is one flat array of gridwidth * CHALLENGEGRIDHEIGHT cells. Without a grid the
		// width stays 0, which LoadChallengeGrid takes as nothing to restore.
		doc.challengegrid.grid.assign(data.challengegrid, data.challengegrid + data.gridwidth * CHALLENGEGRIDHEIGHT);
	}
	doc.timesBeaten = data.timesBeaten;

	for (int32_t i = 0; i < numskins; i++)
		doc.skins[skins[i].name] = SkinEntry(skins[i].records);
	// Entries are assigned by key, so a remembered character spelled exactly like a loaded skin
	// would replace that skin's entry. This is why a node has to leave the list once its skin has
	// taken over the records.
	for (const unloaded_skin_t *skin = unloadedskins; skin; skin = skin->next)
		doc.skins[skin->name] = SkinEntry(skin->records);

	for (int32_t i = 0; i < nummapheaders; i++)
		if (mapheaderinfo[i] && mapheaderinfo[i]->lumpname)
			doc.maps[mapheaderinfo[i]->lumpname] = MapEntry(mapheaderinfo[i]->records);
	for (const unloaded_mapheader_t *map = unloadedmapheaders; map; map = map->next)
		doc.maps[map->lumpname] = MapEntry(map->records);

	AddSprayCans(doc);

	for (const cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (cup->windata[0].best_placement || cup->windata[1].got_emerald)
			doc.cups[cup->name] = CupEntry(cup->name, cup->windata);
	for (const unloaded_cupheader_t *cup = unloadedcupheaders; cup; cup = cup->next)
		if (cup->windata[0].best_placement)
			doc.cups[cup->name] = CupEntry(cup->name, cup->windata);

	for (const cupheader_t *cup : data.sealedswaps)
	{
		// The list ends at the first empty slot.
		if (!cup)
			break;
		doc.sealedswaps.push_back({cup->name});
	}
	return doc;
}

std::vector<uint8_t> gamedata_file_bytes(const GamedataJson &document)
{
	// The magic goes out lowest byte first, so 0xBA5ED321 becomes 21 D3 5E BA, followed by the
	// version and then the crash byte at offset 5. load_ng_gamedata reads these six bytes back in
	// the same order.
	std::vector<uint8_t> bytes = {GD_VERSION_MAGIC & 0xFF, (GD_VERSION_MAGIC >> 8) & 0xFF,
		(GD_VERSION_MAGIC >> 16) & 0xFF, GD_VERSION_MAGIC >> 24, GD_VERSION_MINOR,
		static_cast<uint8_t>(gamedata->everendedabnormally & 0xFF)};
	bytes.reserve(64 * 1024);
	jsonrecord::UbjsonWriter out(bytes);
	ubjson_write(out, document);
	return bytes;
}

bool save_ng_gamedata()
{
	// A true result means that nothing failed, not that a file was written: it is also returned
	// without a loaded record and after cheats. The loaded test keeps an unfinished load from
	// replacing the file on disk.
	if (!gamedata || !gamedata->loaded)
		return true;
	// Cleared ahead of the cheat check, so the save request does not stay pending in a session
	// whose progress is not written.
	gamedata->savesoon = false;
	if (usedCheats)
		return true;
	const std::vector<uint8_t> bytes = gamedata_file_bytes(gamedata_document());
	const std::string path = GameDataPath();
	// From here on a crash marks the file that is about to be written.
	SetDirtyPath(path);
	const savefile_result_t saved = FIL_SaveWithBackup(path, fmt::format("{}/{}.bak", yrvohome, gamedatafilename),
		bytes.data(), bytes.size(), 0666);
	if (saved.status == savefile_status_t::backup_failed)
		CONS_Alert(ALERT_ERROR, "Failed to record backup save. Not attempting to save. %s\n", saved.error.c_str());
	else if (saved.status == savefile_status_t::write_failed && !saved.error.empty())
		CONS_Alert(ALERT_ERROR, "NG Gamedata save failed. Check directory for a %s.bak. %s\n", gamedatafilename,
			saved.error.c_str());
	else if (saved.status == savefile_status_t::write_failed)
		CONS_Alert(ALERT_ERROR, "NG Gamedata save failed. Check directory for a %s.bak.\n", gamedatafilename);
	return saved.status == savefile_status_t::ok;
}

namespace
{

const char *ShownHome()
{
	return yrvohome[0] == '.' ? "the Quelvarine folder" : yrvohome;
}

[[noreturn]] void CorruptGameData(const char *what)
{
	if (what && what[0])
		I_Error("Game data is corrupt.\nDelete %s (maybe in %s) and try again.\n\nException: %s", gamedatafilename,
			ShownHome(), what);
	I_Error("Game data is corrupt.\nDelete %s (maybe in %s) and try again.", gamedatafilename, ShownHome());
}

// Shapes the document must keep beyond its types.
void CheckShapes(const GamedataJson &doc)
{
	// LoadChallengeGrid relies on this limit when it sizes the allocation and narrows the width to
	// 16 bits.
	if (doc.challengegrid.width > MAXCHALLENGEGRIDWIDTH)
		throw std::runtime_error(fmt::format("challenge grid of {} columns", doc.challengegrid.width));
	// Rejects a document with two cans of one known colour, which LoadSprayCans needs for its
	// table size. Colour names that match nothing are let through, since the loader skips them.
	std::vector<bool> seen(numskincolors);
	for (const GamedataSprayCanJson &can : doc.spraycans)
		for (int32_t c = 0; c < numskincolors; c++)
			if (can.color == skincolors[c].name)
			{
				if (seen[c])
					throw std::runtime_error(fmt::format("two spray cans of colour {}", can.color));
				seen[c] = true;
				break;
			}
}

void CopyCounters(const GamedataJson &doc, uint8_t crashbyte)
{
	progressdata_t &data = *gamedata;
	data.everendedabnormally = crashbyte != 0;
	const GamedataPlaytimeJson &t = doc.playtime;
	data.totalplaytime = t.total;
	data.totalnetgametime = t.netgame;
	data.timeattackingtotaltime = t.timeattack;
	data.spbattackingtotaltime = t.spbattack;
	// Positional like the rounds below: both lists must follow the GDGT_ order of race, battle,
	// prisons, special, custom.
	const uint32_t modes[GDGT_MAX] = {t.race, t.battle, t.prisons, t.special, t.custom};
	std::copy(std::begin(modes), std::end(modes), data.modeplaytime);
	data.totalmenutime = t.menus;
	data.totaltimestaringatstatistics = t.statistics;
	data.totaltumbletime = t.tumble;
	const GamedataRoundsJson &r = doc.rounds;
	const uint32_t rounds[GDGT_MAX] = {r.race, r.battle, r.prisons, r.special, r.custom};
	std::copy(std::begin(rounds), std::end(rounds), data.roundsplayed);
	data.totalrings = doc.rings.total;
	data.timesBeaten = doc.timesBeaten;

	data.pendingkeyrounds = doc.challengekeys.pendingkeyrounds;
	data.pendingkeyroundoffset = doc.challengekeys.pendingkeyroundoffset;
	data.keyspending = doc.challengekeys.keyspending;
	data.nubikeys = doc.challengekeys.nubikeys;

	const GamedataMilestonesJson &m = doc.milestones;
	data.gonerlevel = m.gonerlevel;
	data.everloadedaddon = m.everloadedaddon;
	data.everfinishcredits = m.everfinishcredits;
	data.eversavedreplay = m.eversavedreplay;
	data.everseenspecial = m.everseenspecial;
	data.nubikeytutorial = m.nubikeytutorial;
	data.majorkeyskipattempted = m.majorkeyskipattempted;
	data.finishedtutorialchallenge = m.finishedtutorialchallenge;
	data.enteredtutorialchallenge = m.enteredtutorialchallenge;
	data.sealedswapalerted = m.sealedswapalerted;
	data.tutorialdone = m.tutorialdone;

	data.thisprisonblzpickup = doc.prisons.thisprisonblzpickup;
	// Capped at the starting count, so a larger number in the file cannot put the next pickup
	// further away than a fresh countdown would.
	data.prisonblzstothispickup = std::min<uint16_t>(doc.prisons.prisonblzstothispickup, GDINIT_PRISONSTOPRIZE);

	CopyFlags(doc.emblems, data.collected);
	CopyFlags(doc.unlockables, data.unlocked);
	CopyFlags(doc.unlockpending, data.unlockpending);
	CopyFlags(doc.conditionsets, data.achieved);
}

// Returns without touching the record when the grid is to be reset or the file has none, which is
// a width of 0.
void LoadChallengeGrid(const GamedataChallengeGridJson &grid)
{
	if (M_CheckParm("-resetchallengegrid") || !grid.width)
		return;
	const std::size_t cells = std::size_t{grid.width} * CHALLENGEGRIDHEIGHT;
	gamedata->gridwidth = static_cast<uint16_t>(grid.width);
	gamedata->challengegrid = static_cast<uint16_t *>(Z_Malloc(cells * sizeof(uint16_t), ZT_STATIC, nullptr));
	// Every cell gets MAXUNLOCKABLES first, because the list in the file may be shorter than width
	// times height. If 40 cells are needed and 30 are listed, the last 10 keep that value; listed
	// cells beyond the needed number are ignored.
	std::fill_n(gamedata->challengegrid, cells, MAXUNLOCKABLES);
	std::copy_n(grid.grid.begin(), std::min(cells, grid.grid.size()), gamedata->challengegrid);
	M_SanitiseChallengeGrid();
}

unloaded_skin_t *FindUnloadedSkin(const std::string &name)
{
	for (unloaded_skin_t *skin = unloadedskins; skin; skin = skin->next)
		if (!strcasecmp(skin->name, name.c_str()))
			return skin;
	return nullptr;
}

// Loaded skins get their records directly. An absent one is remembered only if it has wins;
// without wins its statistics are dropped and will be missing from the next save.
void LoadSkins(const std::map<std::string, GamedataSkinJson> &entries)
{
	for (const auto &[name, entry] : entries)
	{
		const int32_t skin = R_SkinAvailableEx(name.c_str(), false);
		if (skin >= 0)
			skins[skin].records = SkinRecord(entry);
		else if (entry.records.wins)
		{
			auto *unloaded = new unloaded_skin_t{};
			std::snprintf(unloaded->name, sizeof unloaded->name, "%s", name.c_str());
			// Hashes the stored name, which holds at most 16 characters, rather than the key from
			// the file, so hash and name always belong together.
			unloaded->namehash = G_TimeAttackFolderHash(unloaded->name);
			unloaded->records = SkinRecord(entry);
			unloaded->next = unloadedskins;
			unloadedskins = unloaded;
		}
	}
}

void LoadMaps(const std::map<std::string, GamedataMapJson> &entries)
{
	for (const auto &[name, entry] : entries)
	{
		// A map that is not loaded is kept only if it has an attack time or lap, or was visited.
		// Play time alone does not keep it.
		const maprecord_t record = MapRecord(entry);
		const uint16_t map = G_MapNumber(name.c_str());
		if (map < nummapheaders && mapheaderinfo[map])
			mapheaderinfo[map]->records = record;
		else if (record.timeattack_besttime || record.timeattack_bestlap || record.spbattack_besttime ||
			record.spbattack_bestlap || (record.mapvisited & MV_VISITED))
		{
			auto *unloaded = static_cast<unloaded_mapheader_t *>(
				Z_Calloc(sizeof(unloaded_mapheader_t), ZT_STATIC, nullptr));
			unloaded->lumpname = Z_StrDup(name.c_str());
			unloaded->lumpnamehash = G_TimeAttackFolderHash(unloaded->lumpname);
			unloaded->records = record;
			unloaded->next = unloadedmapheaders;
			unloadedmapheaders = unloaded;
		}
	}
}

int32_t ColourByName(const std::string &name)
{
	for (int32_t c = 0; c < numskincolors; c++)
		if (name == skincolors[c].name)
			return c;
	return -1;
}

// Rebuilds the can table with grabbed cans in front, and keeps three things in step while doing
// so: the table, each colour's index into it, and the can index cached in each loaded map.
void LoadSprayCans(const std::vector<GamedataSprayCanJson> &entries)
{
	progressdata_t &data = *gamedata;
	// Each colour has one can at most (CheckShapes), so the table fits the colours.
	const std::size_t room = std::clamp<std::size_t>(entries.size(), 1, std::max(numskincolors, 1));
	data.spraycans = static_cast<spraycan_t *>(Z_Calloc(sizeof(spraycan_t) * room, ZT_STATIC, nullptr));
	for (const GamedataSprayCanJson &entry : entries)
	{
		const int32_t colour = ColourByName(entry.color);
		if (colour < 0 || data.spraycancount >= room)
			continue;
		const uint16_t index = data.spraycancount++;
		spraycan_t can = {static_cast<uint16_t>(colour), NEXTMAP_INVALID, nullptr};
		if (!entry.map.empty())
		{
			can.map = G_MapNumber(entry.map.c_str());
			if (can.map >= nummapheaders || !mapheaderinfo[can.map])
			{
				// The map is known by name only. The number is set to NEXTMAP_INVALID and the name
				// is kept, so the can still counts as grabbed and AddSprayCans can save the name
				// again.
				can.map = NEXTMAP_INVALID;
				can.unloadedmap = Z_StrDup(entry.map.c_str());
			}
		}
		data.spraycans[index] = can;
		skincolors[can.col].spraycan = index;
		// No map number and no map name: the can is not grabbed and stays where it was appended.
		if (can.map == NEXTMAP_INVALID && !can.unloadedmap)
			continue;
		// Grabbed cans come first: swap with the first can not grabbed.
		const uint16_t place = data.grabbedcancount++;
		// With ungrabbed A and B in the table, a grabbed C appended at index 2 takes place 0,
		// giving C, B, A. A grabbed D at index 3 then takes place 1, giving C, D, A, B. Places
		// already handed out are not moved again, so the cached indices stay valid.
		std::swap(data.spraycans[place], data.spraycans[index]);
		// The can that was moved back needs its colour's index updated as well. If the new can was
		// already in its place, both assignments write the same number.
		skincolors[data.spraycans[index].col].spraycan = index;
		skincolors[can.col].spraycan = place;
		if (can.map != NEXTMAP_INVALID)
			mapheaderinfo[can.map]->spraycancache = place;
	}
}

void LoadCupRecords(const GamedataCupJson &entry, cupwindata_t (&windata)[4])
{
	// Every slot is reset first, so results the file does not list do not keep older values. At
	// most four are then read, however many the file holds.
	std::fill(std::begin(windata), std::end(windata), cupwindata_t{0, 0, 0, NOSKIN, nullptr});
	for (std::size_t i = 0; i < std::min(entry.records.size(), CUPRECORDS); i++)
	{
		const GamedataCupRecordsJson &record = entry.records[i];
		cupwindata_t &out = windata[i];
		out.best_placement = record.bestplacement;
		out.best_grade = record.bestgrade;
		out.got_emerald = record.gotemerald;
		// An absent skin is linked to its remembered node, so LoadSkins must have run before this.
		// If it was not remembered either, the result keeps its placement and grade but names no
		// skin.
		const int32_t skin = R_SkinAvailableEx(record.bestskin.c_str(), false);
		if (skin >= 0)
			out.best_skin = static_cast<uint8_t>(skin);
		else
			out.best_skin_unloaded = FindUnloadedSkin(record.bestskin);
	}
}

void LoadCups(const std::map<std::string, GamedataCupJson> &entries)
{
	for (const auto &[name, entry] : entries)
	{
		// Cup names are compared exactly, with case, unlike the names of remembered skins.
		cupheader_t *cup = kartcupheaders;
		while (cup && name != cup->name)
			cup = cup->next;
		if (cup)
		{
			LoadCupRecords(entry, cup->windata);
			continue;
		}
		// A cup that is not loaded is kept only if its first result has a placement, the same
		// condition under which gamedata_document saves it.
		if (entry.records.empty() || !entry.records[0].bestplacement)
			continue;
		auto *unloaded = static_cast<unloaded_cupheader_t *>(
			Z_Calloc(sizeof(unloaded_cupheader_t), ZT_STATIC, nullptr));
		// Keeps at most 15 characters and the terminator; the hash is then taken from the
		// shortened name.
		std::snprintf(unloaded->name, 16, "%s", name.c_str());
		unloaded->namehash = G_TimeAttackFolderHash(unloaded->name);
		LoadCupRecords(entry, unloaded->windata);
		unloaded->next = unloadedcupheaders;
		unloadedcupheaders = unloaded;
	}
}

void LoadSealedSwaps(const std::vector<GamedataSealedSwapJson> &entries)
{
	// Entry i goes to slot i, so the order in the file is the order of the swaps. The cup search
	// stops at the first cup whose id reaches basenumkartcupheaders, so cups from there on are not
	// matched.
	for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), GDMAX_SEALEDSWAPS); i++)
		for (cupheader_t *cup = kartcupheaders; cup && cup->id < basenumkartcupheaders; cup = cup->next)
			if (entries[i].name == cup->name)
			{
				gamedata->sealedswaps[i] = cup;
				break;
			}
}

// Reads the document of an open file; fatal when it is not game data of this set.
GamedataJson ReadDocument(yrvo::io::BufferedInputStream<yrvo::io::FileStream> &in)
{
	// The stream already stands behind the six header bytes, so what is read here is the body
	// alone. Both a parsing error and a failed shape check end in CorruptGameData, which does not
	// return, and so no part of a bad document reaches the progress record.
	try
	{
		yrvo::io::VecStream body;
		yrvo::io::pipe_all(in, body);
		jsonrecord::UbjsonReader reader(body.vector());
		GamedataJson doc;
		ubjson_read(reader, doc);
		CheckShapes(doc);
		WarnOfClamped(reader, gamedatafilename);
		return doc;
	}
	catch (const std::exception &e)
	{
		CorruptGameData(e.what());
	}
}

} // namespace

void load_ng_gamedata()
{
	if (!gamedata)
		return;
	// Stays false until the load is finished. A load that stops before that leaves
	// save_ng_gamedata doing nothing, so the file on disk is not replaced by half-read or empty
	// progress.
	gamedata->loaded = false;
	G_ClearRecords();
	M_ClearStats();
	M_ClearSecrets();

	if (M_CheckParm("-nodata"))
	{
		M_UpdateUnlockablesAndExtraEmblems(false, true);
		M_FinaliseGameData();
		// Set to false again after finalising, so a run with -nodata does not write the file.
		gamedata->loaded = false;
		return;
	}
	if (M_CheckParm("-resetdata"))
	{
		// The file is not read, and play goes on from the records cleared above.
		M_FinaliseGameData();
		return;
	}

	const std::string path = GameDataPath();
	SetDirtyPath(path);
	std::optional<yrvo::io::BufferedInputStream<yrvo::io::FileStream>> in;
	try
	{
		in.emplace(yrvo::io::FileStream(path, yrvo::io::FileStreamMode::kRead), 8192);
	}
	catch (const yrvo::io::FileStreamException &)
	{
		// A file that cannot be opened counts as a first run: the cleared record is finalised and
		// can be saved later.
		M_FinaliseGameData();
		return;
	}

	uint8_t header[6];
	try
	{
		yrvo::io::read_fully(*in, std::as_writable_bytes(std::span(header)));
	}
	catch (const std::exception &)
	{
		CONS_Alert(ALERT_ERROR, "Failed to read ng gamedata header\n");
		// Returns without finalising, unlike the case of a file that cannot be opened. The record
		// stays unloaded, so the file that was too short or unreadable is not overwritten.
		return;
	}
	// Puts the bytes 21 D3 5E BA back together as 0xBA5ED321. The top byte is widened to unsigned
	// first, because 0xBA shifted by 24 does not fit a signed 32-bit int.
	const uint32_t magic = header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<uint32_t>(header[3]) << 24);
	if (magic != GD_VERSION_MAGIC)
		I_Error("Game data is not for Quelvarine v2.0.\nDelete %s (maybe in %s) and try again.", gamedatafilename,
			ShownHome());
	const uint8_t version = header[4];

	const GamedataJson doc = ReadDocument(*in);
	// Checked before anything is copied, so a file belonging to another time-attack folder changes
	// nothing in the record.
	if (doc.tafolderhash != G_TimeAttackFolderHash(timeattackfolder))
		CorruptGameData(nullptr);

	// LoadSkins has to come before LoadCups, which looks up remembered skins by name.
	CopyCounters(doc, header[5]);
	LoadChallengeGrid(doc.challengegrid);
	LoadSkins(doc.skins);
	LoadMaps(doc.maps);
	LoadSprayCans(doc.spraycans);
	LoadCups(doc.cups);
	LoadSealedSwaps(doc.sealedswaps);

	// Files of version 0 drop their pending keys and gain 7 nubikeys, so 3 become 10. This has to
	// follow CopyCounters, which would otherwise overwrite the new values. The next save writes
	// the current version, so the bonus is not granted again.
	const bool converted = version == 0;
	if (converted)
	{
		gamedata->pendingkeyrounds = 0;
		gamedata->pendingkeyroundoffset = 0;
		gamedata->keyspending = 0;
		gamedata->nubikeys = static_cast<uint16_t>(gamedata->nubikeys + 7);
	}
	M_FinaliseGameData();
	if (converted)
		CONS_Printf("Gamedata was converted from version %d to version %d\n", 0, GD_VERSION_MINOR);
}

} // namespace yrvo
