// The Grand Prix backup's body: the cup, the queue played so far, the rank,
// the console player and the bots, refused when the loaded files no longer
// make the same cup.
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/savebuffer.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/p_saveg.h"
#include "playsim/d_player.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
// WriteGame and the two readers share these lengths, so changing one changes the layout of the
// file and older backups stop reading back.
constexpr std::size_t kModIdLength = 64, kCupNameLength = 16, kSkinNameLength = 16;
// Closes the bot list. The reading loop stops at a byte of MAXPLAYERS or more, and ReadPlayers
// then accepts this value alone, so it must stay above the slot numbers.
constexpr uint8_t kBotsEnd = 0xFE;
constexpr uint32_t kMarathonRestartTics = 175;
constexpr uint8_t MA_INGAME = 0x02, MA_NOCUTSCENES = 0x08;

// The text cut at max bytes, then its 0 byte.
void WriteCut(savebuffer_t *save, const char *text, std::size_t max)
{
	// The 0 byte comes on top of max: a limit of 63 takes up to 64 bytes and 31 up to 32, which is
	// what ReadQueue's two buffers hold.
	P_WriteBytes(save, text, strnlen(text, max));
	P_WriteU8(save, 0);
}

bool ValidMap(int32_t map)
{
	// The range test has to come first, as it guards the array index; a number within range can
	// still have no header.
	return map >= 0 && map < nummapheaders && mapheaderinfo[map];
}

uint32_t MapHash(int32_t map)
{
	// Reads the header without a check, so callers test ValidMap first. Hashing the lump name lets
	// a queue entry be compared without relying on map numbers.
	return quickncasehash(mapheaderinfo[map]->lumpname, 64);
}

const char *SkinName(int32_t skin)
{
	// An index out of range gives the name of skin 0, so there is a name to write in every case.
	return skins[skin >= 0 && skin < numskins ? skin : 0].name;
}

cupheader_t *FindCup(const char *name)
{
	const uint32_t hash = quickncasehash(name, kCupNameLength);
	// The hash skips most names cheaply; the strcmp then settles it, since two names can share a
	// hash. The first match in the list wins.
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (cup->namehash == hash && !std::strcmp(cup->name, name))
			return cup;
	return nullptr;
}

void WriteQueueEntry(savebuffer_t *save, const roundentry_t &entry)
{
	// An entry without a map still takes the flag byte and four hash bytes of an ordinary entry,
	// so the entries after it stay aligned for the reader.
	if (!ValidMap(entry.mapnum))
	{
		P_WriteU8(save, 0);
		P_WriteU32(save, 0);
		return;
	}
	P_WriteU8(save, entry.replaced ? 1 : 0);
	if (!entry.replaced)
	{
		P_WriteU32(save, MapHash(entry.mapnum));
		return;
	}
	// A replaced entry can't be rebuilt from the cup, so its map and gametype are stored by name.
	// For an unknown gametype 7, 1000 + 7 gives "1007", cut to "007", and the text becomes "bad GT
	// 007".
	WriteCut(save, mapheaderinfo[entry.mapnum]->lumpname, 63);
	if (entry.gametype < MAXGAMETYPES && gametypes[entry.gametype])
		WriteCut(save, gametypes[entry.gametype]->name, 31);
	else
		WriteCut(save, ("bad GT " + std::to_string(1000 + entry.gametype).substr(1)).c_str(), 31);
}

void WriteGame(savebuffer_t *save)
{
	// The mod ID leads the body so that both readers can turn down another mod's backup before
	// they interpret anything else.
	P_WriteStringN(save, timeattackfolder, kModIdLength);
	P_WriteU8(save, grandprixinfo.gamespeed);
	P_WriteU8(save, grandprixinfo.encore);
	P_WriteU8(save, grandprixinfo.masterbots);
	// Both readers step over these four bytes; ReadRank takes the places from the single byte
	// written further down.
	P_WriteU32(save, grandprixinfo.rank.places);
	WriteCut(save, grandprixinfo.cup ? grandprixinfo.cup->name : "", kCupNameLength);

	P_WriteU8(save, roundqueue.position);
	P_WriteU8(save, roundqueue.size);
	P_WriteU8(save, roundqueue.roundnum);
	for (int32_t i = 0; i < roundqueue.size && i < ROUNDQUEUE_MAX; i++)
		WriteQueueEntry(save, roundqueue.entries[i]);

	const gpRank_t &rank = grandprixinfo.rank;
	P_WriteU8(save, rank.places);
	P_WriteU32(save, rank.continues);
	P_WriteU32(save, rank.rings);
	P_WriteU32(save, rank.points);
	P_WriteU32(save, rank.laps);
	P_WriteU8(save, rank.emerald);
	P_WriteU8(save, 0); // ranked levels: the rank keeps none yet

	// The in-game bit is dropped from the stored mode: 0x0A is saved as 0x08. The time gains 175
	// tics unless MA_NOCUTSCENES is set, so 1000 becomes 1175.
	P_WriteU8(save, marathonmode & ~MA_INGAME);
	P_WriteU32(save, marathontime + ((marathonmode & MA_NOCUTSCENES) ? 0 : kMarathonRestartTics));

	const player_t &me = players[consoleplayer];
	// One life is taken off in the file itself: 3 lives are stored as 2, and ReadPlayers puts that
	// number into savedata.lives unchanged.
	P_WriteU8(save, static_cast<uint8_t>(me.lives - 1));
	P_WriteU32(save, me.score);
	P_WriteI16(save, static_cast<int16_t>(me.totalring));
	P_WriteStringN(save, SkinName(me.skin), kSkinNameLength);
	const bool hasfollower = me.followerskin >= 0 && me.followerskin < netsavehooks.follower_count();
	P_WriteStringN(save, hasfollower ? netsavehooks.follower_name(me.followerskin) : "None", kSkinNameLength);
	P_WriteU16(save, me.dye);
	P_WriteU16(save, me.followercolor);

	// Each bot is preceded by its slot number, so gaps between bots survive the round trip.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || !players[i].bot)
			continue;
		P_WriteU8(save, static_cast<uint8_t>(i));
		P_WriteStringN(save, SkinName(players[i].skin), kSkinNameLength);
		P_WriteU8(save, players[i].botstate.difficulty);
		P_WriteU8(save, players[i].botstate.rival ? 1 : 0);
		P_WriteU32(save, players[i].score);
	}
	P_WriteU8(save, kBotsEnd);
	P_ArchiveLuabanksAndConsistency(save);
}

// Why the file no longer fits; empty once it does.
struct refusal_t
{
	std::string message;
};

bool Refuse(refusal_t *why, std::string message)
{
	// Returns false so that a reader can store its reason and leave in a single return statement.
	why->message = std::move(message);
	return false;
}

std::string Cup(const char *name)
{
	return "P_UnArchiveSPGame: Cup \"" + std::string(name) + "\"";
}

bool ReadQueue(savebuffer_t *save, const char *cupname, refusal_t *why)
{
	// The queue must already hold the cup's own rounds, because the file is checked against them.
	// The size from the file is compared but never stored, which also keeps the loop below within
	// the entries the cup filled.
	const uint8_t expected = roundqueue.size;
	roundqueue.position = P_ReadU8(save);
	const uint8_t size = P_ReadU8(save);
	roundqueue.roundnum = P_ReadU8(save);
	if (size != expected)
		return Refuse(why,
			Cup(cupname) + "'s level composition has changed between game launches (" + std::to_string(expected) +
				" expected, got " + std::to_string(size) + ").\n");
	// The position counts from 1, so the current round is at index position - 1. An empty queue is
	// refused here too, as no position fits 1 to 0.
	if (roundqueue.position < 1 || roundqueue.position > size)
		return Refuse(why,
			"P_UnArchiveSPGame: Position " + std::to_string(roundqueue.position) + "/" + std::to_string(size) +
				" in the round queue is invalid.\n");
	for (uint32_t i = 0; i < size; i++)
	{
		roundentry_t &entry = roundqueue.entries[i];
		const std::string at = std::to_string(i) + "/" + std::to_string(size);
		const std::string differs = Cup(cupname) +
			"'s level composition has changed between game launches (differs at queue entry " + at + ").\n";
		entry.replaced = P_ReadU8(save);
		if (entry.replaced == 1)
		{
			// Only rounds up to the current one may be replaced: at position 3, indices 0 to 2
			// pass and index 3 is refused.
			if (i >= roundqueue.position)
				return Refuse(why,
					Cup(cupname) + "'s level composition is invalid (has been overridden at entry " + at +
						", ahead of the queue head " + std::to_string(roundqueue.position) + ").\n");
			char mapname[64], typename_[32];
			P_ReadString(save, mapname, sizeof(mapname));
			P_ReadString(save, typename_, sizeof(typename_));
			const uint16_t map = G_MapNumber(mapname);
			if (save->failed || !ValidMap(map))
				return Refuse(why, differs);
			const int32_t type = G_GetGametypeByName(typename_);
			if (type < 0)
				return Refuse(why,
					Cup(cupname) + "'s level composition is invalid (unknown gametype \"" + typename_ +
						"\" at overridden entry " + at + ").\n");
			entry.mapnum = map;
			entry.gametype = static_cast<uint16_t>(type);
			continue;
		}
		entry.replaced = 0;
		// The hash is read before the rank-gated test so that the cursor moves on even when the
		// comparison is skipped. A gated entry is compared only if it is the current round: at
		// position 5, that is index 4.
		const uint32_t hash = P_ReadU32(save);
		if (entry.rankgated && i + 1 != roundqueue.position)
			continue;
		if (!ValidMap(entry.mapnum) || MapHash(entry.mapnum) != hash)
			return Refuse(why, differs);
	}
	return !save->failed;
}

bool ReadRank(savebuffer_t *save, const char *cupname, refusal_t *why)
{
	gpRank_t &rank = grandprixinfo.rank;
	// These reads must follow the order and widths of the rank part of WriteGame.
	rank.places = P_ReadU8(save);
	rank.continues = P_ReadU32(save);
	rank.rings = P_ReadU32(save);
	rank.points = P_ReadU32(save);
	rank.laps = P_ReadU32(save);
	rank.emerald = P_ReadU8(save) != 0;
	const uint8_t levels = P_ReadU8(save);
	if (levels != 0) // the rank keeps no levels yet: a file with some is not this program's
		return Refuse(why,
			Cup(cupname) + "'s level composition has changed between game launches (" + std::to_string(levels) +
				" levels ranked VS 0).\n");
	return !save->failed;
}

bool ReadPlayers(savebuffer_t *save, refusal_t *why)
{
	// The player's values go into savedata, not into the players array; the saved dye arrives as
	// savedata.skincolor.
	marathonmode = P_ReadU8(save);
	marathontime = P_ReadU32(save);
	savedata.lives = P_ReadU8(save);
	savedata.score = P_ReadU32(save);
	savedata.totalring = static_cast<uint16_t>(P_ReadI16(save));
	char name[kSkinNameLength + 1];
	P_ReadStringN(save, name, sizeof(name), kSkinNameLength);
	const int32_t skin = R_SkinAvailableEx(name, false);
	// Tested before the skin result, so a short file is reported as damaged and not as a missing
	// character.
	if (save->failed)
		return false;
	if (skin < 0)
		return Refuse(why, "P_UnArchivePlayer: Character \"" + std::string(name) + "\" is not currently loaded.\n");
	savedata.skin = static_cast<uint8_t>(skin);
	P_ReadStringN(save, name, sizeof(name), kSkinNameLength);
	savedata.followerskin = netsavehooks.follower_available(name);
	savedata.skincolor = P_ReadU16(save);
	savedata.followercolor = P_ReadU16(save);

	// Clears every slot first, so a slot the file doesn't list can't keep a bot from an earlier
	// load.
	for (savedata_bot_t &bot : savedata.bots)
		bot = savedata_bot_t{};
	const uint8_t fallback = R_BotDefaultSkin();
	uint8_t slot;
	// The slot bound is what makes the index into savedata.bots valid.
	for (slot = P_ReadU8(save); slot < MAXPLAYERS && !save->failed; slot = P_ReadU8(save))
	{
		savedata_bot_t &bot = savedata.bots[slot];
		bot.valid = true;
		P_ReadStringN(save, name, sizeof(name), kSkinNameLength);
		const int32_t botskin = R_SkinAvailableEx(name, false);
		// A missing bot character is replaced with a warning, whereas a missing player character
		// refuses the whole load.
		if (botskin < 0 && !save->failed)
			CONS_Alert(ALERT_WARNING,
				"P_UnArchivePlayer: Bot's character \"%s\" was not loaded, replacing with default \"%s\".\n", name,
				SkinName(fallback));
		bot.skin = botskin < 0 ? fallback : static_cast<uint8_t>(botskin);
		bot.difficulty = P_ReadU8(save);
		bot.rival = P_ReadU8(save) != 0;
		bot.score = P_ReadU32(save);
		if (save->failed)
			return false;
	}
	// The list ends with its mark, or the file is damaged.
	if (slot != kBotsEnd)
		save->failed = true;
	return !save->failed;
}

bool ReadGame(savebuffer_t *save, refusal_t *why)
{
	char modid[kModIdLength + 1];
	P_ReadStringN(save, modid, sizeof(modid), kModIdLength);
	if (save->failed || std::strcmp(modid, timeattackfolder))
		return Refuse(why, "P_UnArchiveSPGame: Corrupt mod ID.\n");
	// Global state is overwritten from here on, so a later failure leaves it half filled until
	// P_LoadGame resets it.
	grandprixinfo = grandprixinfo_t{};
	grandprixinfo.gp = true;
	grandprixinfo.gamespeed = P_ReadU8(save);
	grandprixinfo.encore = P_ReadU8(save) != 0;
	grandprixinfo.masterbots = P_ReadU8(save) != 0;
	P_ReadU32(save);
	char cupname[kCupNameLength + 1];
	P_ReadStringN(save, cupname, sizeof(cupname), kCupNameLength + 1);
	if (save->failed)
		return false;
	grandprixinfo.cup = FindCup(cupname);
	if (!grandprixinfo.cup)
		return Refuse(why, Cup(cupname) + " is not currently loaded.\n");
	// The queue is rebuilt from the cup as loaded now, which needs the encore flag read above.
	// ReadQueue then checks the file against it, and the three readers must run in this order
	// because they share one cursor.
	roundqueue = roundqueue_t{};
	G_GPCupIntoRoundQueue(grandprixinfo.cup, 0, grandprixinfo.encore);
	if (!ReadQueue(save, cupname, why) || !ReadRank(save, cupname, why) || !ReadPlayers(save, why))
		return false;
	return P_UnArchiveLuabanksAndConsistency(save);
}
} // namespace

void P_SaveGame(std::vector<uint8_t> &out)
{
	std::vector<uint8_t> storage(2048);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, storage.data(), storage.size());
	WriteGame(&save);
	if (save.failed)
	{
		CONS_Alert(ALERT_ERROR, "The Grand Prix backup did not fit its buffer.\n");
		return;
	}
	// Appends only the bytes used, after whatever the caller already put in out; on failure out is
	// left as it was.
	out.insert(out.end(), save.buffer, save.p);
}

bool P_LoadGame(const uint8_t *body, std::size_t length)
{
	// The intermission and game state are ended before the body is looked at, so this happens even
	// when the load is refused.
	gameflowhooks.end_intermission();
	gamestate = GS_NULL;
	std::vector<uint8_t> bytes(body, body + length);
	savebuffer_t save;
	uint8_t none = 0;
	// An empty vector may have a null data pointer, so the address of a local byte is passed
	// instead. If the setup still fails, the buffer is given no bytes to read.
	if (!P_SaveBufferFromExisting(&save, bytes.empty() ? &none : bytes.data(), bytes.size()))
		save = savebuffer_t{&none, &none, &none, 0};
	refusal_t why;
	if (ReadGame(&save, &why))
		return true;
	if (!why.message.empty())
		CONS_Alert(ALERT_ERROR, "%s", why.message.c_str());
	else if (save.failed)
		CONS_Alert(ALERT_ERROR, "P_UnArchiveSPGame: The file is damaged.\n");
	// Undoes the partial load: without this, a refused backup would leave the Grand Prix flag, the
	// queue or the marathon mode set.
	savedata.lives = 0;
	roundqueue.size = 0;
	grandprixinfo.gp = false;
	marathonmode = 0;
	return false;
}

bool P_GetBackupCupData(const uint8_t *body, std::size_t length, cupheader_t **cup, uint8_t *difficulty)
{
	// Reads only the head of the body, in the same order as ReadGame, and leaves the running
	// game's state alone. The two must be changed together.
	std::vector<uint8_t> bytes(body, body + length);
	savebuffer_t save;
	if (!P_SaveBufferFromExisting(&save, bytes.data(), bytes.size()))
		return false;
	char modid[kModIdLength + 1];
	P_ReadStringN(&save, modid, sizeof(modid), kModIdLength);
	*cup = nullptr;
	if (save.failed || std::strcmp(modid, timeattackfolder))
		return false;
	*difficulty = P_ReadU8(&save);
	P_ReadU8(&save); // encore
	// Master bots override the stored speed: a speed of 1 with this byte at 1 reports difficulty
	// 3.
	if (P_ReadU8(&save) == 1)
		*difficulty = 3;
	P_ReadU32(&save);
	char cupname[kCupNameLength + 1];
	P_ReadStringN(&save, cupname, sizeof(cupname), kCupNameLength + 1);
	if (save.failed)
		return false;
	*cup = FindCup(cupname);
	// A cup that isn't loaded gives false even though the bytes were read in full; difficulty has
	// been written by then.
	return *cup != nullptr;
}
