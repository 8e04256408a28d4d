// The scripts' HUD: the hud table, the HUD hooks and the drawing table.
#pragma once

#include <cstdint>

#include "lua/lua_hudlib_drawlist.h"

struct lua_State;

// The number (1-based) of the split-screen view the last "game" HUD hook was set up for.
extern uint8_t camnum;

// Library opener: the hud table, the drawing table and the COLORMAP, PATCH_T* and CAMERA_T* types.
int LUA_HudLib(lua_State *L);
// Pushes the drawing table and the kind's arguments, and makes list the one the drawing calls record into.
void LUA_SetHudHook(int32_t kind, huddrawlist_h list);
// hud.add(function, kind): registers a HUD hook while scripts load.
int lib_hudadd(lua_State *L);
// Runs the scripts' HUD hooks of a kind, recording their drawing into list.
void LUA_HookHUD(huddrawlist_h list, int32_t kind);
// Whether any HUD hook of the kind is registered.
bool LUA_HasHudHooks(int32_t kind);

// What the game's drawers call, on every frame, for their kind: on a new tic
// the list is cleared (once for all views of the "game" kind) and the hooks
// run into it (once per view); then the list is replayed.
void LUA_HUD_NewTic(int32_t kind);
void LUA_HUD_RunHooks(int32_t kind);
void LUA_HUD_Replay(int32_t kind);

// Every HUD switch on and the draw lists freed, as at start-up.
void LUA_ResetHud();
