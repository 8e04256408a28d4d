// What the round's player code asks of the game, the zuda model, the HUD,
// the music and the scripts.
#include "app/d_hooks_round.h"

#include <algorithm>

#include "acs/acs_interface.h"
#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_gamedata.h"
#include "game/g_grandprix.h"
#include "game/g_party.h"
#include "game/g_pickup_awards.h"
#include "game/g_records.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "hud/f_credits.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/y_inter.h"
#include "info/info_cups.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_pwrlv.h"
#include "race/k_specialstage.h"
#include "lua/lua_script.h"
#include "menus/k_menu.h"
#include "menus/m_menu.h"
#include "menus/k_menu_charsel.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace
{
constexpr int32_t kEmeraldUnlock = 13; // the unlockable that gives every cup its own emerald

const mapheader_t *CurrentHeader()
{
	// Map 3 reads slot 2. An out-of-range map gives null, and a slot in range may itself be null,
	// so callers test the result before using it.
	return gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
}

// The cup's place among the sealed swaps: the first slot holding it or empty, else 7.
int32_t SealedSwapSlot(const cupheader_t *cup)
{
	// The result counts from 1: if the first two slots hold other cups and the third is empty, the
	// cup gets 3. Without a progress record the first pass already returns 1, and that test must
	// stay ahead of the array reads. The last slot is not compared, since its number is also the
	// fallback.
	for (int32_t slot = 0; slot < GDMAX_SEALEDSWAPS - 1; slot++)
		if (!gamedata || !gamedata->sealedswaps[slot] || gamedata->sealedswaps[slot] == cup)
			return slot + 1;
	return GDMAX_SEALEDSWAPS;
}

void CupEmerald(roundgame_t &game)
{
	// In a grand prix the cup comes from the grand prix alone, even when that is null; the map
	// header's cup is used only outside one.
	const cupheader_t *cup = grandprixinfo.gp ? grandprixinfo.cup : nullptr;
	if (!grandprixinfo.gp && CurrentHeader())
		cup = CurrentHeader()->cup;
	// With no cup the three cup fields keep the false and zeros that round_game gave them.
	if (!cup)
		return;
	game.cup = true;
	game.cupemerald = cup->emeraldnum;
	// Any one of three things is enough here: the last sealed swap slot is filled, the cup's id
	// lies at or past the base game's count, or the unlockable is held.
	const bool ownemerald = (gamedata && gamedata->sealedswaps[GDMAX_SEALEDSWAPS - 1]) ||
		cup->id >= basenumkartcupheaders || M_SecretUnlocked(kEmeraldUnlock, false);
	// A cup with emerald 4 gets slot 4 when it has its own emerald. Otherwise the slot follows the
	// order of the swaps, so the same cup could get 2.
	game.cupslot = ownemerald ? cup->emeraldnum : SealedSwapSlot(cup);
}

roundgame_t round_game()
{
	// This is a copy taken at the moment of the call, so later changes to the globals show only in
	// the next one. Two optional hooks differ when they are not set: canchangerules falls back to
	// true, prisonbreak to false. Outside a grand prix gamespeed is reported as 1.
	roundgame_t game = {
		.circuit = (gametyperules & GTR_CIRCUIT) != 0,
		.spheres = (gametyperules & GTR_SPHERES) != 0,
		.pointlimit = (gametyperules & GTR_POINTLIMIT) != 0,
		.powerstones = (gametyperules & GTR_POWERSTONES) != 0,
		.specialstart = (gametyperules & GTR_SPECIALSTART) != 0,
		.overtime = (gametyperules & GTR_OVERTIME) != 0,
		.bumpers = (gametyperules & GTR_BUMPERS) != 0,
		.boss = (gametyperules & GTR_BOSS) != 0,
		.lives = G_GametypeUsesLives(),
		.teams = G_GametypeHasTeams(),
		.grandprix = grandprixinfo.gp,
		.gpeventmode = grandprixinfo.eventmode,
		.masterbots = grandprixinfo.masterbots,
		.gamespeed = grandprixinfo.gp ? grandprixinfo.gamespeed : 1,
		.specialstage = specialstageinfo.valid,
		.modeattacking = modeattacking,
		.replay = demo.playback != 0,
		.encore = encoremode,
		.cooperative = K_Cooperative(),
		.canchangerules = !gameflowhooks.can_change_rules || gameflowhooks.can_change_rules(true),
		.bossintro = K_CheckBossIntro(),
		.allowretry = G_GametypeAllowsRetrying(),
		.rounddone = gameaction == GA_ROUNDDONE,
		.prisonbreak = (gametyperules & GTR_PRISONS) != 0 && gameflowhooks.prison_break && gameflowhooks.prison_break(),
		.r_splitscreen = r_splitscreen,
		.displayplayers = {displayplayers[0], displayplayers[1], displayplayers[2], displayplayers[3]},
		.freecam = {camera[0].freecam, camera[1].freecam, camera[2].freecam, camera[3].freecam},
		.redscore = redscore,
		.bluescore = bluescore,
		.oldbest = static_cast<uint32_t>(oldbest),
		.positionmusic = CurrentHeader() ? CurrentHeader()->positionmusic : nullptr,
		.replayfinishtic = demo.finishtic,
		.cup = false,
		.cupemerald = 0,
		.cupslot = 0,
	};
	// This comes after the initialiser because it overwrites the cup fields set there.
	CupEmerald(game);
	return game;
}

bool AnyLocalPlayerRacing()
{
	// splitscreen counts the players beyond the first, so 0 still checks one and 3 checks four.
	for (int32_t local = 0; local <= splitscreen && local < 4; local++)
	{
		const int32_t playernum = g_localplayers[local];
		// The range test guards both arrays from a bad local player number. Spectators, players
		// who are exiting and those marked PF_NOCONTEST do not count as racing.
		if (playernum >= 0 && playernum < MAXPLAYERS && playeringame[playernum] && !players[playernum].spectator &&
			!players[playernum].exiting && !(players[playernum].pflags & PF_NOCONTEST))
			return true;
	}
	return false;
}

// The records, the profile and the character's statistics of a finished player.
void finished(player_t *player, bool losing)
{
	if (modeattacking)
		G_UpdateRecords();
	if (P_IsMachineLocalPlayer(player))
	{
		// A local player without a profile skips this block, but the character's statistics below
		// are still counted.
		if (profile_t *profile = PR_GetPlayerProfile(player))
		{
			profile->rounds++;
			// The bool adds 1 for a win and 0 for a loss, so wins cannot grow faster than rounds.
			profile->wins += !losing;
			PR_SaveProfiles();
		}
		if (player->skin >= 0 && player->skin < numskins)
		{
			skins[player->skin].records.rounds++;
			skins[player->skin].records.wins += !losing;
		}
	}
	// The finish tic is stamped once, when no local player is left racing. If two split-screen
	// players finish at tics 2000 and 2300, and each is marked as exiting before this runs, the
	// first call leaves it at 0 and the second stores 2300.
	if (!AnyLocalPlayerRacing() && demo.finishtic == 0)
		demo.finishtic = leveltime;
}

bool add_rings_to_record(player_t *, int32_t amount)
{
	if (!gamedata)
		return false;
	// The limit is tested before adding, so a total of 999999999 plus 20 is stored as 1000000019,
	// and later additions are then dropped. The function still returns true in that case; false
	// means only that there is no progress record.
	if (gamedata->totalrings <= 999999999u)
		gamedata->totalrings += static_cast<uint32_t>(amount);
	return true;
}
} // namespace

void D_InstallRoundHooks()
{
	// The round's variables are handed over as addresses, so the player code reads and writes the
	// game's own countdowns and flags. The game entry, in contrast, returns a fresh copy on each
	// call.
	round_hooks = {
		.game = round_game,
		.vars = {&legitimateexit, &musiccountdown, &exitcountdown, &racecountdown, &mapreset, &spectateGriefed,
			&numtargets, &maptargets},
		.party_local = G_IsPartyLocal,
		.begin_level_exit = G_BeginLevelExit,
		.update_positions = K_UpdateAllPlayerPositions,
		.losing = K_IsPlayerLosing,
		.lose_life = [](player_t *player) { gameflowhooks.lose_life(player); },
		.clear_fake_skin = ClearFakePlayerSkin,
		.finalize_power_levels = [](player_t *player) { K_UpdatePowerLevelsFinalize(player, false); },
		.tally_delay = K_TallyDelay,
		.start_tally = K_InitPlayerTally,
		.make_reappear = K_MakeObjectReappear,
		.finished = finished,
		.finish_script = ACS_RunPlayerFinishScript,
		.recheck_all =
			[] {
				if (gamedata)
					gamedata->recheckall = true;
			},
		.message = K_AddMessageForPlayer,
		.titlecard_echo = [](player_t *player, const char *text,
							  int32_t tics) { HU_DoTitlecardCEchoForDuration(player, text, true, tics); },
		.chat = [](const char *text) { HU_AddChatText(text, false); },
		.team_switch = [](player_t *player,
						   int32_t team) { return LUA_HookTeamSwitch(player, team, true, false, false); },
		.shield_of_item = [](int32_t item) { return static_cast<int32_t>(K_GetShieldFromItem(item)); },
		.battle_points =
			[](player_t *player, int32_t points) {
				// The points are clamped before they are narrowed to a byte: 300 becomes 255 and
				// -5 becomes 0. A bare cast would turn 300 into 44.
				K_SpawnBattlePoints(player, nullptr, static_cast<uint8_t>(std::clamp(points, 0, 255)));
			},
		.prison_counted = G_CountBrokenPrison,
		.prison_reward_drop = K_DropPrisonReward,
		.add_rings_to_record = add_rings_to_record,
		.music_play = Music_Play,
		.music_remap = Music_Remap,
		.music_delay_end = Music_DelayEnd,
		.music_playing = Music_Playing,
	};
	intermission_hooks = {
		.confirm_pressed = [] { return M_MenuConfirmPressed(0); },
		.confirm_held = [] { return M_MenuConfirmHeld(0); },
		.start_sound = [](int32_t sfx) { S_StartSound(nullptr, sfx); },
		.stop_sound = S_StopSoundByNum,
		.play_tune =
			[](const char *song) {
				// The remap comes first so that a new start picks up the requested song. If the
				// intermission tune is already playing it is only remapped, not started a second
				// time.
				Music_Remap("intermission", song);
				if (!Music_Playing("intermission"))
					Music_Play("intermission");
			},
		.song_credit = S_ShowMusicCredit,
		.clear_menus = [] { M_ClearMenus(true); },
		.script_thinker = [] { LUA_HookVoid(HOOK_IntermissionThinker); },
		.menu_foreground = M_DrawMenuForeground,
		.character_sprite = M_DrawCharacterSprite,
	};
	addon_hooks = {.file_added = F_RefuseAddedCreditsDefinitions};
	// The sound volume is multiplied before it is divided: a setting of 20 at 15 thirty-firsts
	// gives 300 / 31 = 9, while dividing first would give 0. At 31 the player's own setting comes
	// back unchanged.
	credits_hooks = {
		.start_music =
			[] {
				// Old music and sounds go first, or the stop would also end the tunes started
				// below. Looping is turned off because update_music waits for this song to end.
				Music_StopAll();
				S_StopSounds();
				Music_Play("credits_silence");
				Music_Remap("credits", "_creds");
				Music_Loop("credits", false);
				Music_Play("credits");
			},
		.update_music =
			[] {
				// This can be called repeatedly: it does nothing until the credits song has ended.
				// Then the same tune name is pointed at the title song and set to loop, so it has
				// no natural end to bring the switch round again.
				if (!Music_SongEnded("credits"))
					return;
				Music_Remap("credits", "_title");
				Music_Loop("credits", true);
				Music_Play("credits");
			},
		.fade_out_music =
			[](int32_t ms) {
				// The fade length has to be set before the stop, which then uses it; set
				// afterwards, it would come too late for this stop.
				Music_SetFadeOut("credits", ms);
				Music_Stop("credits");
			},
		.fast_forward_held = [] { return M_MenuConfirmHeld(0) && !menuactive; },
		.skip_pressed = [] { return M_MenuConfirmPressed(0) && !menuactive; },
		.scale_sound_volume = [](int32_t thirtyfirsts) { S_SetSfxVolume(cv_soundvolume.value * thirtyfirsts / 31); },
	};
}
