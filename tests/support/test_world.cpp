/*
 * Backs the tests with a world built on the engine's own globals: it puts modules back to start-up
 * state, loads archives and maps through the engine's functions, and sets single globals to what a
 * test asks for. ResetEngine is the hub. It takes the level down before the tables the level
 * points into, then resets the game around it, then the settings, and seeds the random streams
 * near the end. The loading methods of TestWorld keep the printed text in log, replacing what an
 * earlier call left there. The state is shared by the whole process, so what a setter changes
 * lasts until something sets it again or a reset reaches it.
 */
#include "app/d_loop.h"
#include "app/d_startup.h"
#include "app/d_teststatus.h"
#include "info/info_cups.h"
#include "info/info_followers.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "sdl/i_system.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"
#include "support/engine_states.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "acs/acs_interface.h"
#include "acs/acs_interface.h"
#include "audio/music.h"
#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "resources/sounds.h"
#include "support/sound_device.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "console/con_display.h"
#include "console/con_input.h"
#include "console/console.h"
#include "console/m_config.h"
#include "blua/lgc.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/m_joinedips.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/f_wipe.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "game/g_records.h"
#include "game/g_gamedata.h"
#include "game/g_build_ticcmd.h"
#include "game/g_input.h"
#include "game/g_level_tic.h"
#include "game/g_party.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "hardware/hw_light.h"
#include "hardware/hw_model.h"
#include "hardware/hw_things.h"
#include "hardware/hw_sky.h"
#include "hardware/hw_main.h"
#include "hardware/hw_shaders.h"
#include "sdl/i_events.h"
#include "sdl/i_joy.h"
#include "sdl/i_services.h"
#include "sdl/i_timer.h"
#include "hud/f_credits.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "hwr2/twodee_printer.h"
#include "kart/k_collide.h"
#include "kart/k_roulette.h"
#include "kart/k_follower.h"
#include "kart/k_terrain.h"
#include "kart/k_zuda.h"
#include "race/k_vote.h"
#include "race/k_waypoint.h"
#include "blua/lua.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "net/i_tcp.h"
#include "net/discord.h"
#include "net/mserv.h"
#include "net/p_saveg.h"
#include "info/info.h"
#include "info/info_lights.h"
#include "info/info_precip.h"
#include "objects/k_objects.h"
#include "objects/p_enemy.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_boss.h"
#include "race/k_bot_ticcmd.h"
#include "race/k_botsearch.h"
#include "race/k_grandprix.h"
#include "race/k_podium.h"
#include "race/k_pwrlv.h"
#include "race/k_specialstage.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_bsp.h"
#include "render/r_plane.h"
#include "render/r_portal.h"
#include "render/r_segs.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_things.h"
#include "resources/dehacked.h"
#include "resources/filesrch.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "hwr2/i_video_common.h"
#include "media/m_avrecorder.h"
#include "media/m_screenshot.h"
#include "screen/screen.h"
#include "audio/i_sound.h"
#include "sdl/i_video.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace yrvo::test
{

void StartEngineOnce()
{
	// A function-local static is initialised on the first pass only, so the steps run once per
	// process however often the resets call this. The backup comes last because the copies must
	// hold the tables as patching and attaching leave them.
	static const bool started = [] {
		P_PatchInfoTables();
		P_AttachBuiltinActions();
		P_BackupTables();
		R_RegisterEngineStuff();
		return true;
	}();
	(void)started;
}

// Stand-in: these records go with the stand-ins that keep them.
void ResetStandIns()
{
	K_ClearWaypoints();
	R_SetViewContext(0);
	g_darkness = {};
	HU_ResetFonts();
}

// Can be called without ResetEngine: the StartEngineOnce call inside makes sure the pristine
// copies exist before the tables are put back, and costs nothing when ResetEngine has already made
// it.
void ResetDefinitions()
{
	F_ResetCreditsDefinitions();
	StartEngineOnce();
	P_ResetMapHeaders();
	G_ResetCups();
	G_ResetGametypes();
	G_ResetMainConfig();
	F_ResetFinale();
	F_ResetWipes();
	M_ResetProgress();
	K_ResetFollowers();
	DEH_Reset();
	P_ResetInfo();
	I_ResetSound();
	M_ResetAVRecorder();
	S_ResetSounds();
	P_ResetPrecipTypes();
	R_ResetSkincolorMarks();
	HWR_ResetLights();
	HWR_ResetState();
	HWR_ResetModels();
	HWR_ResetSprites();
	HWR_ClearSkyDome();
	G_ResetGameData();
	PR_ResetProfiles();
}

// Runs twice per test, from the fixture's constructor and from TearDown. Pointers a test took into
// level, texture, skin or archive data must not be used after it.
void ResetEngine()
{
	StartEngineOnce();
	// A master-server request a test left running prints to the console and reads its state: it ends first.
	MS_WaitForRequests();
	CON_ResetFlags();
	CON_ResetDisplay();
	CON_ResetInput();
	COM_BufClear();
	M_ResetMenus();
	LUA_Shutdown();
	ACS_Reset();
	// The level first: it points into the tables below.
	P_ResetLevelState();
	R_FreeTextures();
	R_ResetColourTables();
	R_ClearPaletteTables();
	R_ResetTranslationColormapCache();
	R_ClearSkins();
	R_ClearSpriteInfo();
	P_ResetPicAnims();
	resetfilemenu();
	W_Shutdown();
	ResetDefinitions();
	// The game around the level.
	G_ResetGame();
	P_ResetPlayers();
	D_ResetNetState();
	ResetSentNetXCmds();
	D_ResetNet();
	SOCK_ResetDriver();
	D_ResetMapChange();
	D_ResetGameCommands();
	D_ResetTicRunner();
	D_ResetMain();
	D_ResetLoop();
	D_ResetTestStatus();
	G_ResetDemo();
	G_ResetTimeSticker();
	K_ResetGrandPrix();
	K_ResetCeremony();
	K_ClearBotDebugMark();
	K_ResetSpecialStage();
	K_ResetBossInfo();
	K_ResetRoundState();
	P_ResetActions();
	LUA_ResetActionOverrides();
	LUA_ResetBaseLib();
	K_ResetTerrain();
	Music_Reset();
	S_ResetSoundTest();
	S_ResetChannels();
	S_ResetAudioSwitches();
	// Has to follow S_ResetChannels, because it sets up the recording device together with a fresh
	// channel pool for the next test.
	RecordSounds();
	S_ResetMusicDefs();
	S_ResetCaptions();
	HU_Reset();
	Y_ResetIntermission();
	Y_ResetVote();
	I_ResetRenderMode();
	R_ResetViewTables();
	R_ResetViewBuffer();
	R_ResetFrameInterpolation();
	R_ResetDebugRender();
	R_ResetPlanes();
	R_ResetSegs();
	R_ResetBSP();
	R_ResetSprites();
	Portal_Reset();
	SCR_ResetScreen();
	V_ResetPalettes();
	V_ResetDrawing();
	ClearTwodee();
	M_ResetConfigLoaded();
	G_ResetInputDevices();
	G_ResetControls();
	G_ResetParties();
	P_ResetNetSave();
	G_ResetLocalTiccmdState();
	G_ResetLevelTicker();
	MS_Reset();
	DRPC_Reset();
	// console, core, blua, app: the state their own resets put back, which no subsystem reset reaches.
	COM_ClearAliases();
	M_ResetTokenizers();
	I_ResetTime();
	luaC_resetstress();
	M_ClearJoinedIPs();
	CallTrace_Reset();
	// The platform (sdl), the renderer and the legacy renderer: their own resets.
	I_ResetEvents();
	I_ResetPadScales();
	I_ResetServices();
	I_ResetFrameTimer();
	I_ResetExitState();
	// world, playsim: what no level or player reset covers.
	P_ResetMobjtypeIndex();
	// The settings last, over the modules' own resets, as start-up registers
	// them over fresh modules: the handlers it runs see the state they see there.
	CV_ResetRanges();
	CV_ResetAll();
	// No test reaches the default STUN and rendezvous servers: a test names its doubles.
	CV_StealthSet(&cv_stunserver, "");
	// These assignments stand after CV_ResetAll since that call puts the defaults back and would
	// undo them.
	CV_StealthSet(&cv_rendezvousserver, "");
	// Nor the default master server.
	CV_StealthSet(&cv_masterserver, "");
	HMS_set_api("");
	ResetStandIns();
	Patch_ResetFreedThisFrame();
	// Seeded after the module resets and the settings' handlers, so a number drawn by one of those
	// cannot shift the streams a test sees.
	M_ResetRandom(kWorldSeed);
	yrvo::hwr2::ResetHardwareState();
	M_ResetCapture();
	// Resets of net, resources, game, race, kart and objects without a reset of their subsystem to call them.
	K_ResetBotSearches();
}

// Captured uses googletest's stderr capture, of which only one can be active at a time, so this
// must not be called from inside another Captured.
std::string RunScript(const std::string &text, const std::string &name)
{
	return Captured([&] { LUA_RunScriptText(text, name); });
}

// The scripts share one script state, so a global set by an earlier case is visible to the later
// ones and the order of the cases can matter. A null message demands silence, while an empty
// message would match whatever was printed.
void ExpectScriptOutputs(const std::vector<script_case> &cases)
{
	for (const script_case &c : cases)
	{
		SCOPED_TRACE(c.script);
		const std::string output = RunScript(c.script);
		if (c.message)
			EXPECT_THAT(output, testing::HasSubstr(c.message));
		else
			EXPECT_EQ(output, "");
	}
}

// lua_rawset pops the key and the value and leaves the stack as it was. Being raw, it stores the
// global without running metamethods that the globals table may carry.
void SetScriptGlobal(const char *name, void *record, const char *meta)
{
	lua_pushstring(gL, name);
	LUA_PushUserdata(gL, record, meta);
	lua_rawset(gL, LUA_GLOBALSINDEX);
}

// Pushes the script's own tostring and then the global, and the call replaces both with one
// string. A global set to true reads "true", one that was never set reads "nil".
std::string ScriptGlobal(const char *name)
{
	if (!gL)
		return "nil";
	lua_getglobal(gL, "tostring");
	lua_getglobal(gL, name);
	lua_call(gL, 1, 1);
	// Copied before the pop, because Lua may collect the string once it has left the stack.
	std::string value = lua_tostring(gL, -1);
	lua_pop(gL, 1);
	return value;
}

// Builds one script that empties "seen" and adds a hook per kind. With the kind "MapLoad", a call
// given the number 3 appends "MapLoad3 " and a call given a table appends "MapLoad ". The kinds
// are pasted between single quotes unescaped, so they must be plain words. A second call empties
// "seen" but does not remove the hooks added before.
void RecordHooks(const std::vector<std::string> &kinds)
{
	std::string script = "rawset(_G, 'seen', '') ";
	for (const std::string &kind : kinds)
		script += "addHook('" + kind + "', function(a) rawset(_G, 'seen', seen .. '" + kind +
			"' .. (type(a) == 'number' and a or '') .. ' ') end) ";
	// The printed text is dropped here, so a hook that could not be added shows only as a word
	// that never turns up in "seen".
	RunScript(script);
}

namespace
{
// The start-up steps run before any test, as the program runs them before any archive loads.
class EngineStartEnvironment : public testing::Environment
{
public:
	void SetUp() override { StartEngineOnce(); }
};

// The variable exists for its initialiser, which registers the environment before main runs.
// googletest owns the object from then on and deletes it, so nothing here may.
const auto *const environment = testing::AddGlobalTestEnvironment(new EngineStartEnvironment);
} // namespace

} // namespace yrvo::test

std::string TestWorld::Write(const std::string &name, const yrvo::fixtures::Bytes &bytes)
{
	const std::string path = scratch_.file(name);
	yrvo::fixtures::WriteBytes(path, bytes);
	return path;
}

// INT16_MAX is the number that stands for failure, and file starts with it. The archive is loaded
// with the same two flags as in StartWith, not with those AddArchive uses.
bool TestWorld::LoadBaseArchive(const std::string &name)
{
	const std::string path = std::string(YRVO_DATA_DIR) + "/" + name + ".pk3";
	uint16_t file = INT16_MAX;
	log = yrvo::test::Captured([&] { file = W_InitFile(path.c_str(), true, true); });
	return file != INT16_MAX;
}

// Only hands the file to W_InitFile: no map scan follows, unlike StartWith. The printed text goes
// to output alone, so log keeps what an earlier call put there, and a null output drops the text.
uint16_t TestWorld::AddArchive(const std::string &name, const yrvo::fixtures::Bytes &bytes, std::string *output)
{
	const std::string path = Write(name, bytes);
	uint16_t file = INT16_MAX;
	const std::string text = yrvo::test::Captured([&] { file = W_InitFile(path.c_str(), false, false); });
	if (output)
		*output = text;
	return file;
}

void TestWorld::StartWith(const yrvo::fixtures::LevelPk3 &level, const std::string &name)
{
	const std::string path = Write(name, level.Build());
	log = yrvo::test::Captured([&] {
		W_InitFile(path.c_str(), true, true);
		P_InitMapData();
	});
	// Taken after the scan, so the headers this archive brought count as base ones and headers
	// added later get numbers from here upwards.
	basenummapheaders = nummapheaders;
}

void TestWorld::UseTextures(const std::vector<const char *> &names)
{
	// The old table must go before the new one is built. Assigning straight away would build the
	// new table first, and the old object's destructor would then free it, since both use the
	// engine's single table.
	textures_.reset();
	textures_ = std::make_unique<ScopedTextures>(names);
}

bool TestWorld::LoadMapText(const std::string &text)
{
	bool loaded = false;
	log = yrvo::test::Captured([&] { loaded = P_LoadTextmapMap(text.data(), text.size()); });
	return loaded;
}

// Replaces the lumps of an earlier map. The returned reference lets a test add further lumps
// before it calls LoadCurrentMap.
ScopedMapLumps &TestWorld::UseMap(const yrvo::fixtures::RoomMap &map)
{
	lumps_.Clear();
	lumps_.Add("TEXTMAP", yrvo::fixtures::ToBytes(map.text.Text()));
	lumps_.Add("ZNODES", map.nodes.Build());
	return lumps_;
}

bool TestWorld::LoadCurrentMap()
{
	bool loaded = false;
	log = yrvo::test::Captured([&] { loaded = P_LoadMapFromFile(); });
	return loaded;
}

// A failed ASSERT leaves only this method, not the test that called it, so the test body goes on
// without a loaded map unless it checks for the failure itself.
void TestWorld::LoadMap(const yrvo::fixtures::RoomMap &map)
{
	UseMap(map);
	ASSERT_TRUE(LoadCurrentMap()) << log;
}

// Archives, definitions, settings and the script state stay as they are. Seeding again lets a
// second load of the same map draw the same random numbers as the first.
void TestWorld::Restart()
{
	P_ResetLevelState();
	P_ResetPlayers();
	yrvo::test::ResetStandIns();
	M_ResetRandom(yrvo::test::kWorldSeed);
}

// Throws away whatever texture table the engine holds and fills a new one, where the index in
// names becomes the texture number: the third name is texture 2.
ScopedTextures::ScopedTextures(const std::vector<const char *> &names)
{
	R_FreeTextures();
	R_AllocateTextures(static_cast<int32_t>(names.size()));
	for (std::size_t i = 0; i < names.size(); i++)
	{
		auto *texture = static_cast<texture_t *>(Z_Calloc(sizeof(texture_t), ZT_STATIC, nullptr));
		// The name field has a fixed size and carries no terminator when it is full. Longer names
		// are cut to fit, and shorter ones stay padded with the zeros Z_Calloc left.
		std::memcpy(texture->name, names[i], std::min(std::strlen(names[i]), sizeof texture->name));
		texture->hash = quickncasehash(texture->name, 8);
		textures[i] = texture;
	}
	// The count is set once the slots are filled and before R_ReindexTextures goes over the table.
	numtextures = static_cast<int32_t>(names.size());
	R_ReindexTextures();
}

// Frees the engine's whole table, not just entries made by this object, so two of these must not
// be alive at once.
ScopedTextures::~ScopedTextures()
{
	R_FreeTextures();
}

namespace yrvo::test
{
void UseSplitScreen(uint8_t splits)
{
	// A plain assignment tells nobody, so the change handler is called by hand to let the rest of
	// the engine follow the new value.
	splitscreen = splits;
	SplitScreen_OnChange();
}

void UseRenderMode(rendermode_t mode)
{
	rendermode = mode;
}

void UseFrameTics(int32_t deltatics)
{
	renderdeltatics = deltatics;
}

void UseDisplayedGamestate(int32_t state, bool wiped)
{
	G_SetGamestate(static_cast<gamestate_t>(state));
	// Read after G_SetGamestate, so with wiped set both variables hold the new state and a
	// comparison of the two finds no change. Without it, the force value is left for the next wipe
	// decision.
	wipegamestate = wiped ? gamestate : WIPEGAMESTATE_FORCE;
}

void UseNewRenderTic(bool newtic)
{
	renderisnewtic = newtic;
}

void CountBaseArchives(uint16_t last)
{
	mainwads = last;
}

void UseDedicatedServer()
{
	dedicated = true;
}

void UseRound(int16_t map, bool encore)
{
	gamemap = map;
	encoremode = encore;
}

// A failed ASSERT inside calls returns from calls alone, so the flag is still lowered. It ends
// false whatever it was before.
void DuringAWipe(const std::function<void()> &calls)
{
	WipeInAction = true;
	calls();
	WipeInAction = false;
}

void UseWipeFrame(uint8_t slot, uint8_t type, uint8_t frame, bool reverse, int32_t swizzle)
{
	g_wipemode = slot;
	g_wipetype = type;
	g_wipeframe = frame;
	g_wipereverse = reverse;
	g_wipeencorewiggle = swizzle;
}

void DrawnAfterModeChange()
{
	vid.rebuild = 0;
}

void JoinPlayer(int32_t slot)
{
	G_AddPlayer(slot, slot);
	players[slot].playerstate = PST_LIVE;
}

void JoinPlayers(int32_t count)
{
	for (int32_t slot = 0; slot < count; slot++)
		JoinPlayer(slot);
}

// Seats players 0 to count - 1 on node 0, which is this machine. With a count of 2, seats 0 and 1
// of the node lead to players 0 and 1, both players lead back to node 0, and the node counts two
// players. The caller keeps count within the number of local views, as it also indexes those
// arrays.
void JoinOwnNode(int32_t count)
{
	for (int32_t k = 0; k < count; k++)
	{
		JoinPlayer(k);
		nodetoplayer[k][0] = static_cast<int8_t>(k);
		playernode[k] = 0;
		g_localplayers[k] = displayplayers[k] = k;
		players[k].splitscreenindex = static_cast<uint8_t>(k);
	}
	playerpernode[0] = static_cast<uint8_t>(count);
	nodeingame[0] = true;
	// Both tic counters start at the current tic, so the node counts as neither behind nor ahead.
	nettics[0] = supposedtics[0] = gametic;
	cl_mode = CL_CONNECTED;
}

void RemovePlayer(int32_t slot)
{
	CL_RemovePlayer(slot, KR_LEAVE);
}

std::vector<std::string> QueuedMessages(int32_t view)
{
	const messagestate_t &state = K_MessageState(view);
	return {state.queue.begin(), state.queue.end()};
}

// Commands are placed on the current tic, run from that same tic, and only then does the tic
// advance. Advancing any earlier would make the execution look at a tic they were not placed on.
std::string RunNetTic()
{
	return Captured([] {
		D_PlaceTextcmd(gametic, 0, 0);
		D_ExecuteTextcmds(gametic);
		NextGameTic();
	});
}

void NextGameTic()
{
	gametic++;
}

void AtLevelTime(uint32_t tics)
{
	leveltime = tics;
}

void WithStartTime(uint32_t tic)
{
	starttime = tic;
}

void WithMapScale(int32_t scale)
{
	mapobjectscale = scale;
}

void WithGravity(int32_t value)
{
	gravity = value;
}

void WithRaceCountdown(uint32_t tics)
{
	racecountdown = tics;
}

void WithExitCountdown(uint32_t tics)
{
	exitcountdown = tics;
}

void UseMenuButtons(int32_t player, uint32_t buttons, uint32_t held)
{
	// Guards the array writes below; on a failure only this function is left.
	ASSERT_TRUE(player >= 0 && player < MENUCMD_PLAYERS);
	menucmd[player].buttons = buttons;
	menucmd[player].buttonsheld = held;
}

void UseHudFade(int32_t translucency, int32_t fadein)
{
	st_translucency = translucency;
	st_fadein = fadein;
}

void UseCaption(int32_t line, int32_t sfx, bool placed, uint16_t tics, uint8_t bob)
{
	// The channels the lines play on, until the channel pool exists; the
	// captions' reset drops every line's channel.
	static sfxchannel_t channels[NUMCAPTIONS];
	// Only its address matters: it gives the channel an origin that is not null.
	static const char placedorigin = 0;
	ASSERT_TRUE(line >= 0 && line < NUMCAPTIONS && sfx >= 0 && sfx < NUMSFX);
	captionline_t &caption = closedcaptions[line];
	caption.sfx = &S_sfx[sfx];
	// Cleared first, so a line given sfx_None does not keep the channel of an earlier call.
	caption.channel = nullptr;
	if (sfx != sfx_None)
	{
		channels[line] = {caption.sfx, placed ? &placedorigin : nullptr, 255, -1};
		caption.channel = &channels[line];
	}
	caption.tics = tics;
	caption.bob = bob;
}

void UsePlaying(bool playing)
{
	serverrunning = playing;
}

void UseNetGame(bool networked)
{
	netgame = networked;
}

void UseMultiplayer(bool multi)
{
	multiplayer = multi;
}

void UseAttackMode(uint8_t mode)
{
	modeattacking = mode;
}

void UsePaused(bool pause)
{
	paused = pause;
}

void UseConsolePlayer(int32_t slot)
{
	consoleplayer = slot;
}

void UseDisplayPlayer(uint8_t view, int32_t slot)
{
	displayplayers[view] = slot;
}

void UseGameMap(int16_t map)
{
	gamemap = map;
}

void UseEncore(bool encore, bool before)
{
	encoremode = encore;
	prevencoremode = before;
}

// Ticks the game until the intermission ends or limit is reached, and returns the number of tics
// run. Confirm is down on odd tics only, so each press is followed by a release: with a limit of 5
// it is down on tics 1 and 3. If the tick at 3 ends the intermission, the result is 4. Outside an
// intermission nothing runs and the result is 0, while a result equal to limit may mean that it
// never ended.
int32_t ConfirmThroughIntermission(int32_t limit)
{
	// Static so that the hook, a lambda without captures, can read it; the loop sets it back to 0
	// on each call.
	static int32_t tic;
	const intermission_hooks_t saved = intermission_hooks;
	intermission_hooks.confirm_pressed = [] { return (tic & 1) != 0; };
	for (tic = 0; tic < limit && gamestate == GS_INTERMISSION; tic++)
		G_Ticker(true);
	intermission_hooks = saved;
	return tic;
}
} // namespace yrvo::test
