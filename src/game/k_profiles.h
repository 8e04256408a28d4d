// Profiles: each person's saved identity on this machine (names, character,
// colours, preferences, bindings, round counters and a signing key pair), and
// the profiles file that keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/g_input.h"

struct player_t;

constexpr uint8_t PROFILEVER = 3;
// The guest and 16 more.
constexpr uint8_t MAXPROFILES = 17;
constexpr std::size_t PROFILENAMELEN = 6;
constexpr std::size_t PROFILEPLAYERNAMELEN = 21;
constexpr std::size_t PROFILESKINNAMELEN = 16;
constexpr std::size_t PROFILEPUBKEYLEN = 32;
constexpr std::size_t PROFILESECKEYLEN = 64;
constexpr const char *PROFILESFILE = "quelprofiles.prf";
constexpr const char *GUESTPROFILENAME = "GUEST";

struct profile_t
{
	uint8_t version;
	char profilename[PROFILENAMELEN + 1];
	uint8_t publickey[PROFILEPUBKEYLEN];
	uint8_t secretkey[PROFILESECKEYLEN]; // seed, then the public key
	char playername[PROFILEPLAYERNAMELEN + 1];
	char skinname[PROFILESKINNAMELEN + 1];
	uint16_t color;
	char followername[PROFILESKINNAMELEN + 1];
	uint16_t followercolor;
	uint32_t wins;
	uint32_t rounds;
	int32_t kickstartaccel;
	int32_t autoroulette;
	int32_t litesteer;
	int32_t autoring;
	int32_t rumble;
	uint8_t fov;
	int32_t controls[num_gamecontrols][MAXINPUTMAPPING];
};

// Profile 0 is the guest; only slots below the count are valid.
extern profile_t *profilesList[MAXPROFILES];
extern uint8_t numprofiles;

uint8_t PR_GetNumProfiles();
// A new record, not yet in the list; keys are generated unless it is the guest.
profile_t *PR_MakeProfile(const char *prname, const char *pname, const char *sname, uint16_t col, const char *fname,
	uint16_t fcol, const int32_t (*controlarray)[MAXINPUTMAPPING], bool guest);
// The same with the bindings and preferences of local player pnum (0-3).
profile_t *PR_MakeProfileFromPlayer(const char *prname, const char *pname, const char *sname, uint16_t col,
	const char *fname, uint16_t fcol, uint8_t pnum);
// Stores the record in the first free slot; false (keeping nothing) when the list is full.
bool PR_AddProfile(profile_t *p);
profile_t *PR_GetProfile(int32_t num);
// Deletes profile num (never the guest), saves and renumbers the remembered
// choices; false, keeping the profile, when the file cannot be written.
bool PR_DeleteProfile(int32_t num);
// Makes and adds a profile named "PRF" and the first free letter.
void PR_InitNewProfile();
// Fills the record's key pair from fresh random bytes.
void PR_GenerateProfileKeys(profile_t *p);

void PR_ApplyProfile(uint8_t profilenum, uint8_t playernum);
// Only the profile's preferences (kickstart, roulette, lite steer, rings, rumble, field of view) for the player.
void PR_ApplyProfilePreferences(const profile_t &p, uint8_t playernum);
void PR_ApplyProfileLight(uint8_t profilenum, uint8_t playernum);
void PR_ApplyProfilePretend(uint8_t profilenum, uint8_t playernum);

uint8_t PR_GetProfileNum(const profile_t *p);
// The first local player that uses the profile, -1 when none.
int32_t PR_ProfileUsedBy(const profile_t *p);
profile_t *PR_GetLocalPlayerProfile(int32_t player);
// The profile of the local player in that player slot; none during replay
// playback and for a slot no local player occupies.
profile_t *PR_GetPlayerProfile(const player_t *player);
bool PR_IsLocalPlayerGuest(int32_t player);
bool PR_IsKeyGuest(const uint8_t *key);

// The key as upper-case hexadecimal text in a static buffer: 16 characters
// (the first 8 bytes) when brief, else 64; none for a missing key.
const char *GetPrettyQVID(const uint8_t *key, bool brief);
// Parses 64 hexadecimal characters into the 32 bytes of dest; none (dest
// untouched) for any other text.
uint8_t *FromPrettyQVID(uint8_t *dest, const char *text);

// The profiles file. A file that cannot be written ends the program, or, when
// not fatal, is reported and answered false with the file on disk kept.
bool PR_SaveProfiles(bool fatal = true);
void PR_LoadProfiles();
// Frees every profile (wiping its keys): no list, as at start-up.
void PR_ResetProfiles();

namespace yrvo
{

struct ProfileRecordsJson
{
	uint32_t wins, rounds;
};
struct ProfilePreferencesJson
{
	bool kickstartaccel, autoroulette, litesteer, autoring, rumble;
	uint8_t fov;
};
struct ProfileJson
{
	uint8_t version;
	std::string profilename;
	std::string playername;
	std::vector<int64_t> publickey;
	std::vector<int64_t> secretkey;
	std::string skinname;
	std::string colorname;
	std::string followername;
	std::string followercolorname;
	ProfileRecordsJson records;
	ProfilePreferencesJson preferences;
	std::vector<std::vector<int64_t>> controls;
};
struct ProfilesJson
{
	std::vector<ProfileJson> profiles;
};

void to_json(nlohmann::json &j, const ProfileRecordsJson &value);
void from_json(const nlohmann::json &j, ProfileRecordsJson &value);
void to_json(nlohmann::json &j, const ProfilePreferencesJson &value);
void from_json(const nlohmann::json &j, ProfilePreferencesJson &value);
void to_json(nlohmann::json &j, const ProfileJson &value);
void from_json(const nlohmann::json &j, ProfileJson &value);
void to_json(nlohmann::json &j, const ProfilesJson &value);
void from_json(const nlohmann::json &j, ProfilesJson &value);

} // namespace yrvo
