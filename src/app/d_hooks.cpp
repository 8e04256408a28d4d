// The answers every hook table gets from the modules above it, and the change
// handlers of the settings they own, installed in one step that every program
// (the game, the tools, the tests, the fuzz targets and the benchmarks) takes
// first thing.
#include "app/d_hooks.h"
#include "app/d_gamenames.h"
#include "app/d_loop.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "info/info_followers.h"
#include "info/info_maincfg.h"
#include "resources/sounds.h"
#include "console/con_hooks.h"
#include "console/console.h"
#include "app/d_hooks_round.h"
#include "acs/acs_interface.h"
#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_records.h"
#include "game/g_pickup_awards.h"
#include "game/g_game.h"
#include "game/m_cheat.h"
#include "game/g_gamedata.h"
#include "game/g_input.h"
#include "game/g_level_tic.h"
#include "game/m_cond.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "hud/hu_chat.h"
#include "hud/hu_stuff.h"
#include "hud/k_endcam.h"
#include "hud/k_podium_draw.h"
#include "hud/k_vote_draw.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "hwr2/i_video_frame.h"
#include "kart/k_color.h"
#include "kart/k_respawn.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_terrain.h"
#include "lua/lua_files.h"
#include "lua/lua_hudlib.h"
#include "lua/lua_profile.h"
#include "lua/lua_script.h"
#include "playsim/p_behave.h"
#include "objects/p_enemy.h"
#include "math/m_random.h"
#include "menus/k_menu.h"
#include "menus/k_menu_blztv.h"
#include "menus/m_menu.h"
#include "menus/k_menu_screens.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netcmd_game.h"
#include "net/d_netcmd_info.h"
#include "net/d_netcmd_rules.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "net/mserv.h"
#include "net/p_saveg.h"
#include "race/k_waypoint.h"
#include "info/info.h"
#include "math/m_vector.h"
#include "objects/k_objects.h"
#include "race/k_boss.h"
#include "race/k_podium.h"
#include "race/k_vote.h"
#include "race/k_specialstage.h"
#include "objects/k_objects_inter.h"
#include "race/k_battle.h"
#include "race/k_powerup.h"
#include "race/k_pwrlv.h"
#include "objects/p_enemy.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_precip.h"
#include "playsim/p_respawn.h"
#include "playsim/p_sight.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "playsim/p_user.h"
#include "world/p_specials.h"
#include "game/g_build_ticcmd.h"
#include "game/g_party.h"
#include "render/r_data.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_sky.h"
#include "resources/filesrch.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "audio/i_sound.h"
#include "sdl/i_system.h"
#include "sdl/i_timer.h"
#include "sdl/i_video.h"
#include "resources/p_mapheader.h"
#include "game/g_grandprix.h"
#include "kart/k_follower.h"
#include "kart/k_zuda_splash.h"
#include "kart/k_zuda_trails.h"
#include "world/r_defs.h"
#include "kart/k_hitlag.h"
#include "kart/k_roulette.h"
#include "kart/k_collide.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_round.h"
#include "media/m_avrecorder.h"
#include "media/m_screenshot.h"
#include "net/i_tcp.h"
#include "net/stun.h"
#include "race/k_bot.h"
#include "race/k_bot_ticcmd.h"
#include "race/k_botsearch.h"
#include "race/k_grandprix.h"
#include "race/k_race.h"

namespace
{
void install_startup()
{
	// Both lambdas read their global when they are called, not when they are installed. A home
	// directory or dedicated flag that is settled after the hooks went in is therefore still the
	// one reported.
	host_hooks.home = [] { return static_cast<const char *>(yrvohome); };
	host_hooks.dedicated = [] { return dedicated; };
}

// Flattens a colormap into plain values that can be written to a net save. The colormap_with hook
// in install_tic_runner is the way back: it hands the same five values to R_CreateColormap.
netcolormap_t NetColormapValues(const customcolormap_t *colormap)
{
	// A null colormap stands for the default one, so the save holds the default's real values and
	// the loader needs no special case for "none".
	if (!colormap)
		colormap = R_GetDefaultColormap();
	// The values are matched to netcolormap_t by position, so a change to the order of its members
	// has to be repeated here.
	return {colormap->fadestart, colormap->fadeend, colormap->flags, colormap->rgba, colormap->fadergba};
}

// The tic runner's bots, menus and view interpolation.
void install_tic_runner()
{
	ticrunnerhooks.uses_bot_movement = K_PlayerUsesBotMovement;
	ticrunnerhooks.build_bot_ticcmd = K_BuildBotTiccmd;
	// The menu ticker, message_box and confirm_box all take k_menu_mutex, which keeps a box from
	// being set up while another thread is in the middle of a menu tic. A std::mutex cannot be
	// locked twice by its holder, so none of the three may be reached from inside another on the
	// same thread.
	ticrunnerhooks.menu_ticker = [] {
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		M_Ticker();
		// The add-ons browser has told of this tic's loads: a warning printed later belongs to no load of its.
		refreshdirmenu = 0;
	};
	ticrunnerhooks.screenshot_ticker = M_ScreenshotTicker;
	ticrunnerhooks.update_view_interpolation = R_UpdateViewInterpolation;
	ticrunnerhooks.message_box = [](const char *header, const char *text, const char *button) {
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		// Boxes show over the menus: in a level the pause menu opens under it.
		if (!menuactive && gamestate == GS_LEVEL && !dedicated)
			M_StartControlPanel();
		// The null handler and MM_NOTHING make this a plain notice: nothing is called when the
		// player closes it, unlike confirm_box, which passes the caller's answer function on.
		M_StartMessage(header, text, nullptr, MM_NOTHING, nullptr, button);
	};
	// Returns whether the box was put up. On false the answer function was not handed to anyone
	// and will not be called, so the caller has to settle the question itself. The test for a
	// window comes before the lock, so a dedicated server does not touch the menu mutex here.
	ticrunnerhooks.confirm_box = [](const char *header, const char *text, void (*answer)(int32_t)) {
		if (dedicated || rendermode == render_none || !I_HasWindow())
			return false; // nobody sees a box to answer it
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		M_StartMessage(header, text, answer, MM_YESNO, "Continue", "Back to Menu");
		return true;
	};
	ticrunnerhooks.connection_frame = D_ConnectionFrame;
	nettransporthooks.connection_lost = [] { CL_ServerDisconnected("Connection lost\n"); };
	nettransporthooks.init_tcp_network = I_InitTcpNetwork;
	nettransporthooks.stun_bind = STUN_bind;
	// Assigns the whole table, so members not named here fall back to their defaults. Level
	// pointers cannot go into a save and travel as indices. A null waypoint, or a level without
	// waypoints, gives SIZE_MAX; on the way back waypoint_at turns any index not below the
	// waypoint count into null. With 10 waypoints, index 9 finds the last one and SIZE_MAX becomes
	// null again, so "no waypoint" survives the round trip.
	netsavehooks = {.save_end_camera = K_SaveEndCamera,
		.load_end_camera = K_LoadEndCamera,
		.acs_archive = ACS_Archive,
		.acs_unarchive = ACS_UnArchive,
		.lua_archive = LUA_Archive,
		.lua_unarchive = LUA_UnArchive,
		.waypoint_index =
			[](const waypoint_t *wp) { return wp && K_GetNumWaypoints() ? K_GetWaypointHeapIndex(wp) : SIZE_MAX; },
		.waypoint_at =
			[](std::size_t index) { return index < K_GetNumWaypoints() ? K_GetWaypointFromIndex(index) : nullptr; },
		.follower_count = [] { return numfollowers; },
		.follower_name = [](int32_t follower) -> const char * { return followers[follower].name; },
		.follower_available = K_FollowerAvailable,
		.waypoint_mobj = [](waypoint_t *wp) { return &wp->mobj; },
		.terrain_index =
			[](const terraindef_t *terrain) { return terrain ? K_GetTerrainHeapIndex(terrain) : SIZE_MAX; },
		.terrain_at = K_GetTerrainByIndex,
		.colormap_values = NetColormapValues,
		.colormap_with =
			[](const netcolormap_t &c) {
				// R_CreateColormap takes the two colours first, while netcolormap_t starts with
				// the fade range, so the members are passed by name and cannot simply be forwarded
				// in order.
				return R_CreateColormap(c.rgba, c.fadergba, c.fadestart, c.fadeend, c.flags);
			},
		.level_sky = [] { return static_cast<const char *>(globallevelskytexture); },
		.end_camera_pan = [] { return &g_endcamera.panTarget; }};
}

void install_net()
{
	drpchooks.clear_menus = [] { M_ClearMenus(true); };
	// Both parts are needed: currentMenu alone says which menu is selected, and menuactive says
	// whether the menus are open at all.
	drpchooks.replay_browser_open = [] { return menuactive && currentMenu == &EXTRAS_BlzTVDef; };
	host_hooks.netgame = [] { return netgame; };
	host_hooks.server = [] { return server; };
	// addedtogame is tested first, so the admin state of consoleplayer counts only once the local
	// player is in the game.
	host_hooks.local_admin = [] { return addedtogame && IsPlayerAdmin(consoleplayer); };
	host_hooks.server_player = [] { return serverplayer; };
	host_hooks.is_admin = IsPlayerAdmin;
	netxcmdhooks.player_join = LUA_HookPlayerJoin;
	// Net commands name a player by slot, script hooks by pointer. The slot indexes players
	// directly, so it has to be a valid one here.
	netxcmdhooks.player_quit = [](int32_t slot, int32_t reason) { LUA_HookPlayerQuit(&players[slot], reason); };
	host_hooks.player_name = [](int32_t playernum) -> const char * {
		// A number outside 0 to MAXPLAYERS - 1 gives null instead of reading past the name table,
		// so callers must be ready for a null name.
		return playernum >= 0 && playernum < MAXPLAYERS ? player_names[playernum] : nullptr;
	};
	host_hooks.reject_sender = [](int32_t playernum) { SendKick(playernum, KICK_MSG_CON_FAIL); };
	// A setting's payload reaches Got_NetVar by one of two ways: directly, when a server has no
	// session running, or as an XD_NETVAR command, for which the same function is registered
	// below. Both ways parse the same bytes, so a change to the payload's format has one reader to
	// keep in step.
	host_hooks.send_netvar = [](const void *payload, size_t length) {
		// A server that does not run its session yet has nobody to agree with, and starting the session restarts
		// the command queues: a setting from the command line or a configuration file takes effect at once.
		if (server && !Playing())
		{
			// Got_NetVar takes the address of the read pointer, so it gets a local copy to move
			// along; the payload pointer itself stays as it was. The end is one past the last
			// byte, and the server's own player number stands as the sender.
			const auto *bytes = static_cast<const uint8_t *>(payload);
			Got_NetVar(&bytes, bytes + length, serverplayer);
			return;
		}
		SendNetXCmdForPlayer(0, XD_NETVAR, payload, length);
	};
	RegisterNetXCmd(XD_NETVAR, Got_NetVar);
	netxcmdhooks.start_sound = [](const char *name) { S_StartSoundName(nullptr, name); };
	netxcmdhooks.player_forfeit = K_PlayerForfeit;
	netxcmdhooks.power_level_kind = K_UsingPowerLevels;
	rulehooks.point_limit = K_PointLimitForGametype;
	rulehooks.time_limit = K_TimeLimitForGametype;
	rulehooks.lap_count = K_RaceLapCount;
	rulehooks.set_view_size = R_ExecuteSetViewSize;
	infohooks.eval_math = LUA_EvalMath;
	// Resuming is unconditional, pausing is not. In a net game the audio pauses with the game
	// whether or not a menu is open; in a local game it pauses only while no menu is open, so
	// opening the pause menu there leaves the sound running.
	netxcmdhooks.pause_audio = [](bool paused) {
		if (!paused)
			S_ResumeAudio();
		else if (netgame || !menuactive)
			S_PauseAudio();
	};
	// findfile writes a path of up to 256 bytes into the buffer.
	con_hooks.find_file = [](char *path, size_t size) {
		// The size test comes first, so a buffer of 255 bytes or less is reported as "not found"
		// and findfile does not write to it. Any result of findfile other than FS_FOUND is also
		// false.
		return size >= 256 && findfile(path, nullptr, true) == FS_FOUND;
	};
}

void install_scripts()
{
	Z_FreeHook = LUA_InvalidateUserdata;
	// The slot is turned into the player's address because the script layer identifies a player by
	// pointer; a script value for that player is looked up by the same address.
	netxcmdhooks.player_cleared = [](int32_t slot) { LUA_InvalidatePlayer(&players[slot]); };
	RegisterNetXCmd(XD_LUACMD, Got_Luacmd);
	RegisterNetXCmd(XD_LUAFILE, Got_LuaFile);
	netxcmdhooks.game_quit = [](bool quitting) { LUA_HookBool(quitting, HOOK_GameQuit); };
	netxcmdhooks.say_command = DoSayCommand;
	netxcmdhooks.chat_line = [](const char *text) { HU_AddChatText(text, false); };
	netxcmdhooks.team_switch = LUA_HookTeamSwitch;
	// The timers are reset before the first script hook of the tic. The other way round, the reset
	// would wipe what the PreThinkFrame hooks had just added.
	ticker_hooks.pre_think = [] {
		LUA_ResetTicTimers();
		LUA_HookVoid(HOOK_PreThinkFrame);
	};
	// After the scripts' ThinkFrame hooks, the level tic's step of the net game's signature round.
	ticker_hooks.frame = [] {
		LUA_HookThinkFrame();
		UpdateChallenges();
	};
	ticker_hooks.post_frame = [] { LUA_HookVoid(HOOK_PostThinkFrame); };
	con_hooks.script_command = COM_Lua_f;
	con_hooks.script_command_flags = LUA_ScriptCommandFlags;
	con_hooks.var_changed = LUA_CVarChanged;
	// Answers from a fixed table of names, so a script's name can be checked against the game's
	// own even before the game has registered its commands.
	con_hooks.game_name = D_GameName;
}

void install_hud_and_menus()
{
	// con_hooks is filled by several of the installers here, each setting its own members one at a
	// time. Assigning the table as a whole in any of them would drop what the earlier ones had put
	// in.
	con_hooks.cecho = [](const char *text) { HU_DoTitlecardCEcho(nullptr, text, true); };
	con_hooks.cecho_flags = HU_SetCEchoFlags;
	con_hooks.cecho_duration = HU_SetCEchoDuration;
	con_hooks.chat_open = [] { return chat_on; };
	con_hooks.shifted = [](int32_t c) { return static_cast<int32_t>(shiftxform[c]); };
	con_hooks.menu_open = [] { return menuactive; };
	// Wider than con_hooks.menu_open above: typing in the chat counts as well, so the demo code
	// can tell keys meant for a text line from its own.
	demo_hooks.menu_or_chat_open = [] { return menuactive || chat_on; };
	demo_hooks.open_keyboard = [](uint32_t limit, const char *(*query)(const char *)) {
		M_OpenVirtualKeyboard(limit, query, nullptr);
	};
	mapcommand_close_menus = [] { M_ClearMenus(true); };
	netxcmdhooks.can_change_rules = K_CanChangeRules;
	netxcmdhooks.color_usable = K_ColorUsable;
	netxcmdhooks.color_count = [] { return static_cast<uint16_t>(numskincolors); };
	netxcmdhooks.follower_available = K_FollowerAvailable;
	netxcmdhooks.follower_usable = K_FollowerUsable;
	// Any number that is not a follower is named "None", so callers may pass a negative number for
	// "no follower". With 5 followers, 0 to 4 give their names, while -1 and 5 give "None".
	// follower_default_color makes the same range test and falls back to a fixed colour.
	netxcmdhooks.follower_name = [](int32_t f) { return f >= 0 && f < numfollowers ? followers[f].name : "None"; };
	netxcmdhooks.follower_default_color = [](int32_t f) {
		return f >= 0 && f < numfollowers ? followers[f].defaultcolor : uint16_t{22};
	};
	netxcmdhooks.set_follower = K_SetFollowerByNum;
	netxcmdhooks.remove_follower = K_RemoveFollower;
	netxcmdhooks.update_shrink_cheat = K_UpdateShrinkCheat;
	netxcmdhooks.menu_gametype = [] { return menugametype; };
	// The three screen hooks read vid at the time of the call, so the console follows a change of
	// video mode without being told.
	con_hooks.screen_scale = [] { return vid.dupx; };
	con_hooks.alert_sound = [] { S_StartSound(nullptr, sfx_radio); };
	con_hooks.screen_width = [] { return vid.width; };
	con_hooks.screen_height = [] { return vid.height; };
	// Pending window events are handled before the frame is drawn and shown. Called repeatedly
	// during a long load, this keeps the window responding as well as up to date.
	con_hooks.present_loading_frame = [] {
		I_OsPolling();
		I_UpdateNoBlit();
		I_FinishUpdate();
	};
	con_hooks.console_closed = I_UpdateMouseGrab;
}

void install_characters()
{
	con_hooks.skin_count = [] { return numskins; };
	con_hooks.skin_by_name = R_SkinAvailable;
	con_hooks.skin_usable = [](int32_t skin) { return R_SkinUsable(-1, skin, false); };
	con_hooks.skin_name = R_SkinName;
	con_hooks.color_count = [] { return numskincolors; };
	CV_SetColorTables(Color_cons_t, Followercolor_cons_t);
	static_assert(sizeof(RGBA_t) == 4, "the colour maps read the palette as four bytes per entry");
	// The palette is handed out as raw bytes, four to an entry, so entry 2 starts at byte 8. The
	// pointer is read on each call, so a palette that was replaced since is the one returned. The
	// assertion above guards the cast: a larger RGBA_t would shift every entry after the first.
	K_ShownPaletteHook = [] { return reinterpret_cast<const uint8_t *>(pLocalPalette); };
	skin_object_hooks = {.remove_follow_item =
							 [](player_t *player) {
								 // An item that is already removed must not be removed a second
								 // time. The player's reference to it is cleared in either case,
								 // so it cannot go on pointing at an object that is gone.
								 if (!P_MobjWasRemoved(player->followmobj))
									 P_RemoveMobj(player->followmobj);
								 P_SetTarget2(&player->followmobj, static_cast<mobj_t *>(nullptr));
							 },
		.redraw_object =
			[](mobj_t *mo) {
				if (P_MobjWasRemoved(mo))
					return;
				// The object jumps straight to its target scale instead of growing or shrinking
				// towards it over the next tics.
				P_SetScale(mo, mo->destscale);
				// Sets the state the object is already in, so that the state's setup runs again
				// for the new skin. Its number is the distance from the start of the table: a
				// pointer to states[7] gives 7. Without a state there is nothing to subtract from,
				// so the step is skipped.
				if (mo->state)
					P_SetPlayerMobjState(mo, static_cast<int32_t>(mo->state - states));
			},
		.magician_box = K_SpawnMagicianBox,
		.magician_particles = K_SpawnMagicianParticles,
		.skin_changed =
			[](int32_t playernum) {
				// The presence shows the local player, so a change of anyone else's skin needs no
				// update.
				if (playernum == consoleplayer)
					DRPC_UpdatePresence();
			}};
}

bool unlocked(conunlock_t unlockable)
{
	// The switch has no default on purpose of the checks a compiler can make: a new enumerator
	// without a case can be warned about. A value that matches no case leaves the switch and
	// counts as locked.
	switch (unlockable)
	{
	case CON_UNLOCK_HARDSPEED: return M_SecretUnlocked(SECRET_HARDSPEED, false);
	case CON_UNLOCK_MASTER: return M_SecretUnlocked(SECRET_MASTERMODE, false);
	case CON_UNLOCK_ENCORE: return M_SecretUnlocked(SECRET_ENCORE, false);
	}
	return false;
}

// Looks only at the first set of bindings, gamecontrol[0]. A control can hold several keys, so all
// MAXINPUTMAPPING slots are compared: a key in slot 2 is found on the third comparison.
bool is_bound(int32_t control, int32_t key)
{
	for (int32_t slot = 0; slot < MAXINPUTMAPPING; slot++)
		if (gamecontrol[0][control][slot] == key)
			return true;
	return false;
}

void apply_default_controls()
{
	// Every split-screen player gets the same scheme, gamecontroldefault. That scheme has to be
	// filled before this runs, because it is only copied from here.
	for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		G_ApplyControlScheme(p, gamecontroldefault);
}

// A challenge destructible of the current map went: the last one meets the goal.
void destructible_removed(int32_t type)
{
	// The counter has two values that are not counts to work down: 0, when nothing is left or
	// nothing was placed, and 0xFFFF, which marks the goal as met. Both end the function here. Map
	// numbers start at 1, so map 1 has header 0, and a number outside the headers is refused
	// before it is used as an index.
	if (numchallengedestructibles < 1 || numchallengedestructibles > 0xFFFE || gamemap < 1 || gamemap > nummapheaders)
		return;
	const mapheader_t *header = mapheaderinfo[gamemap - 1];
	if (!header)
		return;
	const int32_t *types = header->challengedestructibles;
	// The count in the header is capped at MAXDESTRUCTIBLES, so a larger one cannot take the
	// search further than that many entries. destructible_spawned applies the same cap; the two
	// must agree on which types count, or the counter would not come down to zero.
	const int32_t *end = types + std::min<int32_t>(header->challengedestructiblecount, MAXDESTRUCTIBLES);
	if (std::find(types, end, type) == end)
		return;
	// With two placed, the first removal leaves 1 and nothing else happens. The second reaches 0,
	// which is replaced at once by 0xFFFF so that later spawns and removals no longer change the
	// result.
	if (--numchallengedestructibles == 0)
	{
		numchallengedestructibles = 0xFFFF;
		// The conditions are not evaluated here: the flag asks for a full recheck later. Without
		// game data there is no progress to check, but the goal still counts as met for this map.
		if (gamedata)
			gamedata->recheckall = true;
	}
}

// Where the player's last checkpoint puts a respawn.
bool checkpoint_respawn(const player_t *player, fixed16_t *x, fixed16_t *y, fixed16_t *z, bool *flip,
	binangle_t *facing)
{
	// A checkpoint id of 0 means that the player has passed none, and no search is made for it.
	mobj_t *checkpoint = player->checkpointid ? Obj_FindCheckpoint(static_cast<int32_t>(player->checkpointid))
											  : nullptr;
	vector3_t position;
	// The outputs are written only after both lookups succeeded. On false they keep what the
	// caller had in them, so a caller can fill in a fallback position first.
	if (!checkpoint || !Obj_GetCheckpointRespawnPosition(checkpoint, &position))
		return false;
	*x = position.x;
	*y = position.y;
	*z = position.z;
	*flip = (checkpoint->flags2 & MF2_OBJECTFLIP) != 0;
	*facing = Obj_GetCheckpointRespawnAngle(checkpoint);
	return true;
}

// Narrows the object types down to the four kinds the zuda code treats apart; everything else is
// ZOBJ_OTHER. A further kind needs both a zudaobject_t value and a case here.
zudaobject_t zuda_object_kind(const mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_ZEDEROVO: return ZOBJ_ZEDEROVO;
	case MT_DERURIZE: return ZOBJ_DERURIZE;
	case MT_RIDU: return ZOBJ_RIDU;
	case MT_RUVAZED: return ZOBJ_RUVAZED;
	default: return ZOBJ_OTHER;
	}
}

// The object types and states the held items use, and their table entries.
void install_item_types()
{
	// In the order of zudaitemobj_t and zudaitemstate_t.
	constexpr int32_t types[] = {MT_RING, MT_BANANA, MT_BANANA_SHIELD, MT_BOLZANITEM, MT_BOLZANITEM_SHIELD, MT_ZEDEROVO,
		MT_ZEDEROVO_SHIELD, MT_RIDU, MT_RIDU_SHIELD, MT_SSMINE, MT_SSMINE_SHIELD, MT_LANDMINE, MT_RUVAZED, MT_SPB,
		MT_SINK, MT_SINK_SHIELD, MT_DROPTARGET, MT_DROPTARGET_SHIELD, MT_ROCKETSNEAKER, MT_GARDENTOP, MT_DERURIZE,
		MT_BUBBLESHIELDTRAP, MT_FIREDITEM, MT_INSTAWHIP, MT_POGOSPRING, MT_LIGHTNINGSHIELD, MT_BUBBLESHIELD,
		MT_FLAMESHIELD, MT_TIREGREASE, MT_PLAYER, MT_BUMP, MT_POWERCLASH, MT_GUARDBREAK, MT_FLINGENERGY, MT_BOOSTFLAME,
		MT_INVULNFLASH, MT_THOK, MT_ZUDA_LEFTOVER, MT_FALLINGROCK, MT_DUELBOMB, MT_SPECIAL_UFO, MT_WALLSPIKE,
		MT_BATTLECAPSULE, MT_VORN_CRATE, MT_MONITOR, MT_FLOATINGITEM, MT_OVERLAY, MT_SPBEXPLOSION, MT_SMOLDERING,
		MT_SMOKE, MT_BOOMEXPLODE, MT_BOOMPARTICLE, MT_INSTASHIELDA, MT_INSTASHIELDB, MT_BATTLEBUMPER, MT_SMOOTHLANDING,
		MT_WAVEDASH, MT_TRICKINDICATOR};
	constexpr int32_t states[] = {S_FASTRING1, S_SSMINE_AIR1, S_LZIO11, S_LZIO21, S_KLIT1, S_KSPARK1,
		S_TRICKINDICATOR_UNDERLAY, S_TRICKINDICATOR_OVERLAY, S_ZUDA_SPINOUT, S_OPAQUESMOKE1, S_ITEMBACKDROP,
		S_BATTLEBUMPER1, S_BATTLEBUMPER2, S_BATTLEBUMPER3, S_INVISIBLE, S_TRICKINDICATOR_OVERLAY_ARROW};
	// The assertions compare counts only. A missing or extra entry stops the build, but two
	// entries in the wrong order compile and give one item the other's object. A new enumerator
	// therefore has to go into the array at the same position.
	static_assert(std::size(types) == NUMZUDAITEMOBJS && std::size(states) == NUMZUDAITEMSTATES);
	std::copy(std::begin(types), std::end(types), zuda_item_hooks.types);
	std::copy(std::begin(states), std::end(states), zuda_item_hooks.states);
	constexpr int32_t sprites[] = {SPR_ITEM, SPR_ITMI, SPR_ITMO, SPR_PWRB};
	static_assert(std::size(sprites) == NUMZUDAITEMSPRITES);
	std::copy(std::begin(sprites), std::end(sprites), zuda_item_hooks.sprites);
	// Type 0 and anything outside the table give a record of zeros, so callers need not check the
	// type first. The members are filled by position and have to follow the order of
	// zudatypeinfo_t.
	zuda_item_hooks.info = [](int32_t type) {
		if (type <= 0 || type >= NUMMOBJTYPES)
			return zudatypeinfo_t{};
		const mobjinfo_t &info = mobjinfo[type];
		return zudatypeinfo_t{info.speed, info.radius, info.height, info.seesound, info.deathsound, info.painstate,
			info.deathstate, info.reactiontime};
	};
	zuda_item_hooks.can_change_rules = [] { return K_CanChangeRules(true); };
	// The result says whether the special stage rule applies, not whether a target was found. On
	// false *target is left alone and the caller goes on with its own choice; on true it holds
	// what K_GetPossibleSpecialTarget returned.
	zuda_item_hooks.special_stage = [](mobj_t **target) {
		if (!specialstageinfo.valid)
			return false;
		*target = K_GetPossibleSpecialTarget();
		return true;
	};
	zuda_item_hooks.attract_chase = A_AttractChase;
	zuda_item_hooks.zederovo_thrown = Obj_ZederovoThrown;
	zuda_item_hooks.ridu_thrown = Obj_RiduThrown;
	zuda_item_hooks.spb_thrown = Obj_SPBThrown;
	zuda_item_hooks.spb_eradicate_capsules = Obj_SPBEradicateCapsules;
	zuda_item_hooks.derurize_thrown = Obj_DerurIzeThrown;
	zuda_item_hooks.zederovo_drop = Obj_ZederovoDrop;
	zuda_item_hooks.vedevar_deploy = Obj_VedevarDeploy;
	zuda_item_hooks.garden_top_deploy = Obj_GardenTopDeploy;
	zuda_item_hooks.garden_top_throw = Obj_GardenTopThrow;
	zuda_item_hooks.garden_top_destroy = Obj_GardenTopDestroy;
	// The same throw function also goes into zuda_item_hooks above, so both tables lead to one
	// behaviour. racehooks is set member by member, which keeps whatever else it holds.
	racehooks.top_throw = Obj_GardenTopThrow;
	racehooks.ufo_distance = K_GetSpecialUFODistance;
	powerup_hooks.spawn_aura = Obj_SpawnPowerUpAura;
	powerup_hooks.spawn_spinner = Obj_SpawnPowerUpSpinner;
	powerup_hooks.spawn_barrier = Obj_SpawnMegaBarrier;
	// Spawning takes the player, because it is what brings a swarm into being. Asking for the time
	// left, extending and ending work on the controller object that player->swarmcontroller refers
	// to.
	powerup_hooks.swarm_time = [](const player_t *player) { return Obj_SuperPippitSwarmTime(player->swarmcontroller); };
	powerup_hooks.spawn_swarm = [](player_t *player, int32_t tics) { Obj_SpawnSuperPippitSwarm(player, tics); };
	powerup_hooks.extend_swarm = [](player_t *player, int32_t tics) {
		Obj_ExtendSuperPippitSwarm(player->swarmcontroller, tics);
	};
	powerup_hooks.end_swarm = [](player_t *player) { Obj_EndSuperPippitSwarm(player->swarmcontroller); };
	zuda_item_hooks.instawhip_recharge = Obj_SpawnInstaWhipRecharge;
	zuda_item_hooks.instawhip_reject = Obj_SpawnInstaWhipReject;
	zuda_item_hooks.create_shrink_pohbees = Obj_CreateShrinkPohbees;
	zuda_item_hooks.vorn_crate_is_didud = Obj_VornCrateIsDidud;
	zuda_item_hooks.item_odds = [](int32_t column, int32_t result) {
		return K_ZudaGetItemOdds(nullptr, nullptr, column, result);
	};
	zuda_damage_hooks.stop_music = Music_StopAll;
	zuda_damage_hooks.director_follow_attack = K_DirectorFollowAttack;
	zuda_damage_hooks.player_wanted = K_IsPlayerWanted;
	zuda_damage_hooks.end_battle_round = [](player_t *winner) { K_EndBattleRound(winner); };
	zuda_damage_hooks.battle_points = [](player_t *player, player_t *victim, int32_t points) {
		// The clamp comes before the cast because a plain conversion to uint8_t would wrap: 300
		// points would turn into 44 and -5 into 251. This way they become 255 and 0.
		K_SpawnBattlePoints(player, victim, static_cast<uint8_t>(std::clamp(points, 0, 255)));
	};
	zuda_damage_hooks.round_win_camera = [](mobj_t *focus, binangle_t angle, fixed16_t distance, int32_t tics,
											 int32_t speed) {
		// A negative duration becomes 0. Converted directly to unsigned, -1 tic would turn into
		// 4294967295 and the camera would hardly ever let go.
		K_StartRoundWinCamera(focus, angle, distance, static_cast<uint32_t>(std::max(tics, 0)), speed);
	};
	zuda_damage_hooks.state_frame = [](const mobj_t *mo) { return mo->state ? mo->state->frame : 0u; };
	zuda_damage_hooks.state_number = [](const mobj_t *mo) {
		// The leading :: is needed: the local array of state numbers in this function is also
		// called states and would hide the global table. The subtraction gives the index in that
		// table, and an object without a state reports 0.
		return mo->state ? static_cast<int32_t>(mo->state - ::states) : 0;
	};
}

// The object types and states of the rings, splashes and trails around a zuda.
void install_trail_types()
{
	// In the order of zudatrailobj_t and zudatrailstate_t.
	constexpr int32_t types[] = {MT_FLINGRING, MT_EMERALD, MT_OVERLAY, MT_BUMP, MT_WATERTRAILUNDERLAY, MT_WATERTRAIL,
		MT_SIGNSPARKLE, MT_CHARGERELEASE, MT_CHARGEEXTRA, MT_DRIFTELECTRICSPARK, MT_SNEAKERTRAIL, MT_SPARKLETRAIL,
		MT_WIPEOUTTRAIL, MT_DRAFTDUST, MT_DRIFTDUST, MT_SPINDASHWIND, MT_SPINDASHDUST, MT_BRAKEDUST, MT_VEDEVAR_CENTER,
		MT_DUELBOMB};
	constexpr int32_t states[] = {S_WATERTRAILUNDERLAY1, S_WATERTRAIL1, S_CHECKPOINT_SPARK1, S_DRAFTDUST1, S_DRAFTDUST2,
		S_DRIFTWARNSPARK1, S_KARTINVULN1, S_KARTINVULNB1};
	// As with the item tables, only the number of entries is checked; their order must be kept
	// equal to the two enumerations by hand.
	static_assert(std::size(types) == NUMZUDATRAILOBJS && std::size(states) == NUMZUDATRAILSTATES);
	std::copy(std::begin(types), std::end(types), zuda_trail_hooks.types);
	std::copy(std::begin(states), std::end(states), zuda_trail_hooks.states);
	zuda_trail_hooks.reaction_type = [](int32_t type) {
		if (type <= 0 || type >= NUMMOBJTYPES)
			return 0;
		// The reactiontime of these types is read as the number of another object type. If type 5
		// holds 9, the answer is 9. A value outside the table, or one that names the type itself,
		// gives 0 for "no reaction", so an object is not told to turn into what it already is.
		const int32_t named = mobjinfo[type].reactiontime;
		return named > 0 && named < NUMMOBJTYPES && named != type ? named : 0;
	};
	zuda_trail_hooks.become = [](mobj_t *mo, int32_t type) {
		if (type <= 0 || type >= NUMMOBJTYPES)
			return;
		// Type, info and flags change together, because code that reads one of them expects the
		// others to match. State, position and size stay as they were; a caller that wants the new
		// type's look has to set them.
		mo->type = type;
		mo->info = &mobjinfo[type];
		mo->flags = static_cast<uint32_t>(mobjinfo[type].flags);
	};
	zuda_trail_hooks.state_tics = [](const mobj_t *mo) { return mo->state ? mo->state->tics : 0; };
	zuda_trail_hooks.attack_sound = [](int32_t type) {
		return type > 0 && type < NUMMOBJTYPES ? mobjinfo[type].attacksound : 0;
	};
}

// The object types, states and sounds of the zuda's effects.
void install_effect_types()
{
	// In the order of zudaeffectobj_t and zudaeffectstate_t.
	constexpr int32_t types[] = {MT_FASTLINE, MT_DRIFTEXPLODE, MT_FASTDUST, MT_DRIFTCLIP, MT_DRIFTCLIPSPARK,
		MT_GROW_PARTICLE, MT_THOK, MT_BOOSTSMOKE, MT_SOFTLANDING, MT_HOLDBUBBLE, MT_DOWNLINE, MT_GAINAX,
		MT_ANCIENTSHRINE, MT_DRIFTSPARK, MT_DRIFTELECTRICITY, MT_TRIPWIREBOOST, MT_BRAKEDRIFT, MT_AIZDRIFTSTRAT,
		MT_CHARGEAURA, MT_SIDETRICK, MT_FORWARDTRICK};
	// Named effectstates rather than states so that the lambdas below reach the global state table
	// under its plain name.
	constexpr int32_t effectstates[] = {S_ZUDA_STILL, S_GAINAX_MID1, S_GAINAX_HUGE, S_GAINAX_TINY, S_RINGDEBT,
		S_KARTINVLINES1, S_TRIPWIREBOOST_BOTTOM, S_BACKTRICK};
	static_assert(std::size(types) == NUMZUDAEFFECTOBJS && std::size(effectstates) == NUMZUDAEFFECTSTATES);
	// Of the driving states only S_ZUDA_STILL goes into the table above. The assertion stops the
	// build when a state is added or removed between it and S_ZUDA_DRIFT_R_IN, which keeps offsets
	// counted from the first one right.
	static_assert(S_ZUDA_DRIFT_R_IN - S_ZUDA_STILL == 26, "the driving states stay in their table order");
	std::copy(std::begin(types), std::end(types), zuda_effect_hooks.types);
	std::copy(std::begin(effectstates), std::end(effectstates), zuda_effect_hooks.states);
	zuda_effect_hooks.enginesound0 = sfx_krta00;
	zuda_effect_hooks.start_sound = S_StartSound;
	zuda_effect_hooks.start_sound_at_volume = S_StartSoundAtVolume;
	zuda_effect_hooks.sound_playing = S_SoundPlaying;
	// The range is tested before the address is formed, since indexing outside the table is
	// undefined even for a mere comparison. A number that is not a state simply matches no object.
	zuda_effect_hooks.in_state = [](const mobj_t *mo, int32_t state) {
		return state >= 0 && state < NUMSTATES && mo->state == &states[state];
	};
	zuda_effect_hooks.state_tics = [](int32_t state) {
		return state >= 0 && state < NUMSTATES ? states[state].tics : 0;
	};
}

void install_objects()
{
	// A negative count switches the counting off and has to stay as it is: -1 remains -1, whereas
	// 0 becomes 1 with the first ring.
	mobj_hooks.map_ring_spawned = [] {
		if (nummaprings >= 0)
			nummaprings++;
	};
	mobj_hooks.destructible_removed = destructible_removed;
	mobj_hooks.spb_removed = [] { spbplace = 255; };
	mobj_hooks.encore = [] { return encoremode; };
	mobj_hooks.ghost_flip = G_GhostAddFlip;
	mobj_hooks.ghost_scale = G_GhostAddScale;
	mobj_hooks.water_run = K_WaterRun;
	mobj_hooks.holding_down_top = K_IsHoldingDownTop;
	mobj_hooks.momentum_angle = K_MomentumAngleEx;
	mobj_hooks.ebrake = K_PlayerEBrake;
	// This replaces the whole table, so a member set one by one has to be assigned after this
	// statement. mobj_hooks around it is filled member by member and has no such limit.
	zuda_hooks = {
		.point_to_angle = [](fixed16_t x, fixed16_t y) { return R_PointToAngle2(0, 0, x, y); },
		.point_in_subsector = R_PointInSubsector,
		.object_kind = zuda_object_kind,
		.top_grinding = Obj_GardenTopPlayerIsGrinding,
		.ring_shooter_freeze = Obj_PlayerRingShooterFreeze,
		.zederovo_water_run = Obj_ZederovoCanRunOnWater,
		.sound = S_StartZudaSound,
		.stop_sound = S_StopZudaSound,
		.message = K_AddMessageForPlayer,
		.move_orbiting_items = Obj_ZederovoRiduMoveHeld,
		.course_object_inputs = Obj_CourseObjectInputs,
		.dash_ring_player_think =
			[](player_t *player) {
				// One hook drives two behaviours of the player's tic: the dash ring's step comes
				// first, then the spawning of the servant hand.
				Obj_DashRingPlayerThink(player);
				Obj_ServantHandSpawning(player);
			},
		.checkpoint_respawn = checkpoint_respawn,
		.tick_tally = K_TickPlayerTally,
	};
	mobj_hooks.start_sound = S_StartSound;
	battle_hooks = {
		.random_ufo_spawner_id = Obj_RandomBattleUFOSpawnerID,
		.spawn_ufo = Obj_SpawnBattleUFOFromSpawner,
		.spawn_monitor = Obj_SpawnMonitor,
		.monitor_emerald = Obj_MonitorGetEmerald,
		.item_spot_available = Obj_ItemSpotIsAvailable,
		.item_spot_assign = Obj_ItemSpotAssignMonitor,
		.music_stop = Music_Stop,
		.music_seek = Music_Seek,
		.point_players = Obj_PointPlayersToXY,
	};
	// These three fill tables of their own, apart from mobj_hooks, zuda_hooks and battle_hooks,
	// and none writes to a table of another, so their order among themselves is free.
	install_item_types();
	install_trail_types();
	install_effect_types();
	mobj_hooks.stop_sound = S_StopSound;
}

// The kart model and sound of the moves and of contact between objects.
void install_contact()
{
	// Functions whose parameters fit the hook go in directly. The speed scalar needs a lambda, as
	// it passes on the global gamespeed and must read it at each call to follow a change between
	// rounds.
	contact_hooks = {
		.stair_jank_flip = K_StairJankFlip,
		.update_terrain = K_UpdateMobjTerrain,
		.tripwire_pass = K_TripwirePass,
		.riding_floating_top = K_IsRidingFloatingTop,
		.reduced_vfx_sound = S_ReducedVFXSoundAtVolume,
		.cross_checkpoints = Obj_CrossCheckpoints,
		.zuda_bouncing = K_ZudaBouncing,
		.pvp_touch_damage = K_PvPTouchDamage,
		.punt_collide = K_PuntCollide,
		.solid_bounce = K_ZudaSolidBounce,
		.player_can_punt = K_PlayerCanPunt,
		.is_bigger = K_IsBigger,
		.player_guard = K_PlayerGuard,
		.bolzan_transfer = K_BolzanTransfer,
		.bubble_can_reflect = K_BubbleShieldCanReflect,
		.bubble_reflect = K_BubbleShieldReflect,
		.bubble_collide = K_BubbleShieldCollide,
		.instawhip_collide = K_InstaWhipCollide,
		.blz_item_collide = K_BlzItemCollide,
		.drop_target_collide = K_DropTargetCollide,
		.banana_collide = K_BananaRuvazedCollide,
		.mine_collide = K_MineCollide,
		.landmine_collide = K_LandMineCollide,
		.sink_collide = K_KitchenSinkCollide,
		.falling_rock_collide = K_FallingRockCollide,
		.pogo_spring = K_DoPogoSpring,
		.reflect_angle = K_ReflectAngle,
		.game_speed_scalar = [] { return K_GetZudaGameSpeedScalar(gamespeed); },
		.tumble_interrupt = K_TumbleInterrupt,
		.set_tire_grease = K_SetTireGrease,
	};
	collide_hooks = {
		.item_debris = Obj_SpawnItemDebrisEffects,
		.drop_powerups = K_DropPowerUps,
		.centre_message =
			[](const char *text, int32_t seconds) {
				// Duration and flags are settings shared by all centred messages, and the
				// console's cecho hooks set them too. They go in before the text so that this
				// message is shown with them, and the 0 drops flags left by an earlier one.
				HU_SetCEchoDuration(seconds);
				HU_SetCEchoFlags(0);
				HU_DoCEcho(text);
			},
		.pippit_whippable = Obj_IsSuperPippitWhippable,
		.whip_pippit = Obj_WhipSuperPippit,
		.energy_ball = nullptr,
	};
	// think_hooks was partly filled by install_game, which runs earlier, so only this member is
	// set. Assigning the table whole would lose the circuit, squish and terrain hooks. The lambda
	// turns the integer spin into the bool that the attack takes.
	think_hooks.mine_explode_attack = [](mobj_t *mine, fixed16_t radius, int32_t spin) {
		K_MineExplodeAttack(mine, radius, spin != 0);
	};
}

// The zuda model of the movers.
void install_camera()
{
	// The mask keeps the view number within 0 to 3, so it cannot leave the four entries: view 5
	// reads entry 1. The other answers are read from the game's globals on each call and follow a
	// change of mode at once.
	camera_hooks = {
		.local_angle = [](int32_t view) { return localangle[view & 3]; },
		.local_aiming = [](int32_t view) { return localaiming[view & 3]; },
		.clip_aiming = [](int32_t *aiming) { G_ClipAimingPitch(aiming); },
		.paused = [] { return paused != 0; },
		.attack_mode = [] { return modeattacking != 0; },
		.end_camera = [] { return g_endcam; },
		.move_end_camera =
			[](camera_t *camera) {
				K_EndCameraGC(); // a removed winner is let go before the pan would follow it
				K_MoveEndCamera(camera);
			},
		.drift_spark_value = K_GetZudaDriftSparkValue,
	};
}

void install_move()
{
	// The bumpers hook reads the rules at each call, so it stays right when the gametype changes.
	// liquid_terrain looks at the terrain pointer before it reads bit 0 of its flags; an object
	// that stands on no known terrain counts as not being on liquid.
	move_hooks = {
		.spawn_splash = K_SpawnSplashForMobj,
		.water_skip = [](mobj_t *mo) { return K_WaterSkip(mo); },
		.water_run_particles = K_SpawnWaterRunParticles,
		.footstep_particles = K_HandleFootstepParticles,
		.bump_effect = K_SpawnBumpEffect,
		.stumble = K_StumblePlayer,
		.bumper_inflate = K_BumperInflate,
		.apply_tripwire = K_ApplyTripWire,
		.forward_move = K_GetForwardMove,
		.default_friction = K_SetDefaultFriction,
		.pain_sound = K_PlayPainSound,
		.drift_clip_spark = K_SpawnDriftBoostClipSpark,
		.bumpers = [] { return (gametyperules & GTR_BUMPERS) != 0; },
		.liquid_terrain = [](const mobj_t *mo) { return mo->terrain && (mo->terrain->flags & 1) != 0; },
	};
}

// What the object behaviours ask of the zuda model and the progress record.
void install_behave()
{
	behave_hooks = {
		.extra_flags_no_z = K_GenericExtraFlagsNoZAdjust,
		.set_item_cooldown = K_SetItemCooldown,
		.item_overlay = K_UpdateMobjItemOverlay,
		.rainbow_color = K_RainbowColor,
		.invincibility_frame = K_GetInvincibilityItemFrame,
		.zederovo_frame = K_GetZederovoItemFrame,
		.drift_spark_color = K_DriftSparkColor,
		.drift_boost_clip = K_SpawnDriftBoostClip,
		.magician_particles = K_SpawnMagicianParticles,
		.melody_played =
			[] {
				// The map number is checked before it picks a header; outside a known map the
				// melody counts as not played. mark_melody makes the same check and sets the same
				// bit, so what one writes is what the other reads.
				return gamemap >= 1 && gamemap <= nummapheaders &&
					(mapheaderinfo[gamemap - 1]->records.mapvisited & MV_MYSTICMELODY);
			},
		.mark_melody =
			[] {
				// The bit is added to mapvisited, which leaves the map's other visit marks in
				// place.
				if (gamemap >= 1 && gamemap <= nummapheaders)
					mapheaderinfo[gamemap - 1]->records.mapvisited |= MV_MYSTICMELODY;
			},
		.prison_target_shines =
			[] {
				// The pickup number is an index into conditionSets, and one at or past
				// MAXCONDITIONSETS names no set. It has to be refused before the reference below
				// is formed.
				if (!gamedata || gamedata->thisprisonblzpickup >= MAXCONDITIONSETS)
					return false;
				const conditiongroup_t &set = conditionSets[gamedata->thisprisonblzpickup];
				for (uint32_t i = 0; i < set.numconditions; i++)
					if (set.condition[i].type == UC_PRISONBLZCD)
						return true;
				return false;
			},
		.sound_playing = S_SoundPlaying,
		.game_speed = [] { return static_cast<int32_t>(gamespeed); },
		.sign_color =
			[](uint16_t color, uint32_t *frame) {
				// An unknown colour comes back unchanged and the frame is left alone. For a known
				// one the low byte of the frame is replaced and the flag bits above it stay: frame
				// 0x8003 with an invshade of 7 becomes 0x8007. The caller gets the opposite colour
				// as the result and its shade through the frame.
				if (color >= numskincolors)
					return color;
				*frame = (*frame & ~0xFFu) | skincolors[color].invshade;
				return skincolors[color].invcolor;
			},
	};
}

void install_game()
{
	G_InstallLevelTicker();
	// install_scripts has already put its think hooks into ticker_hooks, so the members are added
	// singly here.
	ticker_hooks.objectplace = OP_Ticker;
	cheat_hooks.strip_items = K_StripItems;
	cheat_hooks.director_available = K_DirectorIsAvailable;
	gamecmd_hooks.start_vote = Y_StartVote;
	gamecmd_hooks.set_players_vote = Y_SetPlayersVote;
	gamecmd_hooks.player_can_vote = Y_PlayerIDCanVote;
	gamecmd_hooks.setup_vote_finish = Y_SetupVoteFinish;
	gamecmd_hooks.chat_sound_line = [](const char *text) { HU_AddChatText(text, true); };
	ticker_hooks.player_hud = K_ZudaPlayerHUDUpdate;
	ticker_hooks.replay_playback = [] { return demo.playback != 0; };
	// splitscreen counts the players beyond the first, which is why the comparison includes it:
	// with splitscreen at 1, numbers 0 and 1 give local players and 2 gives -1.
	ticker_hooks.local_player = [](int32_t i) { return i <= splitscreen ? g_localplayers[i] : -1; };
	ticker_hooks.device_rumble = G_PlayerDeviceRumble;
	ticker_hooks.map_scripts = ACS_Tick;
	ticker_hooks.clock = ACS_RunClockScripts;
	think_hooks.circuit = [] { return (gametyperules & GTR_CIRCUIT) != 0; };
	think_hooks.split_screen = [] { return r_splitscreen > 0; };
	think_hooks.squish = K_Squish;
	think_hooks.update_terrain_overlay = K_UpdateTerrainOverlay;
	think_hooks.match_extra_flags = K_MatchGenericExtraFlags;
	think_hooks.bumpers = K_Bumpers;
	install_behave();
	con_hooks.unlocked = unlocked;
	// A replay's own settings turn cheats on for its playback alone: the watcher's game is not marked.
	con_hooks.cheats_on = [] {
		if (!demo.playback)
			G_SetUsedCheats();
	};
	con_hooks.cheats_off = P_ResetPlayerCheats;
	con_hooks.keys_locked = [] { return modeattacking != 0 || marathonmode != 0; };
	con_hooks.is_console_key = [](int32_t key) { return is_bound(gc_console, key); };
	con_hooks.is_control_key = [](int32_t key) {
		// Goes through every control, and is_bound through every slot of it; the first match ends
		// the search.
		for (int32_t control = 0; control < num_gamecontrols; control++)
			if (is_bound(control, key))
				return true;
		return false;
	};
	con_hooks.key_name = G_KeynumToString;
	con_hooks.key_number = G_KeyStringtoNum;
	con_hooks.save_controls = G_SaveKeySetting;
	// Rebuilds the default scheme and then copies it to the players. reset_controls differs: it
	// clears all the bindings and applies the scheme as it stands, without defining it anew.
	con_hooks.default_controls = [] {
		G_DefineDefaultControls();
		apply_default_controls();
	};
	con_hooks.reset_controls = [] {
		G_ClearAllControlKeys();
		apply_default_controls();
	};
	// The title screen's attract replay slows to half speed while it fades out.
	I_HalfSpeedHook = [] {
		// The fade is asked for last, and only when the title screen's attract replay is what is
		// playing, so other replays are not slowed.
		return demo.playback && demo.attract == DEMO_ATTRACT_TITLE && F_AttractDemoExitFade() != 0;
	};
	M_PlayTimeHook = G_TotalPlayTime;
	host_hooks.replay_playing = [] { return demo.playback != 0; };
	// The driver is asked for its figure only once it is ready. -1 tells the caller that there is
	// none, which 0 could not, since a ready driver may hold no textures.
	host_hooks.legacy_texture_bytes = [] { return HWD_Ready() ? HWD(GetTextureUsed)() : int32_t{-1}; };
}
// The 2D drawing calls read the HUD's fade and hand the legacy renderer its work.
void install_screen()
{
	timer_hooks.framerate_cap = R_GetFramerateCap;
	v_hooks.hud_translucency = [] { return st_translucency; };
	v_hooks.hud_fadein = [] { return st_fadein; };
	v_hooks.dialogue_slide = K_GetDialogueSlide;
	v_hooks.hw_draw_stretchy_fixed_patch = HWR_DrawStretchyFixedPatch;
	v_hooks.hw_set_palette = HWR_SetPalette;
	v_hooks.hw_clear_all_textures = HWR_ClearAllTextures;
	v_hooks.hw_finish_update = OglSdlFinishUpdate;
	v_hooks.hw_set_view_size = HWR_SetViewSize;
	// Hands over the address, not the value, so the drawing code and the legacy renderer work with
	// one and the same variable.
	v_hooks.hw_2d = &hwr_2d;
	v_hooks.font = HU_Font;
	v_hooks.draw_button = [](fixed16_t x, fixed16_t y, uint32_t flags, int32_t button, int32_t version,
							  int32_t pressed) {
		buttonpair_t pair;
		// A button that has no graphics for this version draws nothing. Otherwise pressed has
		// three meanings: a negative value plays the animation by the current time, 0 draws the
		// button released and anything above 0 draws it held down.
		if (!K_ButtonPair(button, version, &pair))
			return;
		if (pressed < 0)
			K_drawButtonAnim(x, y, flags, pair, I_GetTime());
		else
			K_drawButton(x, y, flags, pair, pressed != 0);
	};
	v_hooks.draw_map_thumbnail = K_DrawMapThumbnail;
	v_hooks.frame_slash = HU_FrameSlash;
	v_hooks.draw_ping = HU_drawPing;
	hud_hooks.hud_enabled = LUA_HudEnabled;
	script_hud_hooks.new_tic = LUA_HUD_NewTic;
	script_hud_hooks.run = LUA_HUD_RunHooks;
	script_hud_hooks.replay = LUA_HUD_Replay;
	script_hud_hooks.profile_overlay = LUA_RenderTimers;
	script_hud_hooks.clear_lists = LUA_HUD_ClearAllDrawLists;
	hud_hooks.menu_open = [] { return menuactive; };
	hud_hooks.start_sound = [](const char *name) { S_StartSoundName(nullptr, name); };
	hud_hooks.save_png = [](const char *path, const uint8_t *pixels, int32_t width, int32_t height,
							 const uint8_t *palette) { return M_SavePNG(path, pixels, width, height, palette); };
	hud_hooks.start_sfx = [](int32_t sfx) { S_StartSound(nullptr, sfx); };
	hud_hooks.music_state = Music_DebugState;
	// Stops the sound before it starts it, so a repeated call begins again instead of sounding
	// over itself. start_sfx above lets the copies overlap.
	hud_hooks.voice = [](int32_t sfx) {
		S_StopSoundByNum(sfx);
		S_StartSound(nullptr, sfx);
	};
	// A bit outside the table gives null, so a caller can count upwards until the names run out.
	hud_hooks.switch_name = [](int32_t bit) {
		return bit >= 0 && bit < NUMHUDITEMS ? hud_disable_options[bit] : static_cast<const char *>(nullptr);
	};
	R_ReloadFacesHook = ST_ReloadSkinFaceGraphics;
	R_ConditionSetsHook = M_UpdateConditionSetsPending;
	v_hooks.caption_lines = S_CaptionLines;
	v_hooks.song_credits = HU_DrawSongCredits;
	SCR_InstallConsoleHooks();
}

// Every module hands the settings it owns their change handlers before the
// settings' lists register.
void install_change_handlers()
{
	I_InstallCvarHandlers();
	P_InstallCvarHandlers();
	G_InstallCvarHandlers();
	D_InstallNetCmdCvarHandlers();
	CL_InstallCvarHandlers();
	MS_InstallCvarHandlers();
	DRPC_InstallCvarHandlers();
	R_InstallCvarHandlers();
	SCR_InstallCvarHandlers();
	V_InstallCvarHandlers();
	S_InstallCvarHandlers();
	M_InstallCvarHandlers();
	LUA_InstallCvarHandlers();
	HWR_InstallCvarHandlers();
}
// The player's tic: the zuda model, the game's rules and the local views.
usergame_t user_game()
{
	// Builds a fresh snapshot by value on each call, so a caller that keeps one does not see later
	// changes. The three replay compatibility members test demo.playback first: in a live game
	// they are all false, and G_CompatLevel is asked only about a replay that is playing.
	return {
		.circuit = (gametyperules & GTR_CIRCUIT) != 0,
		.bumpers = (gametyperules & GTR_BUMPERS) != 0,
		.checkpoints = (gametyperules & GTR_CHECKPOINTS) != 0,
		.lives = G_GametypeUsesLives(),
		.teams = G_GametypeHasTeams(),
		.tutorial = gametype == GT_TUTORIAL,
		.inlevel = gamestate == GS_LEVEL,
		.mapreset = mapreset != 0,
		.stoppedclock = stoppedclock,
		.exitcountdown = exitcountdown != 0,
		.multiplayer = netgame || multiplayer,
		.netgame = netgame,
		.splitscreen = splitscreen != 0,
		.replay = demo.playback != 0,
		.replaycompat12 = demo.playback && G_CompatLevel(12),
		.replaycompat11 = demo.playback && G_CompatLevel(11),
		.replaycompat10 = demo.playback && G_CompatLevel(10),
		.racecountdown = static_cast<int32_t>(racecountdown),
		.encore = encoremode,
	};
}

void install_user()
{
	// The player code reaches the rest of the game through this table, and its rules through the
	// game member, which calls user_game. views counts from one while r_splitscreen counts from
	// zero: 0 means one view and 3 means four, so valid view numbers run from 0 to r_splitscreen.
	user_hooks = {
		.update_steering = K_UpdateSteeringValue,
		.turn_value = K_GetZudaTurnValue,
		.top_speed = K_GetZudaSpeed,
		.ground_push = [](player_t *player) { return K_3dZudaMovement(player); },
		.uses_bot_movement = K_PlayerUsesBotMovement,
		.update_bot_vars = K_UpdateBotGameplayVars,
		.sliptiding = [](const player_t *player) { return K_Sliptiding(player) != 0; },
		.flashing_tics = K_GetZudaFlashing,
		.zuda_think = K_ZudaPlayerThink,
		.zuda_after_think = K_ZudaPlayerAfterThink,
		.move_zuda = K_MoveZudaPlayer,
		.zuda_trails = K_ZudaTrails,
		.move_animation = K_ZudaMoveAnimation,
		.respawn_checker = K_RespawnChecker,
		.ingame_respawn = K_DoIngameRespawn,
		.respawn_offset = K_RespawnOffset,
		.respawn_facing = K_RespawnWaypointFacing,
		.adjust_friction = K_AdjustPlayerFriction,
		.fastfall_bounce = K_FastFallBounce,
		.check_stumble = K_CheckStumble,
		.underwater_turn_adjust = K_GetUnderwaterTurnAdjust,
		.grow_shrink_speed_mul = K_GrowShrinkSpeedMul,
		.slope_resistance = K_SlopeResistance,
		.game = user_game,
		.views = [] { return r_splitscreen + 1; },
		.view_player = [](int32_t view) { return displayplayers[view]; },
		.set_local_angle = [](int32_t view, binangle_t angle) { localangle[view] = angle; },
		.set_local_steering = [](int32_t local,
								  binangle_t angle) { localsteering[local] = static_cast<int32_t>(angle); },
		.set_local_aiming = [](int32_t local, int32_t aiming) { localaiming[local] = aiming; },
		.retry = G_SetRetryFlag,
		.ghost_color = [](player_t *player) { G_GhostAddColor(static_cast<int32_t>(player - players), 0); },
		.reborn = [](int32_t playernum) { G_PlayerReborn(playernum, false); },
		.podium = K_PodiumSequence,
		.podium_start = K_InitializePodiumWaypoint,
		.shrink_cheat = nullptr,
		.battle_bumpers =
			[](player_t *player) {
				// A removed body gets neither health nor bumpers. Otherwise the health is derived
				// from the starting number of bumpers, so that what the body holds and what is
				// drawn around it come from the same count.
				if (P_MobjWasRemoved(player->mo))
					return;
				player->mo->health = K_BumpersToHealth(K_StartingBumperCount());
				K_SpawnPlayerBattleBumpers(player);
			},
		.spawn_indicators =
			[](player_t *player) {
				K_InitStumbleIndicator(player);
				K_InitWavedashIndicator(player);
				K_InitTrickIndicator(player);
			},
		.team_color = [](int32_t team) { return team == 1 ? skincolor_redteam : skincolor_blueteam; },
		.could_view = G_CouldView,
		.party_position =
			[](int32_t playernum) {
				// The position in the party has a meaning only for a player on this machine; for
				// others the answer is -1, which cannot be mistaken for position 0.
				return G_IsPartyLocal(playernum) ? static_cast<int32_t>(G_PartyPosition(playernum)) : -1;
			},
		.set_display_player = [](int32_t view, int32_t playernum) { displayplayers[view] = playernum; },
		.camera_start = []() -> const mapthing_t * {
			return (gametyperules & GTR_BATTLESTARTS) ? deathmatchstarts[0] : playerstarts[0];
		},
		.tally_active = [](const player_t *player) { return player->tally.active != 0; },
		.tally_start = K_InitPlayerTally,
		.hud_start = ST_Start,
		.toggle_director = [](int32_t view, bool on) { K_ToggleDirector(static_cast<uint8_t>(view), on); },
		.team_ring_color = [](int32_t team) { return team == 1 ? skincolor_redring : skincolor_bluering; },
		// A FollowMobj hook may place the item itself (or remove it).
		.chase_follow_item =
			[](mobj_t *item) {
				// The item finds its owner through its tracer, the player's body. Without one
				// there is nobody to tell the scripts about; the hook is skipped, yet the chase
				// below still runs.
				player_t *player = item->tracer ? item->tracer->player : nullptr;
				// The removal is tested after the hook has run, because the hook itself may have
				// removed the item. In that case, or when the hook says it has placed the item,
				// the normal chase must not touch it.
				if (player && (LUA_HookFollowMobj(player, item) || P_MobjWasRemoved(item)))
					return;
				// var1 and var2 are the globals through which an action gets its parameters. They
				// are set right before the call, since any other action run in between could
				// overwrite them.
				var1 = 1;
				var2 = 0;
				A_CapeChase(item);
			},
		.handle_follower = K_HandleFollower,
		.spb_nuked =
			[] {
				// The place gets the same value that mobj_hooks.spb_removed writes when the object
				// goes, and the item's cooldown ends with it.
				spbplace = 255;
				K_EndItemCooldown(KITEM_SPB);
			},
		.end_bungee = Obj_EndBungee,
		.end_turbine = Obj_EndTurbine,
		.menu_pauses = [] { return menuactive && !demo.playback; },
	};
}

// Map things: the game's rules, start tables, medals, followers and spray cans.
mapthing_game_t mapthing_game()
{
	// A snapshot for one map thing's decision, taken anew at each call. The header is null when
	// the map number is outside the known maps, and the spray can counts are 0 without game data.
	// Maps numbered above basenummapheaders count as added: with 100 base maps, 101 is the first.
	return {
		.circuit = (gametyperules & GTR_CIRCUIT) != 0,
		.spheres = (gametyperules & GTR_SPHERES) != 0,
		.paperitems = (gametyperules & GTR_PAPERITEMS) != 0,
		.checkpoints = (gametyperules & GTR_CHECKPOINTS) != 0,
		.bosses = (gametyperules & GTR_BOSS) != 0,
		.special = gametype == 2,
		.modeattacking = modeattacking,
		.induel = inDuel,
		.gpbonus = grandprixinfo.gp && grandprixinfo.eventmode == 1,
		.objectplacing = objectplacing,
		.tutorialchallenge = tutorialchallenge,
		.gamemap = gamemap,
		.header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr,
		.addedmap = gamemap > basenummapheaders,
		.spraycans = gamedata ? gamedata->spraycancount : 0,
		.collectedcans = gamedata ? gamedata->grabbedcancount : 0,
	};
}

// A start thing in its table; a full table ignores it.
void record_start(mapthing_t *mthing)
{
	// Stores the thing, advances the count and sets its type to 0, so that it no longer reads as a
	// start. A full table returns before all three: with 16 red starts recorded, the 17th keeps
	// type 34 and the count stays 16.
	const auto add = [mthing](mapthing_t **table, int32_t *count, int32_t capacity) {
		if (*count >= capacity)
			return;
		table[(*count)++] = mthing;
		mthing->type = 0;
	};
	switch (mthing->type)
	{
	case 33: add(deathmatchstarts, &numdmstarts, MAXDMSTARTS); break;
	case 34: add(redctfstarts, &numredctfstarts, 16); break;
	case 35: add(bluectfstarts, &numbluectfstarts, 16); break;
	case 36:
		if (numfaultstarts < 16)
		{
			// There is one pointer for all fault starts, so the last one recorded wins. The count
			// still goes up for each, and beyond 16 a thing is left as it is.
			faultstart = mthing;
			mthing->type = 0;
			numfaultstarts++;
		}
		break;
	default:
		// Types 1 to 16 go to entries 0 to 15. The type itself picks the entry, so a second thing
		// with the same number replaces the first, and unlike the starts above the thing keeps its
		// type.
		if (mthing->type >= 1 && mthing->type <= 16)
			playerstarts[mthing->type - 1] = mthing;
	}
}

void destructible_spawned(mobjtype_t type)
{
	// Once the goal is met the counter stays at 0xFFFF. Counting further would change the mark,
	// and destructible_removed could then no longer recognise it.
	if (numchallengedestructibles == 0xFFFF || gamemap < 1 || gamemap > nummapheaders || !mapheaderinfo[gamemap - 1])
		return;
	const mapheader_t *header = mapheaderinfo[gamemap - 1];
	const int32_t *end = header->challengedestructibles +
		std::min<int32_t>(header->challengedestructiblecount, MAXDESTRUCTIBLES);
	if (std::find(header->challengedestructibles, end, type) != end)
		numchallengedestructibles++;
}

bool map_emblem(int16_t map, int32_t tag, mapthing_emblem_t *out)
{
	// M_GetLevelEmblems is walked as an iterator: the call with the map number starts the walk and
	// each call with -1 asks for the next medal. The position is kept between the calls, so
	// nothing in the loop may start a walk of its own.
	for (emblemdef_t *medal = M_GetLevelEmblems(map); medal; medal = M_GetLevelEmblems(-1))
		if (medal->type == 1 && medal->tag == tag)
		{
			*out = {static_cast<int32_t>(medal - emblemlocations), medal->sprite, (medal->flags & GE_TIMED) != 0,
				(medal->flags & GE_FOLLOWER) != 0, medal->var, medal->vartext, medal->color};
			return true;
		}
	return false;
}

void install_mapthings()
{
	// The editor-number index is the map things' own, built from the object rows.
	infotable_hooks.object_numbers_changed = P_InvalidateMobjtypeIndex;
	// spray_cans_placed and capsules_placed return the address of the game's counter, so the map
	// thing code can count up in place. map_emblem reports a medal by its index in
	// emblemlocations, the same number that emblem_collected and collect_emblem take.
	mapthing_hooks = {
		.game = mapthing_game,
		.record_start = record_start,
		.is_duel_item = K_IsDuelItem,
		.duel_item_always_spawns = K_DuelItemAlwaysSpawns,
		.destructible_spawned = destructible_spawned,
		.spray_cans_placed = [] { return &nummapspraycans; },
		.capsules_placed = [] { return &maptargets; },
		.map_emblem = map_emblem,
		.follower =
			[](const char *name, int32_t *mode) {
				// The number is returned as it came, found or not, and *mode is written only for a
				// real follower. A caller has to test the number before it uses the mode.
				const int32_t follower = K_FollowerAvailable(name);
				if (follower >= 0 && follower < numfollowers)
					*mode = followers[follower].mode;
				return follower;
			},
		.spray_can_color =
			[](int32_t can, uint16_t *color) {
				// Without game data, or for a can that does not exist, the answer is false and
				// *color keeps its value.
				if (!gamedata || can < 0 || can >= gamedata->spraycancount)
					return false;
				*color = gamedata->spraycans[can].col;
				return true;
			},
		.moving_capsule =
			[](const mapthing_t *mthing, mobj_t *capsule) {
				// Looks the function up in racehooks at the time of the call instead of copying it
				// now, so it does not matter whether that table is filled before or after this
				// one. While it is null, the call does nothing.
				if (racehooks.moving_capsule)
					racehooks.moving_capsule(mthing, capsule);
			},
		.scripts_take_over = LUA_HookMapThingSpawn,
	};
}
// Damage, death and pickups: the round's rules, the zuda model's responses and the progress record.
intergame_t inter_game()
{
	// Taken anew for each call, like user_game. The prisons member goes through three tests in
	// order: the gametype's rule, whether the prison_break hook is set, and its answer. The second
	// has to come before the third, since calling an empty hook would crash.
	return {
		.bumpers = (gametyperules & GTR_BUMPERS) != 0,
		.spheres = (gametyperules & GTR_SPHERES) != 0,
		.circuit = (gametyperules & GTR_CIRCUIT) != 0,
		.checkpoints = (gametyperules & GTR_CHECKPOINTS) != 0,
		.closerplayers = (gametyperules & GTR_CLOSERPLAYERS) != 0,
		.catcher = (gametyperules & GTR_CATCHER) != 0,
		.boss = (gametyperules & GTR_BOSS) != 0,
		.prisons = (gametyperules & GTR_PRISONS) != 0 && gameflowhooks.prison_break && gameflowhooks.prison_break(),
		.pointlimit = (gametyperules & GTR_POINTLIMIT) != 0,
		.teams = G_GametypeHasTeams(),
		.spectators = G_GametypeHasSpectators(),
		.cooperative = K_Cooperative(),
		.specialstage = specialstageinfo.valid,
		.tutorial = gametype == GT_TUTORIAL,
		.spbattack = (modeattacking & ATTACKING_SPB) != 0,
		.timeattack = modeattacking != 0,
		.grandprix = grandprixinfo.gp,
		.objectplacing = objectplacing,
		.mapreset = mapreset != 0,
		.replay = demo.playback != 0,
		.netgame = netgame,
		.debughuddrop = cv_kartdebughuddrop.value != 0,
		.comebacktime = kKarmaComebackTics,
		.overtime = battleovertime.enabled,
	};
}

bool emblem_collected(int32_t number)
{
	// A number outside the table, or an entry of type 0, counts as already collected, so that
	// nobody tries to award a medal that does not exist. A real medal without game data counts as
	// not collected.
	if (number < 0 || number >= std::min(numemblems, MAXEMBLEMS) || emblemlocations[number].type == 0)
		return true;
	return gamedata && gamedata->collected[number];
}

void install_inter()
{
	// Most entries lead straight to the zuda model. debt_sting ignores its second argument, as
	// K_DebtStingPlayer takes only the player and the source. The bumper, emerald and power-up
	// entries go through racehooks at each call, and starting_bumpers answers 3 while that table
	// has no function for it.
	inter_hooks = {
		.game = inter_game,
		.spin = K_SpinPlayer,
		.tumble = K_TumblePlayer,
		.explode = K_ExplodePlayer,
		.debt_sting = [](player_t *player, mobj_t *, mobj_t *source) { K_DebtStingPlayer(player, source); },
		.pain_energy_fling = K_ZudaPainEnergyFling,
		.set_hitlag = K_SetHitLagForObjects,
		.instashield = K_DoInstashield,
		.power_clash = K_DoPowerClash,
		.pop_shield = K_PopPlayerShield,
		.drop_items = K_DropItems,
		.drop_hnext_list = K_DropHnextList,
		.fault = K_DoFault,
		.reset_color = K_ZudaResetPlayerColor,
		.drop_rocket_sneaker = K_DropRocketSneaker,
		.is_shield_item = [](int32_t item) { return K_GetShieldFromItem(item) != KSHIELD_NONE; },
		.powerup_remaining = K_ZudaPowerUpRemaining,
		.start_roulette = K_StartItemRoulette,
		.stop_roulette = [](player_t *player) { K_StopRoulette(&player->roulette); },
		.give_powerup =
			[](player_t *player, int32_t kind, int32_t time) {
				// A power-up given while racehooks has no handler is dropped without an error.
				if (racehooks.give_powerup)
					racehooks.give_powerup(player, kind, time);
			},
		.spb_in_game = K_IsSPBInGame,
		.throw_spb = K_ThrowSPB,
		.award_rings = K_AwardPlayerRings,
		.capsule_time_attack_rules = K_CapsuleTimeAttackRules,
		.repair_orbit = K_RepairOrbitChain,
		.kill_banana_chain = K_KillBananaChain,
		.hurt_sound_exchange = K_TryHurtSoundExchange,
		.battle_award_hit = K_BattleAwardHit,
		.take_bumpers = K_TakeBumpersFromPlayer,
		.drop_emeralds =
			[](player_t *player) {
				// Two things may be missing here, the handler and the player; with either one
				// absent no emeralds are dropped.
				if (racehooks.drop_emeralds && player)
					racehooks.drop_emeralds(player);
			},
		.check_emeralds =
			[](player_t *player) {
				if (racehooks.check_emeralds)
					racehooks.check_emeralds(player);
			},
		.starting_bumpers = [] { return racehooks.starting_bumpers ? racehooks.starting_bumpers() : 3; },
		.check_bumpers =
			[] {
				if (racehooks.check_bumpers)
					racehooks.check_bumpers();
			},
		.ghost_hit = G_GhostAddHit,
		.set_spectator = P_SetPlayerSpectator,
		.message = K_AddMessageForPlayer,
		.titlecard_echo = [](player_t *player, const char *text) { HU_DoTitlecardCEcho(player, text, true); },
		.emblem_collected = emblem_collected,
		.collect_emblem =
			[](int32_t number) {
				// The number is checked against the size limit of the collected table before it is
				// used to write, and without game data there is nothing to record in.
				if (gamedata && number >= 0 && number < MAXEMBLEMS)
					gamedata->collected[number] = true;
			},
		.emblem_count = [] { return std::min(numemblems, MAXEMBLEMS); },
		.update_unlockables = [] { return M_UpdateUnlockablesAndExtraEmblems(true, true); },
		.save_soon =
			[] {
				// Only asks for a save. The pickup code runs in the middle of a tic, and the flag
				// leaves the writing to a later moment.
				if (gamedata)
					gamedata->savesoon = true;
			},
		.spray_can = G_AwardSprayCan,
		.prison_reward = G_AwardPrisonReward,
		.got_box = [] { numgotboxes++; },
		.player_death_script = ACS_RunPlayerDeathScript,
		.catcher_script = ACS_RunCatcherScript,
		.emerald_script = ACS_RunEmeraldScript,
	};
}
} // namespace

// Fills the hook tables in one pass, so that lower modules can call upwards without including the
// modules above them. Tables assigned as a whole, such as zuda_hooks, drop earlier contents, while
// con_hooks, ticker_hooks and think_hooks are built up by several installers. Before moving a
// step, check whether it assigns a table whole or adds to one. Most lambdas read globals only when
// called, so the game's state need not be ready yet.
void D_InstallHooks()
{
	// The platform's answers first: a fatal error on the way reaches the window and the log.
	I_InstallPlatformHooks();
	D_InstallPlatformHooks();
	install_change_handlers();
	install_startup();
	D_InstallResourceHooks();
	D_InstallAudioHooks();
	D_InstallLegacyRendererHooks();
	D_InstallPictureHooks();
	D_InstallDefinitionHooks();
	install_net();
	install_tic_runner();
	install_scripts();
	install_hud_and_menus();
	install_screen();
	install_characters();
	install_game();
	install_objects();
	// A sound exists when its number lies above 0 and below NUMSFX and its entry has a name; a
	// free slot without a name counts as missing.
	action_hooks = {.call_action = LUA_CallAction,
		.sound_exists = [](int32_t sound) { return sound > 0 && sound < NUMSFX && S_sfx[sound].name; },
		.boss_death = [](mobj_t *boss) { return LUA_HookMobj(boss, MOBJHOOK_BossDeath); }};
	install_contact();
	sight_hooks.bot_hates_sector = K_BotHatesThisSector;
	bot_hooks = {.scripts_take_over = LUA_HookBotTiccmd};
	specialstage_hooks = {.create_ufo = Obj_CreateSpecialUFO, .level_volume = Music_LevelVolume};
	audio_hooks.menu_music = M_PlayMenuJam;
	// A negative grade is raised to 0, so the grand prix code can use the answer without testing
	// its sign.
	grandprixhooks = {
		.tally_grade = [](const player_t *player) -> int32_t { return std::max(player->tally.grade, 0); }};
	// A press counts as confirming the podium only while no menu is open; otherwise the same press
	// would act on both.
	podium_hooks = {.confirm_pressed = [] { return !menuactive && M_MenuConfirmPressed(0); },
		.start_sound = [](int32_t sfx, int32_t volume) { S_StartSoundAtVolume(nullptr, sfx, volume); },
		.stop_sound = S_StopSoundByNum,
		.single_view =
			[] {
				// The split is undone first and the view size computed afterwards, because the
				// layout depends on the number of views.
				r_splitscreen = 0;
				R_ExecuteSetViewSize();
			},
		.draw_cup = M_DrawCup};
	precip_hooks = {.start_sound_at_volume = S_StartSoundAtVolume,
		.sound_distance = S_CalculateSoundDistance,
		.sound_disabled = [] { return sound_disabled; }};
	// Both hooks hand out the counters' addresses. The second is the counter that got_box in
	// install_inter counts up, so a reset made through the pointer is seen there too.
	respawn_hooks = {.map_boxes = [] { return &nummapboxes; }, .got_boxes = [] { return &numgotboxes; }};
	install_user();
	install_move();
	install_camera();
	install_mapthings();
	install_inter();
	D_InstallSimulationHooks();
	D_InstallRoundHooks();
	D_InstallDisplayHooks();
	K_InstallGameFlowHooks();
	// Set after K_InstallGameFlowHooks and one at a time, so these members add to that table and
	// win over an earlier value.
	gameflowhooks.ceremony_drawer = K_CeremonyDrawer;             // the results screen is the HUD's
	gameflowhooks.vote_drawer = Y_VoteDrawer;                     // and so is the vote's
	gameflowhooks.intermission_button = Y_DrawIntermissionButton; // and the round-end screens' continue button
	// May be called when no intermission is running; then it does nothing.
	gameflowhooks.end_intermission = [] {
		if (intertype != int_none)
			Y_EndIntermission();
	};
	gameflowhooks.teams_tic = D_TeamsTic; // the host's team moves are net commands
	vote_hooks = {.start_sound = [](int32_t sfx) { S_StartSound(nullptr, sfx); },
		.stop_sound = S_StopSoundByNum,
		.stop_all_sounds = S_StopSounds,
		.play_tune = Music_Play,
		.input_blocked = [] { return menuactive || chat_on; },
		.script_thinker = [] { LUA_HookVoid(HOOK_VoteThinker); },
		.screen_start = Y_StartVoteScreen};
	K_InstallBotHooks();
	ACS_InstallHooks();
	M_InstallCaptureHooks();
	D_InstallOrchestratorHooks();
	// Returns a shared pointer of its own, so the recorder stays alive while the caller uses it,
	// even if g_av_recorder lets go of it meanwhile. The variable is read at each call: before a
	// recording starts the result is empty.
	I_AudioRecorderHook = [] { return std::shared_ptr<yrvo::audio::FrameRecorder>(g_av_recorder); };
	// Has to stay last, since it can judge the tables only as they are at this point; hooks
	// installed after it would not be covered.
	D_CheckHookInstallation();
}
