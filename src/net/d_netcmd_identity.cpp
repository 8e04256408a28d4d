// Who each player is on every machine: the name rules, the NAMEANDCOLOR and WEAPONPREF net commands with their senders
// and receivers, the change handlers of the local players' name, colour, character and follower settings, the forced
// character and the chat mute.
#include "net/d_netcmd_identity.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "state/g_state.h"
#include "world/p_specials.h"

// Keeps names, colours, characters, followers and control preferences alike across the machines of
// a game. A changed local setting runs its view's handler, and an accepted change reaches
// SendNameAndColor, which corrects the settings and sends them as NAMEANDCOLOR. Senders leave the
// player record alone; Got_NameAndColor changes it on receipt. WEAPONPREF travels likewise from
// WeaponPref_Send to Got_WeaponPref. A view is a local screen counted from 0, while a slot is the
// player's number in the game. lastgoodcolor holds, per view, the colour to return to when a
// choice is refused.
uint16_t lastgoodcolor[MAXSPLITSCREENPLAYERS];

namespace
{
constexpr int32_t MAXRENAMES = 5;                // accepted renames in one counting window
constexpr uint16_t FALLBACK_FOLLOWER_COLOR = 22; // "Red", for a player without a follower
constexpr const char *kDefaultSkin = "bolzan";

// The five player flags that WEAPONPREF carries, with their bit in the preference byte.
struct prefbit_t
{
	uint32_t pflag;
	uint8_t bit;
};
// WeaponPref_Send writes the same bits by hand, so a change here must be made there too. The byte
// is also what WeaponPref_Save stores.
constexpr prefbit_t kPrefBits[] = {{PF_KICKSTARTACCEL, 1}, {PF_SHRINKME, 2}, {PF_AUTOROULETTE, 4}, {PF_ANALOGSTICK, 8},
	{PF_AUTORING, 16}};

bool ValidSlot(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS;
}

// splitscreen is the highest view in use, not the number of views: with 1, views 0 and 1 are
// valid.
bool ValidView(int32_t view)
{
	return view >= 0 && view <= splitscreen && view < MAXSPLITSCREENPLAYERS;
}

// The player of a local view, or -1.
int32_t ViewPlayer(int32_t view)
{
	if (!ValidView(view) || !ValidSlot(g_localplayers[view]))
		return -1;
	return g_localplayers[view];
}

// The local view that controls the player, or -1.
int32_t ViewOfPlayer(int32_t playernum)
{
	for (int32_t view = 0; view <= splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
		if (g_localplayers[view] == playernum)
			return view;
	return -1;
}

// The hook takes a line without its end; the console fallback has to add the line break itself.
void ChatLine(const char *line)
{
	if (netxcmdhooks.chat_line)
		netxcmdhooks.chat_line(line);
	else
		CON_LogMessage((std::string(line) + "\n").c_str());
}

// A missing hook means yes here, while the two usable checks below answer no without theirs.
bool CanChangeRules(bool allowreplays)
{
	return !netxcmdhooks.can_change_rules || netxcmdhooks.can_change_rules(allowreplays);
}

bool ColorUsable(uint16_t colour, bool follower, bool checkunlock)
{
	return netxcmdhooks.color_usable && netxcmdhooks.color_usable(colour, follower, checkunlock);
}

bool FollowerUsable(int32_t follower)
{
	return netxcmdhooks.follower_usable && netxcmdhooks.follower_usable(follower);
}

// Never returns null, so the result can go straight into a string comparison.
const char *FollowerName(int32_t follower)
{
	const char *name = netxcmdhooks.follower_name ? netxcmdhooks.follower_name(follower) : nullptr;
	return name ? name : "None";
}

const char *SkinName(int32_t skin)
{
	return skin >= 0 && skin < numskins ? skins[skin].name : kDefaultSkin;
}

// The server makes every player drive one character.
bool ServerForcesSkin()
{
	// -1 in cv_forceskin means that no character is forced.
	return Playing() && addedtogame && cv_forceskin.value != -1 && CanChangeRules(true);
}

// A client whose player is no admin may not rename itself while the chat is muted.
bool MutedRename(int32_t playernum)
{
	return cv_mute.value && !server && !IsPlayerAdmin(playernum);
}

// Names compared as the rules see them: ASCII letters in any case, every other byte as it is.
bool SameNameAnyCase(const char *a, const char *b)
{
	// Lowers the letters by hand because the library's tolower follows the locale, and machines
	// with different locales could then disagree on whether two names clash.
	const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
	for (;; a++, b++)
	{
		const auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
		if (x != y && lower(x) != lower(y))
			return false;
		// Both names end here, since x and y are equal at this point. A shorter name fails the
		// check above, where its 0 meets a letter.
		if (!x)
			return true;
	}
}

bool IsNameCharacter(char c)
{
	const auto u = static_cast<unsigned char>(c);
	return u >= 0x20 && u <= 0x7E && c != '"' && c != ';';
}

bool IsBadFirstCharacter(char c)
{
	// isdigit is undefined for negative values, which a plain char above 0x7F can have, hence the
	// cast.
	return c == ' ' || std::isdigit(static_cast<unsigned char>(c)) || c == '@' || c == '~';
}

void TrimTrailingBlanks(std::string &text)
{
	while (!text.empty() && text.back() == ' ')
		text.pop_back();
}

// The present player other than playernum whose name equals this one in any case, or -1.
int32_t ClashingSlot(const char *name, int32_t playernum)
{
	// The player's own slot is skipped, otherwise keeping one's name would count as a clash.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (slot != playernum && playeringame[slot] && SameNameAnyCase(name, player_names[slot]))
			return slot;
	return -1;
}

// The first capital letter no other present player is named: every machine picks the same one.
char FreeLetter(int32_t playernum)
{
	for (char letter = 'A'; letter <= 'Z'; letter++)
	{
		const char name[2] = {letter, '\0'};
		if (ClashingSlot(name, playernum) < 0)
			return letter;
	}
	return 'A'; // 16 players never hold all 26 letters
}

void Announce(consvar_t &var, const char *text)
{
	CV_StealthSet(&var, text);
}

// The view's name setting goes back to its player's name.
void RestoreName(int32_t view, int32_t playernum)
{
	Announce(cv_playername[view], player_names[playernum]);
}

void SetPrefFlags(player_t &player, uint8_t prefs)
{
	for (const prefbit_t &pref : kPrefBits)
	{
		// Clearing first lets a missing bit switch its flag off. With prefs 5, bits 1 and 4 are
		// set: PF_KICKSTARTACCEL and PF_AUTOROULETTE go on, the other three go off, and flags
		// outside the table keep their state.
		player.pflags &= ~pref.pflag;
		if (prefs & pref.bit)
			player.pflags |= pref.pflag;
	}
}

void ApplyPrefs(int32_t playernum, uint8_t prefs)
{
	SetPrefFlags(players[playernum], prefs);
	if (leveltime < 2 && netxcmdhooks.update_shrink_cheat)
		netxcmdhooks.update_shrink_cheat(playernum);
}

// What the received identity would change of the player record.
struct identity_t
{
	// The sending side fills this record; the extra byte keeps the name terminated even at its
	// full 21 characters.
	char name[MAXPLAYERNAME + 1];
	uint16_t color;
	uint8_t skin;
	int16_t follower;
	uint16_t followercolor;
};

// The received name: length bytes of the payload, at most 21, not necessarily terminated.
void ReceiveName(int32_t playernum, const uint8_t *received, std::size_t length)
{
	// Most payloads carry the name the player already has: comparing the payload's bytes settles those at once.
	const char *current = player_names[playernum];
	// After five accepted renames further names are ignored without a message. The test for the 0
	// at current[length] is needed because memcmp alone would take "Bob" as equal to the start of
	// "Bobby".
	if (player_name_changes[playernum] >= MAXRENAMES ||
		(current[length] == '\0' && std::memcmp(received, current, length) == 0))
		return;
	// Filled with zeros, so the copy is terminated whatever the length of the received name.
	char name[MAXPLAYERNAME + 1] = {};
	std::memcpy(name, received, length);
	// A change of case alone does not count as a rename.
	if (SameNameAnyCase(name, current))
		return;
	if (!EnsurePlayerNameIsGood(name, playernum))
	{
		CONS_Printf("Player %d sent a bad name change\n", playernum + 1);
		if (server && netgame)
			SendKick(playernum, KICKREASON_SYNCH);
		return;
	}
	// The check above may have shortened the name back to the current one: Bob asks for "Bobb",
	// another player is called that, and the result is "Bob" again.
	if (SameNameAnyCase(name, player_names[playernum]))
		return;
	// The line needs the old name, so it is built before the new one is copied over it.
	if (netgame)
	{
		char line[2 * MAXPLAYERNAME + 32];
		std::snprintf(line, sizeof line, "\x82*%s renamed to %s", player_names[playernum], name);
		ChatLine(line);
	}
	player_name_changes[playernum]++;
	std::memcpy(player_names[playernum], name, sizeof name);
	demo_extradata[playernum] |= DXD_NAME;
}

// A character change in the middle of a round may cost the player its place among the racers.
void ReceiveSkinChange(int32_t playernum, int32_t oldskin)
{
	player_t &player = players[playernum];
	if (gamestate != GS_LEVEL || player.jointime < 2 || leveltime <= introtime || player.skin == oldskin)
		return;
	// Marked before the restriction is looked at, so the round remembers the change even where it
	// costs nothing.
	player.roundconditions.changedsettings = true;
	if (!cv_restrictskinchange.value || !G_GametypeHasSpectators() || player.spectator)
		return;
	// A player who races alone keeps the place, since no other racer is affected.
	bool others = false;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		others = others || (slot != playernum && playeringame[slot] && !players[slot].spectator);
	if (!others)
		return;
	// The hook can refuse the switch, and then the player stays in the race with the new
	// character.
	if (netxcmdhooks.team_switch && !netxcmdhooks.team_switch(&player, 0, false, false, false))
		return;
	if (player.mo && !P_MobjWasRemoved(player.mo))
		P_DamageMobj(player.mo, nullptr, nullptr, 1, DMG_SPECTATOR);
	// Looked at again because only the damage above may have turned the player into a spectator;
	// without that, there is nothing to announce.
	if (player.spectator)
	{
		char line[MAXPLAYERNAME + 32];
		std::snprintf(line, sizeof line, "\x82*%s became a spectator.", player_names[playernum]);
		ChatLine(line);
		FinalisePlaystateChange(playernum);
	}
}

void ReceiveSkin(int32_t playernum, uint8_t skin)
{
	if (numskins <= 0)
		return; // nothing to drive yet
	// A forced character replaces whatever was sent, and the local setting is brought in line with
	// it. ReceiveSkinChange is not reached, so this costs nobody a place.
	if (cv_forceskin.value >= 0 && CanChangeRules(true))
	{
		SetPlayerSkinByNum(playernum, cv_forceskin.value);
		if (const int32_t view = ViewOfPlayer(playernum); view >= 0)
			Announce(cv_skin[view], SkinName(cv_forceskin.value));
		return;
	}
	// Must be read before the character is set, or ReceiveSkinChange would compare the new one
	// with itself and see no change.
	const int32_t oldskin = players[playernum].skin;
	SetPlayerSkinByNum(playernum, skin);
	ReceiveSkinChange(playernum, oldskin);
}

// The view's colour setting after the sender's checks: an unusable colour falls back to the player's own or to 0.
uint16_t CheckedColor(int32_t view, const player_t &player)
{
	const auto colour = static_cast<uint16_t>(cv_playercolor[view].value);
	// 0 stands for no colour of one's own; SendNameAndColor later replaces it with the character's
	// preferred colour.
	if (colour == 0 || ColorUsable(colour, false, true))
		return colour;
	const uint16_t fallback = player.dye != 0 && ColorUsable(player.dye, false, true) ? player.dye : 0;
	CV_StealthSetValue(&cv_playercolor[view], fallback);
	lastgoodcolor[view] = fallback;
	return fallback;
}

// The view's skin and follower settings as the sender may send them.
int32_t CheckedSkin(int32_t view, int32_t playernum)
{
	consvar_t &var = cv_skin[view];
	// Under a forced character the setting first takes the name of the character the player has,
	// so the lookup below finds that one and not the player's own wish.
	if (ServerForcesSkin())
		Announce(var, SkinName(players[playernum].skin));
	var.value = R_SkinAvailableEx(var.string, false);
	if (var.value < 0 || !R_SkinUsable(playernum, var.value, false))
	{
		Announce(var, kDefaultSkin);
		// The setting's text holds the name while its value holds the index into skins, so both
		// are written.
		var.value = 0;
	}
	return var.value;
}

int32_t CheckedFollower(int32_t view)
{
	consvar_t &var = cv_follower[view];
	var.value = netxcmdhooks.follower_available ? netxcmdhooks.follower_available(var.string) : -1;
	if (var.value < 0 || !FollowerUsable(var.value))
	{
		Announce(var, "None");
		// -1 means no follower, and FollowerName turns it back into "None".
		var.value = -1;
	}
	return var.value;
}

void CopyName(char (&out)[MAXPLAYERNAME + 1], const char *text)
{
	// Null gives an empty name, and a longer text is cut at 21 characters.
	const std::size_t length = text ? strnlen(text, MAXPLAYERNAME) : 0;
	if (length)
		std::memcpy(out, text, length);
	out[length] = '\0';
}

bool SameIdentity(const player_t &player, int32_t playernum, const identity_t &sent)
{
	// The name must match in case as well. Characters and followers are compared by their names,
	// so two numbers that lead to the same name count as equal.
	return !std::strcmp(sent.name, player_names[playernum]) && sent.color == player.dye &&
		!strcasecmp(SkinName(sent.skin), SkinName(player.skin)) &&
		!strcasecmp(FollowerName(sent.follower), FollowerName(player.followerskin)) &&
		sent.followercolor == player.followercolor;
}

// The view's name setting as it may go out: cleaned, or back to the current name.
void CheckName(int32_t view, int32_t playernum)
{
	// Whatever the branch, the result ends up in cv_playername and not in the caller's record, so
	// the caller has to copy the name again.
	if (player_name_changes[playernum] >= MAXRENAMES)
	{
		RestoreName(view, playernum);
		ChatLine("\x85* You must wait to change your name again.");
	}
	else if (MutedRename(playernum))
		RestoreName(view, playernum);
	else
		CleanupPlayerName(playernum, cv_playername[view].string);
}

std::vector<uint8_t> NameAndColorPayload(const identity_t &sent)
{
	// A name of the full 21 characters goes without its 0, as Got_NameAndColor expects. "Bob"
	// makes 3 + 1 + 7 = 11 bytes, a full name 21 + 7 = 28.
	std::vector<uint8_t> payload(sent.name, sent.name + strnlen(sent.name, MAXPLAYERNAME));
	if (payload.size() < MAXPLAYERNAME)
		payload.push_back(0);
	// Low byte first. A follower of -1 travels as two bytes of 0xFF and becomes -1 again when the
	// receiver casts it to int16_t.
	const auto u16 = [&](uint16_t v) {
		payload.push_back(static_cast<uint8_t>(v & 0xFF));
		payload.push_back(static_cast<uint8_t>(v >> 8));
	};
	u16(sent.color);
	payload.push_back(sent.skin);
	u16(static_cast<uint16_t>(sent.follower));
	u16(sent.followercolor);
	return payload;
}

// The change handlers of the four views.
void Name_OnChange(int32_t view)
{
	const int32_t playernum = ViewPlayer(view);
	if (playernum >= 0 && MutedRename(playernum))
	{
		CONS_Printf("You may not change your name when chat is muted.\n");
		RestoreName(view, playernum);
		return;
	}
	SendNameAndColor(view);
}

void Skin_OnChange(int32_t view)
{
	const int32_t playernum = ViewPlayer(view);
	if (!Playing() || playernum < 0)
		return;
	// If none of these holds, the setting goes back without a message. The message is kept for a
	// change stopped by a forced character.
	if (CV_CheatsEnabled() || netgame || CanChangeRules(false) || gamestate == GS_WAITINGPLAYERS)
	{
		if (!ServerForcesSkin())
		{
			SendNameAndColor(view);
			return;
		}
		CONS_Printf("You can't change your skin at the moment.\n");
	}
	// Both refusals end here: the setting shows again what the player really drives.
	Announce(cv_skin[view], SkinName(players[playernum].skin));
}

void Color_OnChange(int32_t view)
{
	const auto colour = static_cast<uint16_t>(cv_playercolor[view].value);
	const bool acceptable = colour == 0 || ColorUsable(colour, false, true);
	const int32_t playernum = ViewPlayer(view);
	const bool ingame = Playing() && playernum >= 0;
	// A moving player may not change colour. Outside a game the choice is just remembered, because
	// there is no player to send it for.
	if (!acceptable || (ingame && P_PlayerMoving(playernum)))
	{
		CV_StealthSetValue(&cv_playercolor[view], lastgoodcolor[view]);
		return;
	}
	if (ingame)
		SendNameAndColor(view);
	lastgoodcolor[view] = colour;
	G_SetPlayerGamepadIndicatorToPlayerColor(view);
}

void Follower_OnChange(int32_t view)
{
	if (!Playing())
		return;
	// Handles the follower and the follower's colour alike, since both travel in the same command.
	SendNameAndColor(view);
	G_SetPlayerGamepadIndicatorToPlayerColor(view);
}

// The change handlers are installed as functions without arguments, so the view is built into the
// function's type: ForView<Skin_OnChange, 2> calls Skin_OnChange(2).
template <void (*Handler)(int32_t), int32_t View>
void ForView()
{
	Handler(View);
}
} // namespace

// Works on the name in place and returns false only for a name that breaks the rules; a name
// already taken is altered instead. If "Kart" is in use, the name becomes "Kar", then "Ka" if that
// is taken too. A clashing single letter is replaced by a free one. The result depends on the
// players' names, so machines that agree on those agree on it.
bool EnsurePlayerNameIsGood(char *name, int32_t playernum)
{
	for (;;)
	{
		std::size_t length = std::strlen(name);
		if (length < 1 || length > MAXPLAYERNAME || IsBadFirstCharacter(name[0]))
			return false;
		// Cannot empty the name, because its first character is known not to be a blank. It runs
		// in each round, since cutting "A B" leaves a blank at the end.
		while (length > 0 && name[length - 1] == ' ')
			name[--length] = '\0';
		for (std::size_t i = 0; i < length; i++)
			if (!IsNameCharacter(name[i]))
				return false;
		if (ClashingSlot(name, playernum) < 0)
			return true;
		if (length >= 2)
			name[length - 1] = '\0'; // and check the shorter name again
		else
			name[0] = FreeLetter(playernum);
	}
}

// Corrects the name setting, not the player's name. Unlike EnsurePlayerNameIsGood it does not
// shorten a name that is taken but returns to the current one.
void CleanupPlayerName(int32_t playernum, const char *newname)
{
	const bool slot = ValidSlot(playernum);
	// Numbers from MAXPLAYERS up mean a view that has no slot yet: with 16 slots, 17 is view 1.
	// Such a name is not compared with those of the players.
	if (!slot && (playernum < MAXPLAYERS || playernum >= MAXPLAYERS + MAXSPLITSCREENPLAYERS))
		return;
	const int32_t view = slot ? ViewOfPlayer(playernum) : playernum - MAXPLAYERS;
	if (view < 0)
		return;
	std::string name = newname ? newname : "";
	// A name of blanks alone has no such position and is erased whole, which the next check then
	// refuses.
	name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size() : name.find_first_not_of(' '));
	bool good = !name.empty() && !IsBadFirstCharacter(name[0]);
	for (char c : name)
		good = good && IsNameCharacter(c);
	TrimTrailingBlanks(name);
	if (name.size() > MAXPLAYERNAME)
		name.resize(MAXPLAYERNAME);
	// The cut to 21 characters may have left a blank at the end, so the trimming is repeated.
	TrimTrailingBlanks(name);
	good = good && !name.empty() && !(slot && ClashingSlot(name.c_str(), playernum) >= 0);
	Announce(cv_playername[view], good ? name.c_str() : player_names[slot ? playernum : view]);
}

void SendNameAndColor(int32_t view)
{
	const int32_t playernum = ViewPlayer(view);
	if (playernum < 0)
		return;
	const player_t &player = players[playernum];
	identity_t sent{};
	sent.color = CheckedColor(view, player);
	sent.followercolor = static_cast<uint16_t>(cv_followercolor[view].value);
	if (sent.followercolor != 0 && !ColorUsable(sent.followercolor, true, true))
	{
		Announce(cv_followercolor[view], "Default");
		sent.followercolor = static_cast<uint16_t>(cv_followercolor[view].value);
	}
	// The two colour settings are corrected even outside a game; the rest is needed only for
	// sending.
	if (!Playing())
		return;
	sent.skin = static_cast<uint8_t>(CheckedSkin(view, playernum));
	sent.follower = static_cast<int16_t>(CheckedFollower(view));
	// Must follow the character check, because the preferred colour is taken from the character
	// that will be sent.
	if (sent.color == 0)
		sent.color = skins[sent.skin].prefcolor;
	if (sent.followercolor == 0)
		sent.followercolor = sent.follower >= 0 && netxcmdhooks.follower_default_color
			? netxcmdhooks.follower_default_color(sent.follower)
			: FALLBACK_FOLLOWER_COLOR;
	CopyName(sent.name, cv_playername[view].string);
	// Stops here when nothing differs, so an unchanged identity causes no traffic and no message
	// about renaming.
	if (SameIdentity(player, playernum, sent))
		return;
	CheckName(view, playernum);
	// CheckName may have cleaned or restored the setting since the first copy.
	CopyName(sent.name, cv_playername[view].string);
	const std::vector<uint8_t> payload = NameAndColorPayload(sent);
	SendNetXCmdForPlayer(static_cast<uint8_t>(view), XD_NAMEANDCOLOR, payload.data(), payload.size());
}

void Got_NameAndColor(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	// The name: up to its 0, or 21 characters without one.
	const std::size_t room = std::min(static_cast<std::size_t>(end - *p), MAXPLAYERNAME);
	// With no 0 in reach the name takes all the room, which is only valid at the full 21
	// characters.
	const auto *zero = static_cast<const uint8_t *>(std::memchr(*p, 0, room));
	const std::size_t length = zero ? static_cast<std::size_t>(zero - *p) : room;
	const uint8_t *name = *p;
	ByteReader in(*p, static_cast<std::size_t>(end - *p), length + (zero ? 1 : 0));
	// The payload ended in the middle of a name.
	if (!zero && length < MAXPLAYERNAME)
		in.fail();
	// The colour (2 bytes), skin (1), follower (2) and follower colour (2), read as one bounded field.
	const uint8_t *tail = in.take(7);
	*p = in.cursor();
	// The cursor has already moved on, so the commands behind this one are read from the right
	// place even when it is dropped.
	if (!ValidSlot(playernum) || !tail)
		return;
	const auto color = static_cast<uint16_t>(tail[0] | tail[1] << 8);
	const uint8_t skin = tail[2];
	const auto follower = static_cast<int16_t>(tail[3] | tail[4] << 8);
	const auto followercolor = static_cast<uint16_t>(tail[5] | tail[6] << 8);
	player_t &player = players[playernum];
	// Comes before the colour check, so a good name is taken even if the rest of the payload is
	// refused.
	ReceiveName(playernum, name, length);
	// Every machine refuses the rest of a payload whose colour nobody may choose, so that none of them goes on alone
	// with the skin and follower; the server warns and drops the sender.
	if (!ColorUsable(color, false, false))
	{
		// Only the server kicks, and it spares players on its own machine.
		if (server && !P_IsMachineLocalPlayer(&player))
		{
			CONS_Alert(ALERT_WARNING, "Illegal color change received from %s, color: %d)\n", player_names[playernum],
				color);
			SendKick(playernum, KICKREASON_SYNCH);
		}
		return;
	}
	const uint16_t colours = netxcmdhooks.color_count ? netxcmdhooks.color_count() : 0;
	// Keeps the colour below the count by wrapping: with 100 colours, 130 would become 30. The
	// test for a count of 0 avoids a division by zero.
	player.dye = color < colours ? color : colours ? static_cast<uint16_t>(color % colours) : 0;
	if (player.mo && !P_MobjWasRemoved(player.mo))
		player.mo->color = player.dye;
	demo_extradata[playernum] |= DXD_COLOR;
	ReceiveSkin(playernum, skin);
	// Set before the follower, so the hook already finds the new colour in the player record.
	player.followercolor = followercolor;
	if (netxcmdhooks.set_follower)
		netxcmdhooks.set_follower(playernum, follower);
}

void WeaponPref_Send(int32_t view)
{
	if (view < 0 || view >= MAXSPLITSCREENPLAYERS)
		return;
	uint8_t prefs = 0;
	prefs |= cv_kickstartaccel[view].value ? 1 : 0;
	prefs |= cv_shrinkme[view].value ? 2 : 0;
	prefs |= cv_autoroulette[view].value ? 4 : 0;
	// The lowest control flag is what becomes PF_ANALOGSTICK on the receiving side. With kickstart
	// and auto ring alone switched on, prefs is 1 + 16 = 17.
	prefs |= (gamecontrolflags[view] & 1) ? 8 : 0;
	prefs |= cv_autoring[view].value ? 16 : 0;
	// The delay is one setting for the whole machine, sent with each view's preferences and cut to
	// its low byte.
	const uint8_t payload[2] = {prefs, static_cast<uint8_t>(cv_mindelay.value & 0xFF)};
	SendNetXCmdForPlayer(static_cast<uint8_t>(view), XD_WEAPONPREF, payload, sizeof payload);
}

// Writes exactly one byte, 0 for an invalid slot, so that WeaponPref_Parse stays in step with the
// data. The caller must have room for it.
void WeaponPref_Save(uint8_t **cursor, int32_t playernum)
{
	uint8_t prefs = 0;
	if (ValidSlot(playernum))
		for (const prefbit_t &pref : kPrefBits)
			if (players[playernum].pflags & pref.pflag)
				prefs |= pref.bit;
	*(*cursor)++ = prefs;
}

bool WeaponPref_Parse(const uint8_t **cursor, const uint8_t *end, int32_t playernum)
{
	// Missing data leaves the flags as they are and still counts as success; no path returns
	// false.
	if (*cursor >= end)
		return true;
	const uint8_t prefs = *(*cursor)++;
	if (ValidSlot(playernum))
		ApplyPrefs(playernum, prefs);
	return true;
}

void Got_WeaponPref(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t prefs = in.u8();
	const uint8_t delay = in.u8();
	*p = in.cursor();
	// Both bytes are read before anything is applied, so a cut-off command changes nothing.
	if (!ValidSlot(playernum) || !in.ok())
		return;
	ApplyPrefs(playernum, prefs);
	if (server)
	{
		const uint8_t party = G_LocalSplitscreenPartySize(playernum);
		// The delay goes to the sender's whole local party, because those players share one
		// machine.
		for (uint8_t i = 0; i < party; i++)
			if (const uint8_t member = G_LocalSplitscreenPartyMember(playernum, i); member < MAXPLAYERS)
				playerdelaytable[member] = delay;
	}
	demo_extradata[playernum] |= DXD_WEAPONPREF;
}

// The preferences go out even when the identity is unchanged and SendNameAndColor sends nothing.
void D_SendPlayerConfig(int32_t view)
{
	SendNameAndColor(view);
	WeaponPref_Send(view);
}

// The player number plays no part: a forced character binds everyone alike.
bool CanChangeSkin(int32_t)
{
	return !ServerForcesSkin();
}

void ForceSkin_OnChange()
{
	if (!Playing() || !CanChangeRules(true))
		return;
	const int32_t forced = cv_forceskin.value;
	// Lifting the rule changes no character; players keep the forced one until they choose
	// another.
	if (forced < 0)
	{
		CONS_Printf("The server has lifted the forced character restrictions.\n");
		return;
	}
	CONS_Printf("The server is restricting all players to \"%s\".\n", cv_forceskin.string ? cv_forceskin.string : "");
	// During playback only the message is shown, and the recorded players keep their characters.
	if (demo.playback)
		return;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot])
			SetPlayerSkinByNum(slot, forced);
	// A dedicated server has no local views whose settings would need to follow.
	if (dedicated)
		return;
	for (int32_t view = 0; view <= splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
		if (ValidSlot(g_localplayers[view]) && playeringame[g_localplayers[view]])
			Announce(cv_skin[view], SkinName(forced));
}

void Mute_OnChange()
{
	// Silent in the first two tics of a level.
	if (leveltime < 2)
		return;
	ChatLine(cv_mute.value ? "\x82*Chat has been muted." : "\x82*Chat is no longer muted.");
}

void D_InstallIdentityHandlers()
{
	// The position in each list is the view, so the order from 0 to 3 must be kept.
	CV_SetChangeHandler(cv_playername,
		{ForView<Name_OnChange, 0>, ForView<Name_OnChange, 1>, ForView<Name_OnChange, 2>, ForView<Name_OnChange, 3>});
	CV_SetChangeHandler(cv_skin,
		{ForView<Skin_OnChange, 0>, ForView<Skin_OnChange, 1>, ForView<Skin_OnChange, 2>, ForView<Skin_OnChange, 3>});
	CV_SetChangeHandler(cv_playercolor,
		{ForView<Color_OnChange, 0>, ForView<Color_OnChange, 1>, ForView<Color_OnChange, 2>,
			ForView<Color_OnChange, 3>});
	CV_SetChangeHandler(cv_follower,
		{ForView<Follower_OnChange, 0>, ForView<Follower_OnChange, 1>, ForView<Follower_OnChange, 2>,
			ForView<Follower_OnChange, 3>});
	CV_SetChangeHandler(cv_followercolor,
		{ForView<Follower_OnChange, 0>, ForView<Follower_OnChange, 1>, ForView<Follower_OnChange, 2>,
			ForView<Follower_OnChange, 3>});
	CV_SetChangeHandler(cv_forceskin, ForceSkin_OnChange);
	CV_SetChangeHandler(cv_mute, Mute_OnChange);
}

void D_RegisterIdentityCommands()
{
	RegisterNetXCmd(XD_NAMEANDCOLOR, Got_NameAndColor);
	RegisterNetXCmd(XD_WEAPONPREF, Got_WeaponPref);
}

void D_ResetIdentity()
{
	// 0 is also the setting for no colour of one's own, so a refused first choice falls back to
	// that.
	std::fill(std::begin(lastgoodcolor), std::end(lastgoodcolor), uint16_t{0});
}
