/*
 * Keeps the player profiles in one list, where slot 0 is the guest and the following slots come
 * from the profiles file. PR_LoadProfiles has to run before a profile is applied, because the
 * apply functions fall back on slot 0 without testing it. Applying copies a profile into the
 * console variables of one split-screen player. Those variables remember the choice as a slot
 * number, so deleting a profile also has to renumber them. Saving turns the list into JSON records
 * behind a fixed header, with colours stored by name, and loading reverses this; a damaged file is
 * fatal.
 */
#include "game/k_profiles.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/m_savefile.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_jsonrecord.h"
#include "info/info_followers.h"
#include "io/streams.hpp"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "net/k_eddsa.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "sdl/i_system.h"
#include "state/d_netstate.h"

// Filled from slot 0 without gaps, with unused slots null. The list owns its profiles, and
// numprofiles counts the slots in use.
profile_t *profilesList[MAXPROFILES];
uint8_t numprofiles = 0;

namespace
{

constexpr uint8_t allZero[PROFILEPUBKEYLEN] = {};
// Written in front of the records and compared in full on loading, trailing zeros included.
// Changing a byte makes existing files count as corrupt.
constexpr char PROFILEHEADER[12] = {'Q', 'U', 'E', 'L', 'P', 'R', 'F', 'L', 0, 0, 0, 0};
constexpr int32_t TALKCONTROL = gc_talk;

template <std::size_t N>
void CopyName(char (&field)[N], const char *text)
{
	// Text longer than N - 1 characters is cut, and the field always ends in a terminator.
	std::snprintf(field, N, "%s", text ? text : "");
}

uint8_t DefaultFov()
{
	// Reads the variable's default text rather than its current value, so a changed setting
	// doesn't carry over into new profiles.
	return static_cast<uint8_t>(std::atoi(cv_dummyprofilefov.defaultvalue));
}

void FreeProfile(profile_t *p)
{
	if (!p)
		return;
	// Wiped while the memory is still owned. Unlike a plain memset before a free, sodium_memzero
	// isn't optimised away.
	sodium_memzero(p->secretkey, sizeof p->secretkey);
	Z_Free(p);
}

profile_t *NewProfile(const char *prname, const char *pname, const char *sname, uint16_t col, const char *fname,
	uint16_t fcol)
{
	// Zeroed memory gives the fields not set below, such as wins, rounds and the toggles, a
	// defined start.
	auto *p = static_cast<profile_t *>(Z_Calloc(sizeof(profile_t), ZT_STATIC, nullptr));
	p->version = PROFILEVER;
	CopyName(p->profilename, prname);
	CopyName(p->playername, pname);
	CopyName(p->skinname, sname);
	p->color = col;
	CopyName(p->followername, fname);
	p->followercolor = fcol;
	p->rumble = true;
	p->fov = DefaultFov();
	return p;
}

profile_t *MakeGuest()
{
	return PR_MakeProfile(GUESTPROFILENAME, "Guest", "bolzan", 0, "none", FOLLOWERCOLOR_MATCH, gamecontroldefault,
		true);
}

// The record of profile num for applying: the guest (0) when num names none.
uint8_t ChooseProfile(uint8_t num, bool loud)
{
	// A loud request on a dedicated server gets the guest without a message. The guest's slot
	// isn't tested here, so it must already be filled.
	if (num < numprofiles && profilesList[num] && !(loud && dedicated))
		return num;
	if (loud && !dedicated)
		CONS_Printf("Profile '%d' could not be loaded as it does not exist. Guest Profile will be loaded instead.\n",
			num);
	return 0;
}

void SetIdentity(const profile_t &p, uint8_t player)
{
	CV_StealthSet(&cv_skin[player], p.skinname);
	CV_StealthSetValue(&cv_playercolor[player], p.color);
	CV_StealthSet(&cv_playername[player], p.playername);
	CV_StealthSet(&cv_follower[player], p.followername);
	CV_StealthSetValue(&cv_followercolor[player], p.followercolor);
}

void RememberChoice(uint8_t num, uint8_t player)
{
	CV_StealthSetValue(&cv_lastprofile[player], num);
	// Only the first player's choice is also the current profile.
	if (player == 0)
		CV_StealthSetValue(&cv_currprofile, num);
}

} // namespace

uint8_t PR_GetNumProfiles()
{
	return numprofiles;
}

void PR_GenerateProfileKeys(profile_t *p)
{
	if (!crypto_eddsa_new_key_pair(p->secretkey, p->publickey))
		I_Error("PR_GenerateProfileKeys: key pair failed");
}

profile_t *PR_MakeProfile(const char *prname, const char *pname, const char *sname, uint16_t col, const char *fname,
	uint16_t fcol, const int32_t (*controlarray)[MAXINPUTMAPPING], bool guest)
{
	profile_t *p = NewProfile(prname, pname, sname, col, fname, fcol);
	// The guest goes without a key pair.
	if (!guest)
		PR_GenerateProfileKeys(p);
	// Copies the whole table, so controlarray must have as many rows as p->controls.
	std::memcpy(p->controls, controlarray, sizeof p->controls);
	return p;
}

profile_t *PR_MakeProfileFromPlayer(const char *prname, const char *pname, const char *sname, uint16_t col,
	const char *fname, uint16_t fcol, uint8_t pnum)
{
	profile_t *p = NewProfile(prname, pname, sname, col, fname, fcol);
	PR_GenerateProfileKeys(p);
	std::memcpy(p->controls, gamecontrol[pnum], sizeof p->controls);
	p->kickstartaccel = cv_kickstartaccel[pnum].value != 0;
	p->autoroulette = cv_autoroulette[pnum].value != 0;
	p->litesteer = cv_litesteer[pnum].value != 0;
	p->autoring = cv_autoring[pnum].value != 0;
	p->rumble = cv_rumble[pnum].value != 0;
	// The variable holds 16.16 fixed point: 5898240 / 65536 gives 90.
	p->fov = static_cast<uint8_t>(cv_fov[pnum].value / 65536);
	return p;
}

bool PR_AddProfile(profile_t *p)
{
	// On success the list takes ownership of p. When it is full, p remains the caller's to free.
	if (numprofiles >= MAXPROFILES)
		return false;
	profilesList[numprofiles++] = p;
	CONS_Printf("Profile '%s' added\n", p->profilename);
	return true;
}

profile_t *PR_GetProfile(int32_t num)
{
	return num >= 0 && num < numprofiles ? profilesList[num] : nullptr;
}

bool PR_DeleteProfile(int32_t num)
{
	// Slot 0 is refused because the guest must stay available as the fallback.
	if (num < 1 || num >= numprofiles)
		return false;
	profile_t *deleted = profilesList[num];
	// The profile leaves the list before saving, since the file is built from the list, but it
	// isn't freed until the save has succeeded. Otherwise the undo below would have nothing to put
	// back.
	std::move(profilesList + num + 1, profilesList + numprofiles, profilesList + num);
	profilesList[--numprofiles] = nullptr;
	if (!PR_SaveProfiles(false))
	{
		// The file still holds the profile: so does the list.
		std::move_backward(profilesList + num, profilesList + numprofiles, profilesList + numprofiles + 1);
		profilesList[num] = deleted;
		numprofiles++;
		return false;
	}

	// Choices are slot numbers, and those behind the gap have moved down by one. After deleting
	// slot 2, a choice of 3 becomes 2 and still names the same profile; a choice of 2 itself
	// becomes whenDeleted, which is the guest for players and -1 for cv_currprofile.
	const auto renumber = [num](consvar_t &var, int32_t whenDeleted) {
		if (var.value > num)
			CV_StealthSetValue(&var, var.value - 1);
		else if (var.value == num)
			CV_StealthSetValue(&var, whenDeleted);
	};
	for (consvar_t &var : cv_lastprofile)
		renumber(var, 0);
	renumber(cv_ttlprofilen, 0);
	renumber(cv_currprofile, -1);
	FreeProfile(deleted);
	return true;
}

void PR_InitNewProfile()
{
	char name[PROFILENAMELEN + 1];
	// Starts at the letter matching the number of profiles besides the guest: with the guest and
	// two others, PRFC is tried first. A taken name moves on to the next letter, and Z is followed
	// by A.
	char letter = static_cast<char>('A' + std::max(numprofiles - 1, 0));
	for (;;)
	{
		std::snprintf(name, sizeof name, "PRF%c", letter);
		bool taken = false;
		for (uint8_t i = 0; i < numprofiles && !taken; i++)
			taken = profilesList[i] && !std::strcmp(profilesList[i]->profilename, name);
		if (!taken)
			break;
		letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1);
	}
	// Tested before the profile is made, because PR_AddProfile would refuse it and leave it
	// without an owner.
	if (numprofiles >= MAXPROFILES)
		return;
	PR_AddProfile(PR_MakeProfile(name, "Guest", "bolzan", 0, "none", FOLLOWERCOLOR_MATCH, gamecontroldefault, false));
}

void PR_ApplyProfilePreferences(const profile_t &p, uint8_t playernum)
{
	if (playernum >= MAXSPLITSCREENPLAYERS)
		return;
	CV_StealthSetValue(&cv_kickstartaccel[playernum], p.kickstartaccel ? 1 : 0);
	CV_StealthSetValue(&cv_autoroulette[playernum], p.autoroulette ? 1 : 0);
	CV_StealthSetValue(&cv_litesteer[playernum], p.litesteer ? 1 : 0);
	CV_StealthSetValue(&cv_autoring[playernum], p.autoring ? 1 : 0);
	CV_StealthSetValue(&cv_rumble[playernum], p.rumble ? 1 : 0);
	// Set as text, not as a number, because the variable's own value is scaled by 65536. A uint8_t
	// needs at most three digits, so the buffer suffices.
	char fov[8];
	std::snprintf(fov, sizeof fov, "%u", p.fov);
	CV_StealthSet(&cv_fov[playernum], fov);
}

void PR_ApplyProfile(uint8_t profilenum, uint8_t playernum)
{
	if (playernum >= MAXSPLITSCREENPLAYERS)
		return;
	// From here on num is a usable slot, possibly the guest's. The same number is remembered at
	// the end, so a missing profile isn't recorded as the player's choice.
	const uint8_t num = ChooseProfile(profilenum, true);
	const profile_t &p = *profilesList[num];
	SetIdentity(p, playernum);
	PR_ApplyProfilePreferences(p, playernum);
	G_ApplyControlScheme(playernum, p.controls);
	RememberChoice(num, playernum);
}

void PR_ApplyProfileLight(uint8_t profilenum, uint8_t playernum)
{
	if (playernum >= MAXSPLITSCREENPLAYERS)
		return;
	// Sets only name, skin, colours and follower. Controls, preferences and the remembered choice
	// stay as they were, and a missing profile gives the guest without a message.
	SetIdentity(*profilesList[ChooseProfile(profilenum, false)], playernum);
}

void PR_ApplyProfilePretend(uint8_t profilenum, uint8_t playernum)
{
	if (playernum >= MAXSPLITSCREENPLAYERS)
		return;
	// The reverse of the light form: the choice is remembered, but none of the profile's settings
	// are applied.
	RememberChoice(ChooseProfile(profilenum, true), playernum);
}

uint8_t PR_GetProfileNum(const profile_t *p)
{
	for (uint8_t i = 0; i < numprofiles; i++)
		if (profilesList[i] == p)
			return i;
	// A pointer that isn't in the list gives the guest's number, so callers can't tell the two
	// apart.
	return 0;
}

int32_t PR_ProfileUsedBy(const profile_t *p)
{
	const uint8_t num = PR_GetProfileNum(p);
	for (int32_t player = 0; player < MAXSPLITSCREENPLAYERS; player++)
		if (cv_lastprofile[player].value == num)
			return player;
	return -1;
}

profile_t *PR_GetLocalPlayerProfile(int32_t player)
{
	if (player < 0 || player >= MAXSPLITSCREENPLAYERS)
		return nullptr;
	return PR_GetProfile(cv_lastprofile[player].value);
}

profile_t *PR_GetPlayerProfile(const player_t *player)
{
	// In demo playback no player is matched to a local profile. The range test comes before the
	// subtraction below, which has meaning only for a pointer into players.
	if (!player || demo.playback || player < players || player >= players + MAXPLAYERS)
		return nullptr;
	const int32_t slot = static_cast<int32_t>(player - players);
	for (int32_t local = 0; local <= splitscreen && local < MAXSPLITSCREENPLAYERS; local++)
		if (g_localplayers[local] == slot)
			return PR_GetLocalPlayerProfile(local);
	return nullptr;
}

bool PR_IsLocalPlayerGuest(int32_t player)
{
	return player >= 0 && player < MAXSPLITSCREENPLAYERS && cv_lastprofile[player].value == 0;
}

bool PR_IsKeyGuest(const uint8_t *key)
{
	// Compares PROFILEPUBKEYLEN bytes, so key must point to at least that many.
	return std::memcmp(key, allZero, sizeof allZero) == 0;
}

const char *GetPrettyQVID(const uint8_t *key, bool brief)
{
	// One buffer serves all calls: the next call overwrites the text, so callers that need it
	// longer must copy it.
	static char text[PROFILEPUBKEYLEN * 2 + 1];
	static constexpr char digits[] = "0123456789ABCDEF";
	if (!key)
		return nullptr;
	const std::size_t bytes = brief ? 8 : PROFILEPUBKEYLEN;
	for (std::size_t i = 0; i < bytes; i++)
	{
		// High half first, so 0x3F becomes 3F. The brief form covers the first 8 bytes, which make
		// 16 digits.
		text[i * 2] = digits[key[i] >> 4];
		text[i * 2 + 1] = digits[key[i] & 15];
	}
	text[bytes * 2] = '\0';
	return text;
}

uint8_t *FromPrettyQVID(uint8_t *dest, const char *text)
{
	if (!text || std::strlen(text) != PROFILEPUBKEYLEN * 2)
		return nullptr;
	uint8_t bytes[PROFILEPUBKEYLEN];
	for (std::size_t i = 0; i < PROFILEPUBKEYLEN; i++)
	{
		const char pair[3] = {text[i * 2], text[i * 2 + 1], '\0'};
		char *end = nullptr;
		const long value = std::strtol(pair, &end, 16);
		// strtol skips leading spaces and accepts a sign, so " 5" and "+5" would pass the end test
		// alone; the first character must therefore be a hex digit itself. The end test catches a
		// bad second character.
		if (end != pair + 2 || !std::isxdigit(static_cast<unsigned char>(pair[0])))
			return nullptr;
		bytes[i] = static_cast<uint8_t>(value);
	}
	// Copied only once the whole text has been read, so dest is unchanged when the function
	// returns null.
	std::memcpy(dest, bytes, sizeof bytes);
	return dest;
}

void PR_ResetProfiles()
{
	// Goes through the whole array rather than numprofiles slots; FreeProfile accepts the empty
	// ones.
	for (profile_t *&p : profilesList)
	{
		FreeProfile(p);
		p = nullptr;
	}
	numprofiles = 0;
	// The profile choices go with the profiles: a level load applies them.
	for (consvar_t *var : {&cv_currprofile, &cv_ttlprofilen})
		CV_StealthSet(var, var->defaultvalue);
	for (consvar_t &var : cv_lastprofile)
		CV_StealthSet(&var, var.defaultvalue);
}

namespace yrvo
{

using nlohmann::json;

// clang-format off
// Keys in byte order, the order the document keeps them.
#define RECORDS_FIELDS(F) F(rounds) F(wins)
#define PREFERENCES_FIELDS(F) F(autoring) F(autoroulette) F(fov) F(kickstartaccel) F(litesteer) F(rumble)
#define PROFILE_FIELDS(F) F(colorname) F(controls) F(followercolorname) F(followername) F(playername) \
	F(preferences) F(profilename) F(publickey) F(records) F(secretkey) F(skinname) F(version)
#define PROFILES_FIELDS(F) F(profiles)
// clang-format on

YRVO_JSON_RECORD(ProfileRecordsJson, RECORDS_FIELDS)
YRVO_JSON_RECORD(ProfilePreferencesJson, PREFERENCES_FIELDS)
YRVO_JSON_RECORD(ProfileJson, PROFILE_FIELDS)
YRVO_JSON_RECORD(ProfilesJson, PROFILES_FIELDS)

namespace
{

std::string FollowerColourName(uint16_t colour)
{
	switch (colour)
	{
	case 0: return "Default";
	case FOLLOWERCOLOR_MATCH: return "Match";
	case FOLLOWERCOLOR_OPPOSITE: return "Opposite";
	// A number outside the colour table is saved without a name, which FollowerColour reads back
	// as Match.
	default: return colour < numskincolors ? skincolors[colour].name : "";
	}
}

// The first colour of that exact name usable for a zuda; none when there is none.
std::optional<uint16_t> UsableColour(const std::string &name)
{
	for (int32_t c = 0; c < numskincolors; c++)
		if (name == skincolors[c].name && K_ColorUsable(static_cast<uint16_t>(c), false, false))
			return static_cast<uint16_t>(c);
	return std::nullopt;
}

uint16_t FollowerColour(const std::string &name)
{
	if (name == "Match" || name.empty())
		return FOLLOWERCOLOR_MATCH;
	if (name == "Opposite")
		return FOLLOWERCOLOR_OPPOSITE;
	if (name == "Default")
		return 0;
	// A colour that is unknown or can't be used falls back on Match instead of failing the load.
	return UsableColour(name).value_or(FOLLOWERCOLOR_MATCH);
}

std::vector<int64_t> KeyBytes(const uint8_t *key, std::size_t length)
{
	return std::vector<int64_t>(key, key + length);
}

ProfileJson ProfileEntry(const profile_t &p)
{
	ProfileJson entry{};
	// The entry is written in the current layout whatever version the profile was loaded with, so
	// a converted profile isn't converted again next time.
	entry.version = PROFILEVER;
	entry.profilename = p.profilename;
	entry.playername = p.playername;
	entry.publickey = KeyBytes(p.publickey, sizeof p.publickey);
	entry.secretkey = KeyBytes(p.secretkey, sizeof p.secretkey);
	entry.skinname = p.skinname;
	// Stored by name because the number is only a position in skincolors.
	entry.colorname = p.color < numskincolors ? skincolors[p.color].name : "";
	entry.followername = p.followername;
	entry.followercolorname = FollowerColourName(p.followercolor);
	entry.records = {p.wins, p.rounds};
	entry.preferences = {p.kickstartaccel != 0, p.autoroulette != 0, p.litesteer != 0, p.autoring != 0, p.rumble != 0,
		p.fov};
	for (const auto &control : p.controls)
		entry.controls.emplace_back(std::begin(control), std::end(control));
	return entry;
}

// A key of the file: absent (all zero) or exactly its length of bytes.
void ReadKey(const std::vector<int64_t> &from, uint8_t *key, std::size_t length, const char *what)
{
	if (from.empty())
		return;
	if (from.size() != length)
		throw std::runtime_error(fmt::format("{} has {} bytes, not {}", what, from.size(), length));
	for (std::size_t i = 0; i < length; i++)
	{
		// Tested before the cast, which would turn 256 into 0 without notice.
		if (from[i] < 0 || from[i] > 255)
			throw std::runtime_error(fmt::format("{} holds a value outside 0-255", what));
		key[i] = static_cast<uint8_t>(from[i]);
	}
}

void ReadControls(const std::vector<std::vector<int64_t>> &from, int32_t (*controls)[MAXINPUTMAPPING])
{
	if (from.empty())
		return;
	// A wrong number of rows or keys is an error, while a single key out of range below just
	// becomes 0. The unary plus turns the enumerator into an int that fmt can print.
	if (from.size() != num_gamecontrols)
		throw std::runtime_error(fmt::format("controls has {} rows, not {}", from.size(), +num_gamecontrols));
	for (std::size_t c = 0; c < from.size(); c++)
	{
		if (from[c].size() != MAXINPUTMAPPING)
			throw std::runtime_error(fmt::format("control {} has {} keys, not {}", c, from[c].size(), MAXINPUTMAPPING));
		for (std::size_t k = 0; k < MAXINPUTMAPPING; k++)
			controls[c][k] = from[c][k] >= 0 && from[c][k] < NUMINPUTS ? static_cast<int32_t>(from[c][k]) : 0;
	}
}

void ConvertVersion(profile_t &p)
{
	const uint8_t stored = p.version;
	// Steps for version 1 alone. A field of view of exactly 90 becomes 100, while 95 is kept.
	if (stored == 1)
	{
		p.litesteer = false;
		if (p.fov == 90)
			p.fov = 100;
		// Talk gets its default keys only when its whole row is 0, so a binding the player made
		// survives.
		const int32_t *talk = p.controls[TALKCONTROL];
		if (std::all_of(talk, talk + MAXINPUTMAPPING, [](int32_t key) { return key == 0; }))
			std::memcpy(p.controls[TALKCONTROL], gamecontroldefault[TALKCONTROL], sizeof p.controls[TALKCONTROL]);
	}
	// Applies to each older version, including 1, whose own steps have already run.
	if (stored < PROFILEVER)
	{
		p.autoroulette = false;
		CONS_Printf("Profile '%s' was converted from version %d to version %d\n", p.profilename, stored, PROFILEVER);
	}
}

profile_t *ProfileFromEntry(const ProfileJson &entry)
{
	auto *p = static_cast<profile_t *>(Z_Calloc(sizeof(profile_t), ZT_STATIC, nullptr));
	try
	{
		p->version = entry.version;
		CopyName(p->profilename, entry.profilename.c_str());
		CopyName(p->playername, entry.playername.c_str());
		ReadKey(entry.publickey, p->publickey, sizeof p->publickey, "publickey");
		ReadKey(entry.secretkey, p->secretkey, sizeof p->secretkey, "secretkey");
		CopyName(p->skinname, entry.skinname.c_str());
		p->color = UsableColour(entry.colorname).value_or(0);
		CopyName(p->followername, entry.followername.c_str());
		p->followercolor = FollowerColour(entry.followercolorname);
		p->wins = entry.records.wins;
		p->rounds = entry.records.rounds;
		const ProfilePreferencesJson &prefs = entry.preferences;
		p->kickstartaccel = prefs.kickstartaccel;
		p->autoroulette = prefs.autoroulette;
		p->litesteer = prefs.litesteer;
		p->autoring = prefs.autoring;
		p->rumble = prefs.rumble;
		p->fov = prefs.fov;
		ReadControls(entry.controls, p->controls);
	}
	catch (...)
	{
		// No one else holds p yet, so it is freed here before the error goes on to ReadProfiles.
		FreeProfile(p);
		throw;
	}
	// Must follow the reading of the controls and preferences, which it changes.
	ConvertVersion(*p);
	return p;
}

[[noreturn]] void CorruptProfiles(const char *what)
{
	// The text goes through %s, so a percent sign in it isn't taken as a format.
	if (what && what[0])
		I_Error("Profiles file is corrupt.\n\nException: %s", what);
	I_Error("Profiles file is corrupt.");
}

// Reads the file's profiles into slots 1 and up; fatal for a damaged file.
void ReadProfiles(io::BufferedInputStream<io::FileStream> &in)
{
	ProfilesJson doc;
	try
	{
		char header[sizeof PROFILEHEADER];
		io::read_fully(in, std::as_writable_bytes(std::span(header)));
		if (std::memcmp(header, PROFILEHEADER, sizeof header))
			throw std::runtime_error("Header is incompatible");
		io::VecStream body;
		io::pipe_all(in, body);
		jsonrecord::UbjsonReader reader(body.vector());
		ubjson_read(reader, doc);
		WarnOfClamped(reader, PROFILESFILE);
		// One slot belongs to the guest, so at most MAXPROFILES - 1 entries are loaded.
		const std::size_t kept = std::min<std::size_t>(doc.profiles.size(), MAXPROFILES - 1);
		for (std::size_t i = 0; i < kept; i++)
		{
			profilesList[i + 1] = ProfileFromEntry(doc.profiles[i]);
			// Raised entry by entry, so it counts only slots already filled: the first entry goes
			// to slot 1 and makes it 2.
			numprofiles = static_cast<uint8_t>(i + 2);
		}
	}
	catch (const std::exception &e)
	{
		CorruptProfiles(e.what());
	}
}

std::vector<uint8_t> ProfilesFileBytes()
{
	ProfilesJson doc;
	// Starts at 1 because the guest isn't saved; PR_LoadProfiles makes it anew.
	for (uint8_t i = 1; i < numprofiles; i++)
		if (profilesList[i])
			doc.profiles.push_back(ProfileEntry(*profilesList[i]));
	std::vector<uint8_t> bytes(std::begin(PROFILEHEADER), std::end(PROFILEHEADER));
	jsonrecord::UbjsonWriter out(bytes);
	ubjson_write(out, doc);
	return bytes;
}

} // namespace

} // namespace yrvo

bool PR_SaveProfiles(bool fatal)
{
	// Without a guest nothing has been loaded. Stopping here keeps a save at that point from
	// replacing the file with an empty list, and it counts as success.
	if (!numprofiles || !profilesList[0])
		return true;
	std::vector<uint8_t> bytes = yrvo::ProfilesFileBytes();
	const std::string path = std::string(yrvohome) + "/" + PROFILESFILE;
	const savefile_result_t saved = FIL_SaveWithBackup(path, path + ".bak", bytes.data(), bytes.size(), 0600);
	// The buffer holds the secret keys, so it is wiped before its memory is released.
	sodium_memzero(bytes.data(), bytes.size());
	// A failed backup is reported but isn't fatal even when fatal is set; only a failed write can
	// end the game.
	if (saved.status == savefile_status_t::backup_failed)
		CONS_Alert(ALERT_ERROR, "Failed to record profiles backup. Not attempting to save profiles. %s\n",
			saved.error.c_str());
	else if (saved.status == savefile_status_t::write_failed)
	{
		const std::string message = std::string("Couldn't save profiles. Are you out of Disk space / playing in a "
												"protected folder? Check directory for a ") +
			PROFILESFILE + ".bak if the profiles file is corrupt." +
			(saved.error.empty() ? "" : "\n\nException: " + saved.error);
		if (fatal)
			I_Error("%s", message.c_str());
		CONS_Alert(ALERT_ERROR, "%s\n", message.c_str());
	}
	return saved.status == savefile_status_t::ok;
}

void PR_LoadProfiles()
{
	// Frees the old list and resets the choices first, so a reload doesn't leak profiles or keep
	// numbers from before.
	PR_ResetProfiles();
	profile_t *guest = MakeGuest();
	const std::string path = std::string(yrvohome) + "/" + PROFILESFILE;
	std::optional<yrvo::io::BufferedInputStream<yrvo::io::FileStream>> in;
	try
	{
		// Only the opening is guarded here: a file that can't be opened leaves just the guest.
		// Errors in its contents arise later, in ReadProfiles, and are fatal.
		in.emplace(yrvo::io::FileStream(path, yrvo::io::FileStreamMode::kRead), 8192);
	}
	catch (const yrvo::io::FileStreamException &)
	{
		PR_AddProfile(guest);
		return;
	}
	// The guest's slot is filled first, so that the list owns it whatever the file holds.
	profilesList[0] = guest;
	numprofiles = 1;
	yrvo::ReadProfiles(*in);
}
