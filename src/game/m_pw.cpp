/*
 * Turns a typed password into a slow salted hash and compares it with stored digests, so the
 * passwords themselves never appear here in plain text. The table of built-in digests is decoded
 * into a working list by M_PasswordInit, which has to run before a built-in password can match. An
 * attempt is lowercased, hashed once, checked first against password conditions in the game data
 * and then against that list, where a match calls the paired effect. Effects change shared state
 * such as gamedata, console variables and map records; the ones that open something permanent also
 * save, while tournament mode does not.
 */
#include "game/m_pw.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/version.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "menus/m_menu.h"
#include "modp_b64/modp_b64.h"
#include "resources/p_mapheader.h"

// Goes into each stored digest, so changing one byte makes them all stop matching. The extra array
// element holds the terminator; libsodium reads only the raw salt bytes.
const char kQVSalt[PW_SALTBYTES + 1] = "quelvarine#salt1";

namespace
{

using Digest = std::array<uint8_t, PW_DIGESTBYTES>;

// Pairs an effect with the decoded digest bytes, so an attempt can be compared without decoding
// Base64 each time.
struct Pw
{
	void (*fn)();
	Digest digest;
};

// Filled by M_PasswordInit in table order. It is empty until then, and M_SetBuiltInPasswordDigest
// may replace single digests.
std::vector<Pw> passwords;

constexpr int32_t kSoundUnlock = 707;
constexpr int32_t kSoundNothing = 445;
constexpr int32_t kSoundToggleOff = 711;
constexpr int32_t kSoundBigHead = 1286;
constexpr int32_t kSound4thGear = 1301;
constexpr int32_t kSoundSignsOff = 188;
constexpr int32_t kSoundTaunts = 1098;
constexpr int32_t kSoundSkull = 1328;
constexpr uint32_t kDebugDevMode = 0x8000;

// Throws std::invalid_argument unless the text decodes to exactly PW_DIGESTBYTES bytes.
Digest decode_hash(const char *text)
{
	const std::size_t length = std::strlen(text);
	// The length helper gives an upper bound, so the buffer may be larger than the data; only the
	// count returned by the decoder tells the real size.
	std::vector<char> bytes(modp_b64_decode_len(length));
	std::size_t got = modp_b64_decode(bytes.data(), text, length);
	// The error value is folded into 0, so malformed Base64 ends in the same exception as a digest
	// of the wrong length.
	if (got == MODP_B64_ERROR)
		got = 0;
	if (got != PW_DIGESTBYTES)
		throw std::invalid_argument("hash is incorrectly sized");
	Digest digest;
	std::memcpy(digest.data(), bytes.data(), PW_DIGESTBYTES);
	return digest;
}

void Sound(int32_t sfx)
{
	S_StartSound(nullptr, sfx);
}

void Save()
{
	G_SaveGameData();
}

// Unlocks every row of the kinds (all kinds for none) that a condition set
// earns, the shrouded set's rows only when asked; true when any changed.
bool UnlockKinds(std::initializer_list<int32_t> kinds, bool shrouded = false)
{
	// Stays false when each matching row was open already, which lets callers choose the "nothing
	// to unlock" message.
	bool changed = false;
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		const unlockdef_t &row = unlockables[i];
		// Rows without a condition set are passed over, since no condition could earn them. Rows
		// already unlocked are skipped so they don't count as a change.
		if (!row.conditionset || (row.conditionset == CONDITIONSET_SHROUDED && !shrouded) || gamedata->unlocked[i])
			continue;
		// An empty list turns the filter off: UnlockKinds({}) considers rows of any type, while
		// UnlockKinds({SECRET_COLOR}) keeps only color rows.
		if (kinds.size() && std::find(kinds.begin(), kinds.end(), row.type) == kinds.end())
			continue;
		gamedata->unlocked[i] = true;
		changed = true;
	}
	return changed;
}

// Marks every map that needs no finish visited and beaten.
bool VisitMaps()
{
	bool changed = false;
	for (int32_t i = 0; i < nummapheaders; i++)
	{
		mapheader_t *header = mapheaderinfo[i];
		// Header slots can be null, so that test must come first. One map is also left out by its
		// lump name, whatever its flags.
		if (!header || (header->menuflags & LF2_FINISHNEEDED) || !std::strcmp(header->lumpname, "QV_HIDDENPALACE"))
			continue;
		const uint8_t before = header->records.mapvisited;
		// The bits are ORed in, so other record bits survive. Comparing with the earlier value
		// reports a change only if one of the two bits was missing.
		header->records.mapvisited |= MV_VISITED | MV_BEATEN;
		changed |= header->records.mapvisited != before;
	}
	return changed;
}

void f_tournament()
{
	// Both results are stored before they are combined. Writing the calls straight into the ||
	// would skip VisitMaps whenever something had been unlocked.
	const bool unlocked = UnlockKinds({});
	const bool visited = VisitMaps();
	if (unlocked || visited)
	{
		gamedata->gonerlevel = GDGONER_DONE;
		gamedata->sealedswapalerted = true;
		// No Save() follows in this branch, unlike in the permanent unlocks, because the message
		// promises that the changes last only until the next launch.
		G_SetUsedCheats();
		M_ClearMenus(true);
		usedTourney = true;
		M_StartMessage("Tournament Mode",
			"Unlocked\x83 almost\x80 everything.\nSaving is disabled - the game will\n"
			"return to normal on next launch.\n");
		Sound(kSoundUnlock);
		return;
	}
	M_ClearMenus(true);
	// With nothing changed, usedTourney is set only if cheats were not in use already. That flag
	// also makes M_TryPassword stop looking at password conditions.
	if (usedCheats)
		M_StartMessage("Tournament Mode",
			"This is the correct password,\nbut there's nothing to unlock\n"
			"right now -- nothing has changed.\n");
	else
	{
		usedTourney = true;
		M_StartMessage("Tournament Mode",
			"This is the correct password, but\nthere's nothing to unlock right\n"
			"now, so saving is still allowed!\n");
	}
	Sound(kSoundNothing);
}

void f_wrongwarp()
{
	M_WrongWarp(0);
}

void f_gdqlong()
{
	M_GonerGDQ(true);
}

void f_gdqshort()
{
	M_GonerGDQ(false);
}

// Toggles the setting; true when it is now on.
bool Toggle(consvar_t &setting)
{
	// Any nonzero value becomes 0 and zero becomes 1. The result is read back from the variable,
	// so it reports the value actually held after the call.
	CV_SetValue(&setting, setting.value ? 0 : 1);
	return setting.value != 0;
}

void f_bighead()
{
	Sound(Toggle(cv_bighead) ? kSoundBigHead : kSoundToggleOff);
}

// A toggle that announces itself when switched on.
void ToggleAnnounced(consvar_t &setting, int32_t onsound, const char *title, const char *text)
{
	if (!Toggle(setting))
	{
		Sound(kSoundToggleOff);
		return;
	}
	M_StartMessage(title, text);
	Sound(onsound);
}

void f_4thgear()
{
	ToggleAnnounced(cv_4thgear, kSound4thGear, "Restraint device compromised!",
		"Local play sped up to \x85"
		"4th Gear!\x80\nLet's see what you're made of!\n\n\x86No effect in netplay and attack modes.");
}

void f_shittysigns()
{
	Sound(Toggle(cv_shittysigns) ? sfx_mixup : kSoundSignsOff);
}

void f_tastelesstaunts()
{
	Sound(Toggle(cv_tastelesstaunts) ? kSoundTaunts : kSoundToggleOff);
}

void f_levelskull()
{
	ToggleAnnounced(cv_levelskull, kSoundSkull, "It's over for humans!",
		"CPU difficulty raised to \x85TRUE MAXIMUM!\x80\nThis isn't even remotely fair!");
}

void f_devmode()
{
	// In a modified game the effect does nothing, with no message or sound, yet M_TryPassword
	// still returns 1 because the password matched.
	if (modifiedgame)
		return;
	// Unlike tournament mode, this includes the shrouded set. The loop below likewise covers every
	// existing map header, without the exceptions VisitMaps makes, and overwrites the record
	// instead of adding bits.
	UnlockKinds({}, true);
	for (int32_t i = 0; i < nummapheaders; i++)
		if (mapheaderinfo[i])
			mapheaderinfo[i]->records.mapvisited = MV_MAX;
	gamedata->gonerlevel = GDGONER_DONE;
	gamedata->sealedswapalerted = true;
	M_ClearMenus(true);
	devparm = true;
	cht_debug |= kDebugDevMode;
	Save();
	Sound(kSoundUnlock);
}

void f_proceed()
{
	// Both fields are set ahead of the update call, so whatever it evaluates sees the new
	// progress.
	gamedata->gonerlevel = GDGONER_DONE;
	gamedata->finishedtutorialchallenge = true;
	M_UpdateUnlockablesAndExtraEmblems(true, true);
	M_ClearMenus(true);
	Save();
	Sound(kSoundUnlock);
}

// The unlocking effects: a message either way, a save and a sound when something opened.
void UnlockWithMessage(bool changed, const char *title, const char *none, const char *done)
{
	if (!changed)
	{
		M_StartMessage(title, none);
		return;
	}
	M_StartMessage(title, done);
	Save();
	Sound(kSoundUnlock);
}

void f_colors()
{
	UnlockWithMessage(UnlockKinds({SECRET_COLOR}), "Time for a new look!", "You've already unlocked all colors.",
		"Unlocked all colors. Try not to show off!");
}

void f_followers()
{
	UnlockWithMessage(UnlockKinds({SECRET_FOLLOWER}), "Creatures captured!", "You've already unlocked all followers.",
		"Unlocked all followers. Who's your favorite?");
}

void f_maps()
{
	// Kept as two statements so that opening a cup or map row doesn't short-circuit the marking of
	// maps as visited.
	const bool unlocked = UnlockKinds({SECRET_CUP, SECRET_MAP});
	const bool visited = VisitMaps();
	UnlockWithMessage(unlocked || visited, "// FIXME don't crash in certification test", "There are no maps to unlock.",
		"Unlocked most maps. Go see the world!");
}

void f_characters()
{
	UnlockWithMessage(UnlockKinds({SECRET_SKIN}), "...Is that how you spell it?", "There are no characters to unlock!",
		"Unlocked most characters. All together now!");
}

void f_altmusic()
{
	UnlockWithMessage(UnlockKinds({SECRET_ALTMUSIC, SECRET_SOUNDTEST}), "Wanna listen to some tunes?",
		"You've already unlocked all music!", "Unlocked all alternate music -- and Stereo Mode!");
}

void f_timeattack()
{
	// SPB Attack needs both Encore and the attack modes. Here it is added if Encore is open, and
	// f_encore makes the mirrored check, so whichever password comes second opens it.
	const bool encore = M_SecretUnlocked(SECRET_ENCORE, true);
	const bool changed = encore
		? UnlockKinds({SECRET_TIMEATTACK, SECRET_PRISONBREAK, SECRET_SPECIALATTACK, SECRET_SPBATTACK})
		: UnlockKinds({SECRET_TIMEATTACK, SECRET_PRISONBREAK, SECRET_SPECIALATTACK});
	UnlockWithMessage(changed, "Time Trial ON, OK!", "You already have all Time Attack modes.",
		encore ? "Unlocked all Time Attack modes -- including SPB Attack!" : "Unlocked all Time Attack modes!");
}

void f_encore()
{
	// Checked before anything is unlocked; all three attack modes must be open for SPB Attack to
	// join in.
	const bool attacks = M_SecretUnlocked(SECRET_TIMEATTACK, true) && M_SecretUnlocked(SECRET_PRISONBREAK, true) &&
		M_SecretUnlocked(SECRET_SPECIALATTACK, true);
	const bool changed = attacks ? UnlockKinds({SECRET_ENCORE, SECRET_SPBATTACK}) : UnlockKinds({SECRET_ENCORE});
	UnlockWithMessage(changed, "And turn it all around!", "You already have Encore Mode.",
		attacks ? "Unlocked Encore Mode -- and SPB Attack!" : "Unlocked Encore Mode!");
}

void f_difficulty()
{
	UnlockWithMessage(UnlockKinds({SECRET_HARDSPEED, SECRET_MASTERMODE}), "TWO SPEEDS,",
		"You already have all Gear speeds.", "All Gear speeds unlocked!");
}

void f_keys()
{
	const int32_t held = gamedata->nubikeys;
	// Grants 25 keys, or just enough to reach the cap. Held 25 below GDMAX_NUBIKEYS, n is 25; held
	// 10 below, n is 10; at the cap n is 0 and the refusal is shown. The sum therefore never
	// passes the cap.
	const int32_t n = held < GDMAX_NUBIKEYS - 24 ? 25 : GDMAX_NUBIKEYS - held;
	if (n < 1)
	{
		M_StartMessage(APPLICATION, "You have the maximum number of Nubi Keys!");
		return;
	}
	gamedata->nubikeys = static_cast<uint16_t>(held + n);
	gamedata->nubikeytutorial = true;
	char text[64];
	std::snprintf(text, sizeof text, "Claimed %d Nubi Keys!", n);
	M_StartMessage(APPLICATION, text);
	Save();
	Sound(sfx_keygen);
}

// The built-in passwords' digests (Base64), in the order of their effects.
struct BuiltIn
{
	void (*fn)();
	const char *digest;
};
// A row's position is the index M_SetBuiltInPasswordDigest takes, counting from zero, so f_bighead
// is 4. Inserting a row in the middle shifts the later indices.
const BuiltIn builtins[] = {
	{f_tournament, "agdICB4x9EpyBDh+wI59t+l/PD94PCX0aJJL0CTnqhA5/ij3mrRT3jIhSl8BDIihyPffYuEH5najQOZBvCtxew=="},
	{f_wrongwarp, "AL7zqNzPciIj2lY8OaPbi/4Utm3xaXOTFb7S/ust2U7uWtgmp51ivgx0AUA0980Kh71LjVQu7Iwl1oZe2XmL/Q=="},
	{f_gdqlong, "YwTY9C9674rFnKwLQ41TJi4gZAKaP8GmfVOSjMcGV4nrZgWwDks2qtv3h3eudK+paeprgUBnMuBI6vQtdAqiVQ=="},
	{f_gdqshort, "LpR1s6eSkuslprPyTKezo24tDwE8UWTplJqFLyhwk08FJ12fHCTiw7LXA9eUhV9RT4H75xrnoV2R5uynByb9IQ=="},
	{f_bighead, "ROPTvp3J00TGEcENHNy4vfWv5h3HErrq5ukSZp77NRc4pCEoLX1389DvF+g7r3XWl90k7ySLEZTMgul0k7tyMw=="},
	{f_4thgear, "SjLpeoYZrui50WmllChgjCj9Ei7FTyLdD/SEkOkGSPmNO0tYqS8K/0PrvTLpkh6ved4ke3CT5Yy1XmZLwM0ekA=="},
	{f_shittysigns, "1hTgE8wPyu6COLTMzL4qKxi00XARSGZuQlPQyHfzgPDK4WoRcmVyEwmRXKVBaFfX3uEOnJQcsLLLtLshamh+Lg=="},
	{f_tastelesstaunts, "HccZ2QRWXnUKbGT4OFLJEN8+Z3CokxKh2Lp3kuJeKyN0EpM2oCOT+6ZMFnakjt/eazcHXn19O4AM6zy63PwYgw=="},
	{f_devmode, "1SbThH7GB707vn7jOLADz5Z8xvqU7EBYpsDBFLMqsT8e4Dw42FwHLqP6ACoyE1VllZrnRftirgnH+b8DWcSfDQ=="},
	{f_proceed, "eCDEYzjscxvdglx28sFpDV/ojJn05nyY9gLMWR0xPee2BAymVzjUpH9btvR2g7LcppOZC42z531mbOgVLxGimg=="},
	{f_colors, "uARgFcvjGZjRKGOsqW//VZvVkHzDk6o+hS+IqHOHmCKUFm12/+Vz9WVPeqdepyO7clwzH0r7if+FbscdFUrDJg=="},
	{f_followers, "A9Iz2lu6a80T+2EEIWzvu8SoKOuJiHuKrZAl3oe0KvE8Yb3Blq42z60t07YLyI5rDqScWiAzXeqfAzO/qrMQ0w=="},
	{f_maps, "ezeg5WHpfyBzuaEj/mO3j1L7m6vryl0BuXsJH67nng/LWWcCEtZkZCnxjw4rXylICe7LvYnBeEwCbj1XLYlo0A=="},
	{f_characters, "CVzJzEbqUSk2JvZ+6T3WkcK8cOhUf4whPNdFzsMR7yVoz9d93PGequuiD/wSsIMRERZHpVz0HWq0oHxPrTUgbg=="},
	{f_altmusic, "y305g4Yn7sKYKBPgPOgdv0mUQBabL89LTzfbtowWh/Q/lGV83jkLz1BCb4nPYYBgUiHi2oK1VLj332zulskK8g=="},
	{f_timeattack, "l8LJhQ27Fdu7KAGHOiFtGcnZi5+yBKPqpYmycRzX3sERUo+rDoUylIuwFFByfC69w/acorUqbvs4NdIfkQTzCg=="},
	{f_encore, "HZGuCA0ep8iXWNmcf3lbLCmlDOy/CrG0LSBmFNcrmu3bXK8jfG47dwzdB4sZUBIQ+9OQ8yC1iFT/FhXYUELUuQ=="},
	{f_difficulty, "PrkH7GlQbblGfegD0VSv++AZXXZmZXxCJCh2hHYrL9MtnOOFa6C2hZ3KD4yvD+uJsvZYvOyGLCtvAIvDbZZPqg=="},
	{f_keys, "9gWv8tA7LzE/XZiwEObp4Iw1p8IJEZnTQ7ZKz8/911a4udEUpkAl1Fn4P3O7Cmi6QORDucDHbXJXfhnzvKI+ng=="},
	{f_levelskull, "gNNIPa/tKeLN7kfn4BU16M+YukFy29uZMbpkIw3Ixinf72QW/8bNmO4OTrMUikEM5WLl8v2u2HXphj2/78Drsg=="},
};

// Makes passwords case-insensitive. M_HashPassword doesn't do this itself, so each caller must
// pass its text through here, and a digest made from text with capitals would never match.
std::string Lowered(const char *password)
{
	std::string text = password;
	// The cast to unsigned char matters because std::tolower is undefined for negative values
	// other than EOF, which bytes above 127 give where char is signed.
	for (char &c : text)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

} // namespace

void M_PasswordInit()
{
	// Clearing first makes repeated calls harmless: the list is rebuilt, not doubled, and replaced
	// digests return to the built-in ones.
	passwords.clear();
	for (const BuiltIn &entry : builtins)
		passwords.push_back({entry.fn, decode_hash(entry.digest)});
}

void M_ResetPasswords()
{
	M_PasswordInit();
}

// Swaps the digest and keeps the effect. Returns false for an index past the list, which includes
// every index before M_PasswordInit. If the text is malformed, decode_hash throws before the
// assignment and the old digest stays.
bool M_SetBuiltInPasswordDigest(std::size_t n, const char *digest)
{
	if (n >= passwords.size())
		return false;
	passwords[n].digest = decode_hash(digest);
	return true;
}

// Returns out on success and null on failure, in which case out is left untouched. The same
// password and salt always give the same bytes, which is what makes comparison with stored digests
// possible.
uint8_t *M_HashPassword(uint8_t out[PW_DIGESTBYTES], const char *password, const char *salt)
{
	// sodium_init returns 1 if the library is already initialised, so only a negative result is a
	// failure and calling it each time is fine.
	if (sodium_init() < 0)
		return nullptr;
	// libsodium takes the 8 MiB work area from the heap and returns it at once.
	Digest hash;
	// The pass count of 2, the memory size and the algorithm all shape the result. Altering any of
	// them invalidates the stored digests, just as a new salt would.
	if (crypto_pwhash(hash.data(), hash.size(), password, std::strlen(password),
			reinterpret_cast<const unsigned char *>(salt), 2, 8192 * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
		return nullptr;
	std::memcpy(out, hash.data(), hash.size());
	return out;
}

// Produces the Base64 form that M_SetBuiltInPasswordDigest and M_TryExactPassword accept, or an
// empty string if hashing fails.
std::string M_PasswordDigestText(const char *password)
{
	Digest hash{};
	if (!M_HashPassword(hash.data(), Lowered(password).c_str(), kQVSalt))
		return {};
	// The encode length includes room for the terminating null, which the return relies on to
	// build the string.
	char text[modp_b64_encode_len(PW_DIGESTBYTES)];
	modp_b64_encode(text, reinterpret_cast<const char *>(hash.data()), hash.size());
	return text;
}

bool M_TryExactPassword(const char *password, const char *digest)
{
	Digest hash{};
	M_HashPassword(hash.data(), Lowered(password).c_str(), kQVSalt);
	return hash == decode_hash(digest);
}

// Returns 2 when a password condition matched, 1 when a built-in effect ran and 0 otherwise. The
// costly hash is computed once and reused for every comparison.
int32_t M_TryPassword(const char *password, bool conditions)
{
	Digest hash{};
	if (!M_HashPassword(hash.data(), Lowered(password).c_str(), kQVSalt))
		return 0;
	const Pw *entry = nullptr;
	// There is no early exit, so if two entries share a digest, the later one wins.
	for (const Pw &pw : passwords)
		if (pw.digest == hash)
			entry = &pw;
	condition_t *matched = nullptr;
	if (conditions && !usedTourney && gamedata)
		for (uint16_t set = 0; set < MAXCONDITIONSETS; set++)
		{
			// Sets already achieved are skipped, so their passwords no longer count here.
			if (gamedata->achieved[set])
				continue;
			const conditiongroup_t &group = conditionSets[set];
			for (uint32_t i = 0; i < group.numconditions; i++)
			{
				condition_t &cn = group.condition[i];
				// The condition's text holds raw digest bytes, not Base64 or a readable string,
				// hence memcmp over the full hash size. A null text marks a condition already used
				// up.
				if (cn.type == UC_PASSWORD && cn.text && !std::memcmp(cn.text, hash.data(), hash.size()))
					matched = &cn;
			}
		}
	// Conditions take precedence: if a password fits both, this attempt returns 2 without running
	// the built-in effect.
	if (matched)
	{
		// The text is released and nulled together, so the search above passes this condition by
		// next time and nothing reads the freed memory.
		Z_Free(matched->text);
		matched->text = nullptr;
		return 2;
	}
	// Effects dereference gamedata without checking it, so none may run until it exists.
	if (entry && gamedata)
	{
		entry->fn();
		return 1;
	}
	return 0;
}
