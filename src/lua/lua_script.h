// Script bindings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct consvar_t;
struct mobj_t;

// Records the variable as the one changed last, for scripts' change handlers.
void LUA_CVarChanged(consvar_t *var);
// The change handler of script variables with a function: runs it for the variable LUA_CVarChanged named.
void Lua_OnChange();
// Shared handler of every command registered by a script: runs its function
// here, or sends it to every machine as net command 19.
void COM_Lua_f();
// The flags a script gave its command (COM_ADMIN, COM_NOSHOWHELP ...); 0 when none.
int32_t LUA_ScriptCommandFlags(const char *name);
// Net command 19: a script command typed on the sending player's machine.
void Got_Luacmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
// Forgets the script handle of the given address before its memory goes away:
// the handle reads as gone and the record's script fields are dropped. The
// zone calls it on every free, through Z_FreeHook.
void LUA_InvalidateUserdata(void *address);
struct player_t;
// The same for a player slot that is cleared, with its command and HUD views.
void LUA_InvalidatePlayer(player_t *player);
// Closes the script state and puts the script host back to its start-up state.
void LUA_Shutdown();
// Empties the save banks scripts reserve (a game state reset).
void LUA_ClearBanks();
// Puts back what the base library keeps across script states (metatable
// numbers, the banks' reservation); a new process starts from it.
void LUA_ResetBaseLib();
// Runs script text as the top level of a script file of that name, in the
// game's script state (built when there is none).
void LUA_RunScriptText(const std::string &text, const std::string &name);

// The kinds of object hooks, by their number.
enum mobjhookkind_e
{
	MOBJHOOK_MobjSpawn,
	MOBJHOOK_MobjCollide,
	MOBJHOOK_MobjLineCollide,
	MOBJHOOK_MobjMoveCollide,
	MOBJHOOK_TouchSpecial,
	MOBJHOOK_MobjFuse,
	MOBJHOOK_MobjThinker,
	MOBJHOOK_BossThinker,
	MOBJHOOK_ShouldDamage,
	MOBJHOOK_MobjDamage,
	MOBJHOOK_MobjDeath,
	MOBJHOOK_BossDeath,
	MOBJHOOK_MobjRemoved,
	MOBJHOOK_BotRespawn,
	MOBJHOOK_MobjMoveBlocked,
	MOBJHOOK_MapThingSpawn,
	MOBJHOOK_FollowMobj,
	MOBJHOOK_COUNT
};
// The kinds of the other hooks, by their number.
enum hookkind_e
{
	HOOK_NetVars,
	HOOK_MapChange,
	HOOK_MapLoad,
	HOOK_PlayerJoin,
	HOOK_PreThinkFrame,
	HOOK_ThinkFrame,
	HOOK_PostThinkFrame,
	HOOK_JumpSpecial,
	HOOK_AbilitySpecial,
	HOOK_SpinSpecial,
	HOOK_JumpSpinSpecial,
	HOOK_BotTiccmd,
	HOOK_PlayerMsg,
	HOOK_HurtMsg,
	HOOK_PlayerSpawn,
	HOOK_ShieldSpawn,
	HOOK_ShieldSpecial,
	HOOK_PlayerCanDamage,
	HOOK_PlayerQuit,
	HOOK_IntermissionThinker,
	HOOK_TeamSwitch,
	HOOK_ViewpointSwitch,
	HOOK_SeenPlayer,
	HOOK_PlayerThink,
	HOOK_GameQuit,
	HOOK_PlayerCmd,
	HOOK_VoteThinker,
	HOOK_COUNT
};
// Runs the scripts' hooks of a kind with a boolean argument (GameQuit: whether the program quits).
void LUA_HookBool(bool value, int hook);
// Runs the scripts' hooks of a kind without arguments (PreThinkFrame, PostThinkFrame, IntermissionThinker,
// VoteThinker).
void LUA_HookVoid(int32_t kind);
// Runs the scripts' ThinkFrame hooks.
void LUA_HookThinkFrame();

// Runs lump lump of file wad as an add-on script.
void LUA_LoadLump(uint16_t wad, uint16_t lump, bool noresults);
struct state_t;
// Binds the state to the script-defined action of that name; false when there is none.
bool LUA_SetLuaAction(state_t *state, const char *name);
// One flag per action number (0-257): a script has defined a replacement
// for that action. Flags are never cleared.
constexpr int32_t NUMOVERRIDABLEACTIONS = 258;
extern int32_t actionsoverridden[NUMOVERRIDABLEACTIONS];
// Every flag as at start-up; the game itself never clears one (a new process does).
void LUA_ResetActionOverrides();
// Runs the script replacement of action number on the object; true when it ran
// (or was refused) and the built-in behaviour is to be skipped.
bool LUA_CallAction(int32_t number, mobj_t *actor);

struct lua_State;
// The script states' allocator: zone memory under the script tag.
void *LUA_Alloc(void *ud, void *block, std::size_t osize, std::size_t nsize);
// The script states' panic function: an error outside any protected call is fatal.
[[noreturn]] int LUA_Panic(lua_State *L);
// Library opener: the arithmetic functions as globals and the "ease" table.
int LUA_MathLib(lua_State *L);

// Evaluates "return <text>" (each "^" doubled, so it is the exclusive or) in a
// fresh script state with the strict constant resolver and the arithmetic
// library, under an instruction and a memory budget, and returns the last
// result as a number (0 for any other value). A text that fails gives 0 after
// a console warning with the error.
int32_t LUA_EvalMath(const char *text);
// The same, but the error goes to *error (empty on success) instead of the console.
int32_t LUA_EvalMathEx(const char *text, std::string *error);
// A definition load evaluates thousands of expressions: while a batch is open
// they share one prepared state, each text compiled once, each run in a
// global table of its own (so nothing one leaves behind reaches the next),
// under the same budgets per expression. Batches nest; the outermost one's
// end frees the state.
void LUA_BeginMathBatch();
void LUA_EndMathBatch();
class LuaMathBatch
{
public:
	LuaMathBatch() { LUA_BeginMathBatch(); }
	~LuaMathBatch() { LUA_EndMathBatch(); }
	LuaMathBatch(const LuaMathBatch &) = delete;
	LuaMathBatch &operator=(const LuaMathBatch &) = delete;
};
// Ends any open batch (the engine's reset).
void LUA_ResetMathBatch();

// Invalidates the level's script userdata: thinkers, map things and every map element with its views.
void LUA_InvalidateLevel();
// Invalidates the map things' userdata and their argument views (the map-thing array moves).
void LUA_InvalidateMapthings();
// Runs the scripts' hooks of the kind named (MapChange, MapLoad) with a number.
void LUA_HookInt(int32_t value, const char *hook);

struct activator_t;
// Runs the script functions registered for the special-execute hook named
// by stringargs[0], with the activator and the special's arguments.
void LUA_HookSpecialExecute(activator_t *activator, int32_t *args, char **stringargs);

// Hands the script settings their change handler (before they register).
void LUA_InstallCvarHandlers();

// One small step of the script state's garbage collector, once a pass of the main loop.
void LUA_Step();

struct mobj_t;
enum mobjhooktype_e
{
	MobjSpawn,
	MobjRemoved,
	MobjCollide,
	MobjMoveCollide,
	MobjThinker,
	MobjFuse,
	BossThinker,
};
// Object hooks registered in all: every object's tic asks, so the answer to
// "none" costs the caller one load.
extern int32_t lua_mobjhooks_registered;
bool LUA_HookMobjRun(mobj_t *mobj, int hook);
// Runs the scripts' object hooks of a kind; true when a hook handled the event.
inline bool LUA_HookMobj(mobj_t *mobj, int hook)
{
	return lua_mobjhooks_registered > 0 && LUA_HookMobjRun(mobj, hook);
}
// The scripts' damage hooks: ShouldDamage answers 0 (no hook answered), 1
// (force the hit) or 2 (refuse it); MobjDamage, MobjDeath and TouchSpecial
// answer true when a hook took the event over.
uint8_t LUA_HookShouldDamage(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype);
bool LUA_HookMobjDamage(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype);
bool LUA_HookMobjDeath(mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype);
bool LUA_HookTouchSpecial(mobj_t *special, mobj_t *toucher);
// Runs the MobjCollide or MobjMoveCollide hooks of a's type with (a, b):
// 0 no hook answered, 1 a hook returned true, 2 a hook returned false.
uint8_t LUA_Hook2Mobj(mobj_t *a, mobj_t *b, int hook);
struct line_t;
// Runs the MobjLineCollide hooks of the object's type; the same three values.
uint8_t LUA_HookMobjLineCollide(mobj_t *mobj, line_t *line);
// Runs the MobjMoveBlocked hooks of the object's type with what it bumped (either may be none).
void LUA_HookMobjMoveBlocked(mobj_t *mobj, mobj_t *bumped, line_t *line);

struct savebuffer_t;
// Writes the scripts' data into the save: the player and object fields, what
// the NetVars hooks keep and the tables these reach for a network save, the
// player fields and tables for a replay. Nothing passes the buffer's end: a
// block that does not fit marks the buffer failed.
void LUA_Archive(savebuffer_t *save, bool network);
// Reads what LUA_Archive wrote (a replay's playback builds the script state
// first when there is none); a damaged block marks the buffer failed, with
// what was wrong printed. Without a state the block is read and dropped.
void LUA_UnArchive(savebuffer_t *save, bool network);

struct player_t;
struct ticcmd_t;
// The scripts' PlayerCmd hook: may change any field of the command.
void LUA_HookTiccmd(player_t *player, ticcmd_t *cmd);
// The scripts' BotTiccmd hook: true when a hook took the bot's command over.
bool LUA_HookBotTiccmd(player_t *player, ticcmd_t *cmd);
// The scripts' TeamSwitch hook: false when a hook refused the change.
bool LUA_HookTeamSwitch(player_t *player, int32_t team, bool fromspectators, bool tryingautobalance,
	bool tryingscramble);
// The scripts' FollowMobj hook: true when a hook placed the follow object itself.
bool LUA_HookFollowMobj(player_t *player, mobj_t *mobj);
// Tells scripts that a view changed the player it shows.
void LUA_HookViewpointSwitch(player_t *localplayer, player_t *newplayer, bool forced);
// Runs the scripts' player hooks of a kind (14: a player spawned); true when one ran.
bool LUA_HookPlayer(player_t *player, int hook);
// The scripts' PlayerJoin hook with the new slot, and PlayerQuit with the leaving player and the reason (KR_*).
void LUA_HookPlayerJoin(int32_t slot);
void LUA_HookPlayerQuit(player_t *player, int32_t reason);
struct mapthing_t;
// Runs the scripts' MapThingSpawn hooks; true when one took over the set-up.
bool LUA_HookMapThingSpawn(mobj_t *mobj, mapthing_t *mthing);

// The HUD switches scripts turn off by name, bit i for name i.
constexpr int32_t NUMHUDITEMS = 18;
extern const char *const hud_disable_options[NUMHUDITEMS];
// Whether HUD switch bit is on: always without a script state, else as hud.disable and hud.enable left it.
bool LUA_HudEnabled(int32_t option);
