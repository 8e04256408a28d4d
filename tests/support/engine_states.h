// Engine states a test enters through the engine's own way in, where the full
// way (a window, a driver, a new game) is more than the test is about. The
// engine's reset (yrvo::test::ResetEngine) leaves each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum rendermode_t : int32_t;

namespace yrvo::test
{
// The split-screen count applied as a new game applies it: splitscreen, then
// SplitScreen_OnChange (r_splitscreen, the view sizes, the local players).
void UseSplitScreen(uint8_t splits);
// The renderer in use as a finished renderer switch leaves it, without
// opening a window or loading a driver: for callers that choose their path
// by the renderer in use.
void UseRenderMode(rendermode_t mode);
// The base archives counted as start-up counts them once their digests check
// out: archives numbered up to last are base archives (mainwads), later ones
// add-ons. Until then the game cannot be marked modified.
void CountBaseArchives(uint16_t last);
// The program marked a dedicated server, as start-up marks it for
// "-dedicated": no screen, no drawing.
void UseDedicatedServer();
// The round's map and Encore flag as a new game sets them (G_InitNew),
// without loading the level.
void UseRound(int16_t map, bool encore);
// Runs calls while a screen wipe is under way, as the wipe loop holds
// WipeInAction around its frames.
void DuringAWipe(const std::function<void()> &calls);
// The wipe frame's values as the wipe loop sets them before it draws a frame:
// the slot, the mask type and frame, reverse and the Encore swizzle.
void UseWipeFrame(uint8_t slot, uint8_t type, uint8_t frame, bool reverse, int32_t swizzle);
// The frame's length in tics (16.16) as the main loop sets it before it draws
// (renderdeltatics).
void UseFrameTics(int32_t deltatics);
// A frame drawn after a mode or renderer change: the display has taken the
// new sizes in and clears vid.rebuild, as D_Display does.
void DrawnAfterModeChange();
// The game state as the display leaves it: once the wipe into it has ended
// (wipegamestate the same) or, with wiped false, while it waits for one.
void UseDisplayedGamestate(int32_t state, bool wiped);
// Whether the frame being drawn follows a new game tic, as the main loop sets
// it before it draws (renderisnewtic).
void UseNewRenderTic(bool newtic);

// A player joins the slot as the game adds one (G_AddPlayer), from a machine
// of its own, and counts as born, as the level's next tic would leave them,
// so that no tic reborns them in a level the test has not loaded. The test
// spawns the object (P_SpawnPlayer) when it needs one.
void JoinPlayer(int32_t slot);
// Players 0 to count - 1 joined, in order.
void JoinPlayers(int32_t count);
// This machine's own players 0 to count - 1 joined through node 0, as a server's own join leaves them: the node in
// the game with those slots, the machine connected, the slots its local views' players.
void JoinOwnNode(int32_t count = 1);
// The player taken out as the game takes one out (CL_RemovePlayer): the
// object removed, the slot empty.
void RemovePlayer(int32_t slot);
// The announcer lines waiting in a local view's queue, the shown one first.
std::vector<std::string> QueuedMessages(int32_t view);
// Runs the net commands queued so far as the next tic runs them: placed,
// executed, then the game tic moves on. The printed text.
std::string RunNetTic();

// The engine has no way into the states below short of running a whole
// session or level; each is set here, in this one place, and the engine's
// reset puts it back.

// A local player's menu buttons this tic and the tic before, as the menus
// sample them from the controls (M_UpdateMenuCMD).
void UseMenuButtons(int32_t player, uint32_t buttons, uint32_t held);
// The HUD's opacity (0-10) and the fade-in of the view being drawn, as the HUD
// drawer sets them each frame.
void UseHudFade(int32_t translucency, int32_t fadein);
// A caption line as a caption start leaves it, for effect sfx (sfx_None: the
// music caption, on no channel), on a channel that plays from a position when
// placed. Effects do not start on channels yet, so nothing else fills them.
void UseCaption(int32_t line, int32_t sfx, bool placed, uint16_t tics, uint8_t bob);

// The game tic moves on, as the tic runner moves it after running one (gametic).
void NextGameTic();
// The level's clock as if that many of its tics had run (leveltime).
void AtLevelTime(uint32_t tics);
// The tic the race started on, as the start line records it (starttime).
void WithStartTime(uint32_t tic);
// The level's object scale, as its header gives it (mapobjectscale).
void WithMapScale(int32_t scale);
// The level's gravity, as its header or a gravity special gives it.
void WithGravity(int32_t gravity);
// The tics left before the race's time limit ends it (racecountdown).
void WithRaceCountdown(uint32_t tics);
// The tics left before the level ends once its racers are out (exitcountdown),
// as the first finisher starts it.
void WithExitCountdown(uint32_t tics);
// A game being played (Playing) or not, as this machine's server starts
// running one or stops (serverrunning), without joining any player.
void UsePlaying(bool playing);
// A network game joined or left (netgame), as the network start sets it.
void UseNetGame(bool networked);
// A session with more than one player possible (multiplayer), as a local
// session or a replay's flags set it.
void UseMultiplayer(bool multi);
// The attack mode of the round (modeattacking: DF_TIMEATTACK and the like),
// as an attack session or a replay's flags set it.
void UseAttackMode(uint8_t mode);
// The game paused or running again, as the pause key leaves it.
void UsePaused(bool pause);
// The slot this machine's first player plays in (consoleplayer), as the
// join gives it.
void UseConsolePlayer(int32_t slot);
// The player a view shows (displayplayers), as the view switch leaves it.
void UseDisplayPlayer(uint8_t view, int32_t slot);
// The round's map alone, as a new game sets it (gamemap), keeping its Encore flag.
void UseGameMap(int16_t map);
// The round's Encore flag and the one the round before it had (prevencoremode),
// as the map change leaves them.
void UseEncore(bool encore, bool before);
// Confirms the standings as a player does (a press every other tic) while
// the game ticker runs the intermission, until the game goes on or limit
// tics passed; the tics it took.
int32_t ConfirmThroughIntermission(int32_t limit = 2000);
} // namespace yrvo::test
