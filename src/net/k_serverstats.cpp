// The host's per-player statistics: a table of records by public key with an index, read from and written to
// "srvstats.dat" in the home folder (versions 0 and 1 with 40-byte records, version 2 with 44).
#include "net/k_serverstats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/m_savefile.h"
#include "game/d_main.h"
#include "game/k_profiles.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "sdl/i_system.h"
#include "state/g_state.h"

// Records sit in a vector in the order their keys were first added, and a hash map leads from a
// key to its position there. SV_LoadStats fills both from the file, SV_UpdateStats copies the
// present players' levels and the time into them and has the whole file rewritten, and
// SV_BumpMatchStats raises match counts in memory until a later save. These act on the server
// alone; the lookups work anywhere and change no record in the table.
int64_t (*statsclock)() = [] { return static_cast<int64_t>(std::time(nullptr)); };

namespace
{
constexpr char kHeader[] = "Quelvarine Racing League Server Statistics";
constexpr std::size_t kHeaderLength = sizeof kHeader - 1; // 42, no terminator in the file
constexpr uint8_t kVersion = 2;
// Header, one version byte and a 4-byte record count: 47 bytes, so a version 2 file with two
// records has 47 + 2 * 44 = 135.
constexpr std::size_t kPreambleLength = kHeaderLength + 1 + 4;
constexpr std::size_t kOldRecordLength = 40;
constexpr std::size_t kRecordLength = 44;
constexpr uint16_t kNewPowerLevel = 1000;

using statskey_t = std::array<uint8_t, 32>;

// Public keys are a signature scheme's, not chosen byte by byte: the four words folded together spread them well.
struct StatsKeyHash
{
	std::size_t operator()(const statskey_t &key) const
	{
		uint64_t hash = 0;
		for (std::size_t at = 0; at < key.size(); at += sizeof(uint64_t))
		{
			uint64_t word;
			std::memcpy(&word, key.data() + at, sizeof word);
			hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
		}
		// A product's low bits depend on the low bits of its factors alone, so the high half is
		// folded down into them.
		return static_cast<std::size_t>(hash ^ (hash >> 32));
	}
};

// Records are appended or all cleared together, never removed singly or reordered, because
// trackedindex holds their positions.
std::vector<statsrecord_t> tracked;
std::unordered_map<statskey_t, std::size_t, StatsKeyHash> trackedindex;
bool filekept = false; // the file was read or written: a refresh keeps it current even when empty

statskey_t KeyText(const uint8_t *key)
{
	statskey_t text;
	std::memcpy(text.data(), key, text.size());
	return text;
}

std::string StatsPath()
{
	return std::string(yrvohome) + "/" + SERVERSTATSFILE;
}

// A null key leaves the key bytes zero and gets a new player's level, not the guest's.
statsrecord_t FreshRecord(const uint8_t *key)
{
	statsrecord_t record{};
	if (key)
		std::memcpy(record.key, key, sizeof record.key);
	const uint16_t level = key && PR_IsKeyGuest(key) ? 0 : kNewPowerLevel;
	std::fill(std::begin(record.powerlevels), std::end(record.powerlevels), level);
	record.lastseen = static_cast<uint32_t>(statsclock());
	record.keyhash = quickncasehash(record.key);
	return record;
}

statsrecord_t *Find(const uint8_t *key)
{
	const auto it = trackedindex.find(KeyText(key));
	return it == trackedindex.end() ? nullptr : &tracked[it->second];
}

// The size before the push is the position the new record gets. A key already present keeps its
// first record, and the new one is dropped.
void Append(const statsrecord_t &record)
{
	if (trackedindex.emplace(KeyText(record.key), tracked.size()).second)
		tracked.push_back(record);
}

// The reference holds until the next append, which may move the vector's storage.
statsrecord_t &FindOrCreate(const uint8_t *key)
{
	if (statsrecord_t *record = Find(key))
		return *record;
	Append(FreshRecord(key));
	return tracked.back();
}

// A player whose key the host keeps: in the game, no bot, not the guest.
bool Kept(int32_t slot)
{
	return playeringame[slot] && !players[slot].bot && !PR_IsKeyGuest(players[slot].public_key);
}

uint32_t LE32(const uint8_t *p)
{
	// The top byte is made unsigned first: shifted as an int by 24 it could reach the sign bit.
	return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLE32(std::string &out, uint32_t v)
{
	for (int32_t i = 0; i < 4; i++)
		out.push_back(static_cast<char>(v >> (8 * i)));
}

[[noreturn]] void NotAStatsFile()
{
	const bool dotted = yrvohome[0] == '.';
	I_Error("Not a valid server stats file.\nDelete %s (maybe in %s) and try again.", SERVERSTATSFILE,
		dotted ? "the Quelvarine folder" : yrvohome);
}

void WriteOrFail(const std::string &path, const std::string &bytes)
{
	const savefile_result_t result = FIL_SaveReplacing(path, bytes.data(), bytes.size(), 0644);
	if (result.status != savefile_status_t::ok)
		I_Error("Couldn't save server stats. Are you out of disk space / playing in a protected folder?");
}

void ReadRecords(const std::string &bytes, uint8_t version)
{
	const uint32_t count = LE32(reinterpret_cast<const uint8_t *>(bytes.data()) + kHeaderLength + 1);
	const std::size_t length = version < 2 ? kOldRecordLength : kRecordLength;
	// Dividing the space left avoids a product that could overflow: 127 bytes of version 1 leave
	// 80, room for two records, so a count of 3 is refused. The subtraction relies on SV_LoadStats
	// having checked for a whole preamble.
	if ((bytes.size() - kPreambleLength) / length < count)
		NotAStatsFile();
	// Reserved after the check, so a damaged count cannot ask for more records than the file has
	// room for.
	tracked.reserve(count);
	for (uint32_t i = 0; i < count; i++)
	{
		const auto *p = reinterpret_cast<const uint8_t *>(bytes.data()) + kPreambleLength + i * length;
		statsrecord_t record{};
		std::memcpy(record.key, p, sizeof record.key);
		record.lastseen = LE32(p + 32);
		record.powerlevels[0] = static_cast<uint16_t>(p[36] | (p[37] << 8));
		record.powerlevels[1] = static_cast<uint16_t>(p[38] | (p[39] << 8));
		// Older records end at byte 40; reading on would take the next record's key or run past
		// the data.
		record.matchesplayed = version < 2 ? 0 : LE32(p + 40);
		record.keyhash = quickncasehash(record.key);
		Append(record);
	}
}
} // namespace

// Keys that differ only after a zero byte hash alike, while the table's index compares all 32
// bytes. A lone 'A' counts as 'a' (97): 5381 * 33 = 177573, XOR 97 gives 177604.
uint32_t quickncasehash(const uint8_t *key)
{
	uint32_t hash = 5381;
	for (std::size_t i = 0; i < 32 && key[i]; i++)
		hash = (hash * 33) ^ static_cast<uint32_t>(std::tolower(static_cast<signed char>(key[i])) & 0xFF);
	return hash;
}

// A miss is answered from one static record that the next miss overwrites, so copy it before
// another lookup. A hit refers into the table and holds until the table grows or is cleared.
const statsrecord_t &SV_GetStatsByKey(const uint8_t *key)
{
	if (key)
		if (const statsrecord_t *record = Find(key))
			return *record;
	static statsrecord_t fresh;
	fresh = FreshRecord(key);
	return fresh;
}

const statsrecord_t &SV_GetStatsByPlayerIndex(int32_t slot)
{
	if (slot < 0 || slot >= MAXPLAYERS)
		return SV_GetStatsByKey(nullptr);
	return SV_GetStatsByKey(players[slot].public_key);
}

void SV_LoadStats()
{
	if (!server)
		return;
	std::ifstream in(StatsPath(), std::ios::binary);
	if (!in)
		return;
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The size test comes first: the version byte and the count are read below without further
	// checks.
	if (bytes.size() < kPreambleLength || bytes.compare(0, kHeaderLength, kHeader) != 0)
		NotAStatsFile();
	const uint8_t version = static_cast<uint8_t>(bytes[kHeaderLength]);
	if (version > kVersion)
		I_Error("Existing %s is from the future! (expected %d, got %d)", SERVERSTATSFILE, kVersion, version);
	// The old bytes are backed up before they are parsed, as the next save replaces the file with
	// version 2.
	if (version < kVersion)
		WriteOrFail(StatsPath() + ".bak", bytes);
	tracked.clear();
	trackedindex.clear();
	ReadRecords(bytes, version);
	filekept = true;
}

void SV_SaveStats()
{
	if (!server)
		return;
	// An empty table is written too: a fresh server's start leaves a valid file.
	filekept = true;
	std::string bytes(kHeader, kHeaderLength);
	bytes.reserve(kPreambleLength + kRecordLength * tracked.size());
	bytes.push_back(static_cast<char>(kVersion));
	PutLE32(bytes, static_cast<uint32_t>(tracked.size()));
	for (const statsrecord_t &record : tracked)
	{
		// ReadRecords expects this order, at offsets 0, 32, 36, 38 and 40; a change here needs a
		// new version.
		bytes.append(reinterpret_cast<const char *>(record.key), sizeof record.key);
		PutLE32(bytes, record.lastseen);
		for (uint16_t level : record.powerlevels)
		{
			bytes.push_back(static_cast<char>(level & 0xFF));
			bytes.push_back(static_cast<char>(level >> 8));
		}
		PutLE32(bytes, record.matchesplayed);
	}
	WriteOrFail(StatsPath(), bytes);
}

void SV_UpdateStats()
{
	if (!server || !netgame)
		return;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Kept(slot))
			continue;
		statsrecord_t &record = FindOrCreate(players[slot].public_key);
		record.lastseen = static_cast<uint32_t>(statsclock());
		record.powerlevels[0] = clientpowerlevels[slot][0];
		record.powerlevels[1] = clientpowerlevels[slot][1];
	}
	// Nothing to keep and no file to keep current: nothing is written.
	if (!tracked.empty() || filekept)
		SV_SaveStats();
}

void SV_BumpMatchStats()
{
	if (!server || !netgame)
		return;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Kept(slot) || players[slot].spectator)
			continue;
		const player_t &player = players[slot];
		const bool circuit = gametyperules & GTR_CIRCUIT;
		// Retiring (PF_NOCONTEST) does not void a match already under way: on a circuit, laps of 2
		// still count, laps of 1 do not. The score is looked at only when the circuit rule is off.
		const bool played = (circuit && player.laps > 1) ||
			(!circuit && (gametyperules & GTR_POINTLIMIT) && player.roundscore > 1) || !(player.pflags & PF_NOCONTEST);
		if (played)
			FindOrCreate(player.public_key).matchesplayed++;
	}
}

std::size_t SV_NumTrackedStats()
{
	return tracked.size();
}

// The pointer ends with the next append or reset, and may be null while the table is empty.
const statsrecord_t *SV_TrackedStats()
{
	return tracked.data();
}

void SV_ResetStats()
{
	// Vector and map are emptied together, or the map would point at records that are gone.
	tracked.clear();
	trackedindex.clear();
	filekept = false;
}
