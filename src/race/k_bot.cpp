/*
 * Turns player slots into bots and works out the rubber band, the speed factor that rises when a
 * bot trails the leader and falls when it runs in front. K_AddBot looks for a free slot and hands
 * it to K_SetBot, which fills the player record and names it through K_SetNameForBot.
 * K_UpdateBotControllers writes the sector records from which K_GetBotController later picks, and
 * one of their flags switches the rubber band off. K_UpdateRubberband returns the smoothed factor
 * without storing it, so the caller has to write it back to the player.
 */
#include "race/k_bot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/m_misc.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_position.h"
#include "math/m_easing.h"
#include "math/tables.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "race/k_botitem.h"
#include "race/k_botsearch.h"
#include "race/k_podium.h"
#include "race/k_waypoint.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

void K_UpdateBotControllers(const int32_t *args)
{
	// Going through uint16_t keeps the low 16 bits, so a negative argument becomes a large tag
	// before the cast to mtag_t.
	const mtag_t tag = static_cast<mtag_t>(static_cast<uint16_t>(args[0]));
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Sectors(tag, n);
		if (index < 0)
			return;
		botcontroller_t &controller = sectors[index].botController;
		controller.trick = static_cast<uint8_t>(args[1]);
		controller.flags = static_cast<uint32_t>(args[2]);
		// The shift turns whole degrees into 16.16 for FixedAngle.
		controller.forceangle = FixedAngle(args[3] << 16);
	}
}

const botcontroller_t *K_GetBotController(const mobj_t *mo)
{
	if (!mo || P_MobjWasRemoved(mo) || !mo->subsector || !mo->subsector->sector)
		return nullptr;
	sector_t *sector = mo->subsector->sector;
	const botcontroller_t *result = &sector->botController;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		// The controller of a 3D floor lives in its control sector, so a floor without a master
		// line or front sector has none to offer.
		if (!(rover->fofflags & FOF_EXISTS) || !rover->master || !rover->master->frontsector)
			continue;
		const sector_t *control = rover->master->frontsector;
		const fixed16_t top = P_MobjCeilingZ(mo, control, sector, mo->x, mo->y, nullptr, true, true);
		const fixed16_t bottom = P_MobjFloorZ(mo, control, sector, mo->x, mo->y, nullptr, true, true);
		// Touching counts as overlapping: an object standing exactly on the floor's top is still
		// inside.
		if (mo->z > top || mo->z + mo->height < bottom)
			continue;
		// A forced angle alone does not make a 3D floor count; it needs a trick or a flag. Later
		// floors in the list replace earlier ones.
		if (control->botController.trick || control->botController.flags)
			result = &control->botController;
	}
	return result;
}

namespace
{
constexpr int32_t kBotLives = 9;
constexpr uint8_t kTutorialChallengeRunning = 2;

struct TutorialBot
{
	const char *name;
	uint16_t color;
};
constexpr TutorialBot kTutorialBots[] = {
	{"Champ", 22},
	{"Pharaoh", 31},
	{"Caesar", 40},
	{"General", 55},
	{"Shogun", 67},
	{"Emperor", 84},
	{"King", 90},
};
constexpr TutorialBot kTutorialFallback = {"Vizier", 5};

const TutorialBot &TutorialBotFor(int32_t slot)
{
	// Slot 1 takes the first entry and slot 7 the last; slot 0 and those from 8 up get the
	// fallback.
	const int32_t index = slot - 1;
	if (index >= 0 && index < static_cast<int32_t>(std::size(kTutorialBots)))
		return kTutorialBots[index];
	return kTutorialFallback;
}

// Whether another slot in the game already goes by this name (any case).
bool NameTaken(int32_t slot, const char *name)
{
	for (int32_t other = 0; other < MAXPLAYERS; other++)
		if (other != slot && playeringame[other] && strcasecmp(player_names[other], name) == 0)
			return true;
	return false;
}

void WriteName(int32_t slot, const char *name)
{
	// Longer names are cut at MAXPLAYERNAME bytes, and the terminator goes after them, so a slot's
	// name needs room for MAXPLAYERNAME + 1.
	const std::size_t length = std::min(std::strlen(name), MAXPLAYERNAME);
	std::memcpy(player_names[slot], name, length);
	player_names[slot][length] = '\0';
}
} // namespace

void K_SetNameForBot(int32_t slot, const char *name)
{
	if (slot < 0 || slot >= MAXPLAYERS)
		return;
	const char *given = name ? name : "";
	WriteName(slot, given);
	// The name is written first and compared as stored, because cutting it can make two different
	// names equal.
	if (!netgame || !NameTaken(slot, player_names[slot]))
		return;
	char buffer[24];
	// Slot 2 gets the suffix C. A long name can lose the suffix again when it is cut, which is why
	// the result is tested once more and "Bot 3" is the last resort.
	std::snprintf(buffer, sizeof buffer, "%s %c", given, 'A' + slot);
	WriteName(slot, buffer);
	if (!player_names[slot][0] || NameTaken(slot, player_names[slot]))
	{
		std::snprintf(buffer, sizeof buffer, "Bot %u", static_cast<unsigned>(slot + 1));
		WriteName(slot, buffer);
	}
}

bool K_SetBot(int32_t slot, uint8_t skin, uint8_t difficulty, int32_t style)
{
	if (slot < 0 || slot >= MAXPLAYERS)
		return false;
	if (skin >= numskins)
		skin = R_BotDefaultSkin();
	if (skin >= numskins) // a replay without the default bot's character
		skin = 0;
	difficulty = std::clamp<uint8_t>(difficulty, 1, MAXBOTDIFFICULTY);
	CONS_Debug(DBG_NETPLAY, "addbot: %d\n", slot);

	G_AddPlayer(slot, slot);
	// The slot count only grows here: a bot in slot 5 raises a count of 4 to 6.
	if (doomcom && slot >= doomcom->numslots)
		doomcom->numslots = static_cast<int16_t>(slot + 1);
	// Bots belong to the server's node, as no machine of their own sends their commands.
	playernode[slot] = static_cast<uint8_t>(servernode);

	player_t &player = players[slot];
	std::memcpy(player.availabilities, R_GetSkinAvailabilities(false, skin), sizeof player.availabilities);
	player.splitscreenindex = 0;
	player.bot = true;
	player.botstate.difficulty = cv_levelskull.value ? MAXBOTDIFFICULTY : difficulty;
	player.botstate.style = style;
	player.lives = kBotLives;
	// Outside a grand prix that is being initialised the bot joins as a player, whatever
	// K_BotDefaultSpectator would say.
	player.spectator = grandprixinfo.gp && grandprixinfo.initialize ? K_BotDefaultSpectator() : false;

	const char *name;
	if (tutorialchallenge == kTutorialChallengeRunning)
	{
		const TutorialBot &entry = TutorialBotFor(slot);
		player.dye = entry.color;
		name = entry.name;
	}
	else
	{
		player.dye = skins[skin].prefcolor;
		name = skins[skin].realname;
	}
	K_SetNameForBot(slot, name);
	SetPlayerSkinByNum(slot, skin);

	// The chat log comes with the HUD's chat; the line goes to the console meanwhile.
	if (netgame)
		CONS_Printf("\x82*Bot %d has been added to the game\n", slot + 1);
	// The PlayerJoin script hook may turn the bot away once scripts run; until then every bot is welcome.
	return true;
}

bool K_AddBot(uint8_t skin, uint8_t difficulty, int32_t style, uint8_t *slot)
{
	if (*slot >= MAXPLAYERS)
	{
		*slot = MAXPLAYERS;
		return false;
	}
	// The search starts at the caller's slot and never wraps. With slots 0, 1 and 3 taken and
	// *slot at 1, the bot goes to slot 2 and *slot becomes 3, so repeated calls carry on from
	// there.
	int32_t free = *slot;
	while (free < MAXPLAYERS && playeringame[free])
		free++;
	if (free >= MAXPLAYERS)
	{
		*slot = MAXPLAYERS;
		return false;
	}
	K_SetBot(free, skin, difficulty, style);
	if (debugfile)
		std::fprintf(debugfile, "Everyone added bot %d\n", free);
	*slot = static_cast<uint8_t>(free + 1);
	return true;
}

bool K_BotDefaultSpectator()
{
	if (cv_forcebots.value)
		return false;
	return !(gametyperules & GTR_BOTS) || grandprixinfo.eventmode != 0;
}

bool K_PlayerUsesBotMovement(const player_t *player)
{
	return K_PodiumSequence() || player->exiting || player->bot;
}

bool K_BotCanTakeCut(const player_t *player)
{
	// Otherwise it is enough to hold one of the three items below; it need not be in use yet.
	if (K_TripwirePassConditions(player) != TRIPPASS_NONE)
		return true;
	return player->itemtype == KITEM_SNEAKER || player->itemtype == KITEM_ROCKETSNEAKER ||
		player->itemtype == KITEM_INVINCIBILITY;
}

fixed16_t K_BotMapModifier()
{
	// A complexity of 5000 gives 0.5 and so a factor of 1.5; the clamp keeps the sum between 0.5
	// and 3.0.
	const fixed16_t complexity = FixedDiv(K_GetTrackComplexity(), 10000);
	return FRACUNIT + std::clamp(complexity, -FRACUNIT / 2, 2 * FRACUNIT);
}

namespace
{
constexpr fixed16_t kRubberbandExpectedLow = 42598;  // 0.65
constexpr fixed16_t kRubberbandExpectedHigh = 68812; // 1.05
constexpr fixed16_t kRubberbandSpread = 22937;       // 0.35
constexpr int64_t kFinishEaseDistance = 28672;

fixed16_t Saturate(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Whole units of units × mapobjectscale / scalar, saturating.
int32_t ScaledDistance(int32_t units, fixed16_t scalar)
{
	return FixedDiv(Saturate(int64_t{units} * mapobjectscale), scalar) / FRACUNIT;
}

const player_t *RaceLeader(const player_t *self)
{
	const player_t *leader = nullptr;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		const player_t *other = &players[slot];
		// The player itself is left out, so the "leader" may be behind it; the gap in
		// CatchUpAmount then turns negative. On equal distances the lower slot wins.
		if (!playeringame[slot] || other->spectator || other == self)
			continue;
		if (!leader || other->distancetofinish < leader->distancetofinish)
			leader = other;
	}
	return leader;
}

// The bot's place behind the leader: each other bot ahead of it in difficulty,
// score or slot pushes it one spacing further back.
int32_t PackOffset(const player_t *self, int32_t spacing)
{
	if (self->botstate.rival || cv_levelskull.value)
		return 0;
	const int32_t own = static_cast<int32_t>(self - players);
	// Counting starts at 1, so even a lone ordinary bot aims one spacing back. With one stronger
	// bot and one equal bot in a lower slot, n is 1 + 3 + 1 = 5, or 3200 units at a spacing of
	// 640. Only the first matching reason counts for each rival.
	int32_t n = 1;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		const player_t *other = &players[slot];
		if (!playeringame[slot] || other == self || other->spectator || !other->bot)
			continue;
		if (other->botstate.difficulty > self->botstate.difficulty)
			n += 3;
		else if (self->score < other->score)
			n += 2;
		else if (slot < own)
			n += 1;
	}
	return Saturate(-int64_t{spacing} * n);
}

fixed16_t CatchUpAmount(const player_t *player)
{
	const player_t *leader = RaceLeader(player);
	// Without anyone to compare with, the middle of the range applies.
	if (!leader)
		return FRACUNIT / 2;
	const fixed16_t scalar = K_GetZudaGameSpeedScalar(gamespeed);
	const int32_t ahead = ScaledDistance(10240, scalar);
	const int32_t spacing = ScaledDistance(640, scalar);
	const int64_t gap = int64_t{player->distancetofinish} - leader->distancetofinish + ahead +
		PackOffset(player, spacing);
	// Maps the gap onto 0 to 1. At scale and speed 1.0, a rival level with the leader has 10240 /
	// 20480 = 0.5; 10240 units behind gives 1.0 and 10240 in front gives 0.
	fixed16_t amount = FixedDiv(Saturate(gap), Saturate(2 * int64_t{ahead}));
	// Reduced boost power or traction lowers the catch-up; values above 1.0 do not raise it.
	if (player->boostpower < FRACUNIT)
		amount = FixedMul(amount, player->boostpower);
	if (player->mo && !P_MobjWasRemoved(player->mo) && player->mo->movefactor < FRACUNIT)
		amount = FixedMul(amount, player->mo->movefactor);
	return std::clamp(amount, 0, FRACUNIT);
}
} // namespace

fixed16_t K_BotRubberband(const player_t *player)
{
	if (player->exiting)
		return FRACUNIT;
	if (player->bot)
	{
		const botcontroller_t *controller = K_GetBotController(player->mo);
		if (controller && (controller->flags & BOTCONTROLLER_NORUBBERBAND))
			return FRACUNIT;
	}

	// Held to the scale: a human on the podium (difficulty 0) drives by this too.
	const fixed16_t t = cv_levelskull.value
		? FRACUNIT
		: std::clamp((player->botstate.difficulty - 1) * FRACUNIT / 12, 0, FRACUNIT);
	// Difficulty 1 gives t = 0 and 0.65, difficulty 13 gives t = 1 and 1.05. The sine easing makes
	// the lower steps of the scale count for more than the upper ones.
	const fixed16_t expected = Easing_OutSine(t, kRubberbandExpectedLow, kRubberbandExpectedHigh);
	const fixed16_t spread = FixedMul(FixedDiv(kRubberbandSpread, K_GetZudaGameSpeedScalar(gamespeed)),
		K_BotMapModifier());
	// With speed scalar and map modifier at 1.0, difficulty 13 ranges from 0.70 to 1.40, while
	// difficulty 1 would start at 0.30 and is lifted to 0.5.
	const fixed16_t low = std::max(Saturate(int64_t{expected} - spread), FRACUNIT / 2);
	const fixed16_t high = std::min(Saturate(int64_t{expected} + spread), FRACUNIT + FRACUNIT / 2);

	int64_t amount = CatchUpAmount(player);
	// Near the finish the catch-up fades in proportion to the distance left, so the factor sinks
	// toward the low end: at 14336 units half the amount remains. A scale of 0 skips this, since
	// it is the divisor.
	if (mapobjectscale > 0)
	{
		const int64_t distance = int64_t{player->distancetofinish} * FRACUNIT / mapobjectscale;
		if (distance < kFinishEaseDistance)
			amount = amount * distance / kFinishEaseDistance;
	}
	return Easing_Linear(static_cast<fixed16_t>(amount), low, high);
}

fixed16_t K_UpdateRubberband(const player_t *player)
{
	const fixed16_t stored = player->botstate.rubberband;
	// From 1.0 toward a target of 1.5 one call gives 1.0625. The division drops the remainder, so
	// the factor settles up to 7 raw units short of the target.
	return Saturate(stored + (int64_t{K_BotRubberband(player)} - stored) / 8);
}

void K_InstallBotHooks()
{
	// The hooks are plain pointers to these functions, so a changed signature here has to match
	// its member in racehooks.
	racehooks.bot_map_modifier = K_BotMapModifier;
	racehooks.bot_can_take_cut = K_BotCanTakeCut;
	racehooks.set_bot_item_confirm = K_SetBotItemConfirm;
	racehooks.bot_pick_item_priority = K_BotPickItemPriority;
	racehooks.update_bot_controllers = K_UpdateBotControllers;
}
