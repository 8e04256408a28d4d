/*
 * Connects the script machine to the game. The constructor of the one global environment registers
 * the numbers by which bytecode reaches the call-functions. Loading then goes from a module's name
 * to a lump in getModuleName and from the lump to bytecode in loadModule. While threads run, the
 * machine calls back here to allocate them, to ask whether a wait is over, to run line specials
 * and to report kills. Strings are shared through the environment's table, and a thread's link to
 * its level is checked by era before its object is used.
 */
#include "acs/acs_environment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "acs/acs_callfunc.h"
#include "acs/acs_interface.h"
#include "acs/acs_thread.h"
#include "acs/vm/error.h"
#include "acs/vm/limits.h"
#include "acs/vm/module.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "hud/k_dialogue.h"
#include "info/info.h"
#include "net/d_netxcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "resources/w_wad.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

// Defined above kCodes and kFuncs, although its constructor reads both. That works only while the
// tables are constant-initialised; an entry needing code at start-up would still be zero when it
// is read.
yrvo::acs::Environment ACSEnv;

void ACS_Reset()
{
	ACSEnv.reset();
}

namespace yrvo::acs
{

namespace
{
// Zone blocks must go back through Z_Free, not delete. As a unique_ptr deleter it also frees the
// block when readBytecode throws.
struct ZoneFree
{
	void operator()(void *block) const { Z_Free(block); }
};
using ZoneBytes = std::unique_ptr<uint8_t, ZoneFree>;

// The map's lumps, released on every way out.
struct MapLumps
{
	vres_t *vres;
	explicit MapLumps(lumpnum_t lump) : vres(vres_GetMap(lump)) {}
	~MapLumps() { vres_Free(vres); }
	// A copy would free the same vres twice.
	MapLumps(const MapLumps &) = delete;
	MapLumps &operator=(const MapLumps &) = delete;
};
} // namespace

namespace
{
// One instruction number and how its arguments arrive. Instructions 57 and 58 both run
// CallFunc_Random: the first takes two arguments from the stack, the second none, reading them
// from the code as its operand string describes.
struct CodeRegistration
{
	uint32_t code;
	vm::CallFunc func;
	uint32_t stackArgs;
	const char *operands;
};

// clang-format off
const CodeRegistration kCodes[] = {
	{57, CallFunc_Random, 2, ""}, {58, CallFunc_Random, 0, "WW"},
	{59, CallFunc_ThingCount, 2, ""}, {60, CallFunc_ThingCount, 0, "WW"},
	{61, CallFunc_TagWait, 1, ""}, {62, CallFunc_TagWait, 0, "W"},
	{63, CallFunc_PolyWait, 1, ""}, {64, CallFunc_PolyWait, 0, "W"},
	{65, CallFunc_ChangeFloor, 2, ""}, {66, CallFunc_ChangeFloor, 0, "WWS"},
	{67, CallFunc_ChangeCeiling, 2, ""}, {68, CallFunc_ChangeCeiling, 0, "WWS"},
	{80, CallFunc_LineSide, 0, ""}, {83, CallFunc_ClearLineSpecial, 0, ""}, {86, CallFunc_EndPrint, 0, ""},
	{90, CallFunc_PlayerCount, 0, ""}, {91, CallFunc_GameType, 0, ""}, {92, CallFunc_GameSpeed, 0, ""},
	{93, CallFunc_Timer, 0, ""}, {94, CallFunc_SectorSound, 2, ""}, {95, CallFunc_AmbientSound, 2, ""},
	{97, CallFunc_SetLineTexture, 4, ""}, {99, CallFunc_SetLineSpecial, 7, ""}, {100, CallFunc_ThingSound, 3, ""},
	{101, CallFunc_EndPrintBold, 0, ""}, {118, CallFunc_IsNetworkGame, 0, ""}, {119, CallFunc_PlayerTeam, 0, ""},
	{120, CallFunc_PlayerRings, 0, ""}, {122, CallFunc_PlayerScore, 0, ""}, {174, CallFunc_Random, 0, "BB"},
	{247, CallFunc_PlayerNumber, 0, ""}, {248, CallFunc_ActivatorTID, 0, ""}, {270, CallFunc_EndLog, 0, ""},
};

// Functions called by number, with no argument count fixed here. CallFunc_ThingCount is also
// instructions 59 and 60, but looks at a tag only when it gets a third argument, which a call
// through 312 can pass. Compiled scripts hold these numbers, so renumbering an entry breaks them.
const std::pair<uint32_t, vm::CallFunc> kFuncs[] = {
	{1, CallFunc_GetLineProperty}, {2, CallFunc_SetLineProperty}, {3, CallFunc_GetLineUserProperty},
	{4, CallFunc_GetSectorProperty}, {5, CallFunc_SetSectorProperty}, {6, CallFunc_GetSectorUserProperty},
	{7, CallFunc_GetSideProperty}, {8, CallFunc_SetSideProperty}, {9, CallFunc_GetSideUserProperty},
	{10, CallFunc_GetThingProperty}, {11, CallFunc_SetThingProperty}, {12, CallFunc_GetThingUserProperty},
	{100, CallFunc_strcmp}, {101, CallFunc_strcasecmp},
	{300, CallFunc_CountEnemies}, {301, CallFunc_CountPushables}, {302, CallFunc_HaveUnlockableTrigger},
	{303, CallFunc_HaveUnlockable}, {304, CallFunc_PlayerSkin}, {305, CallFunc_GetObjectDye},
	{306, CallFunc_PlayerEmeralds}, {307, CallFunc_PlayerLap}, {308, CallFunc_LowestLap}, {309, CallFunc_EncoreMode},
	{310, CallFunc_PrisonBreak}, {311, CallFunc_TimeAttack}, {312, CallFunc_ThingCount}, {313, CallFunc_GrandPrix},
	{314, CallFunc_GetGrabbedSprayCan}, {315, CallFunc_PlayerBot}, {316, CallFunc_PositionStart},
	{317, CallFunc_FreePlay}, {318, CallFunc_CheckTutorialChallenge}, {319, CallFunc_PlayerLosing},
	{320, CallFunc_PlayerExiting},
	{500, CallFunc_CameraWait}, {501, CallFunc_PodiumPosition}, {502, CallFunc_PodiumFinish},
	{503, CallFunc_SetLineRenderStyle}, {504, CallFunc_MapWarp}, {505, CallFunc_AddBot},
	{506, CallFunc_StopLevelExit}, {507, CallFunc_ExitLevel}, {508, CallFunc_MusicPlay},
	{509, CallFunc_MusicStopAll}, {510, CallFunc_MusicRemap}, {511, CallFunc_Freeze}, {512, CallFunc_MusicDim},
	{600, CallFunc_DialogueSetSpeaker}, {601, CallFunc_DialogueSetCustomSpeaker}, {602, CallFunc_DialogueNewText},
	{603, CallFunc_DialogueWaitDismiss}, {604, CallFunc_DialogueWaitText}, {605, CallFunc_DialogueAutoDismiss},
	{700, CallFunc_AddMessage}, {701, CallFunc_AddMessageForPlayer}, {702, CallFunc_ClearPersistentMessages},
	{703, CallFunc_ClearPersistentMessageForPlayer},
};
// clang-format on

// A copy of a string value's text in zone memory, or null when it names none.
char *ZoneText(const vm::Thread &thread, int32_t value)
{
	// The caller owns the copy and frees it with Z_Free. Text after an embedded zero byte is lost,
	// because the copy goes through a C string.
	const uint32_t entry = thread.stringEntry(value);
	return entry == vm::kNoString ? nullptr : Z_StrDup(std::string(thread.env.strings.text(entry)).c_str());
}
} // namespace

int32_t StringValue(const char *text)
{
	// A string value is the complement of its table entry: entry 0 becomes -1, entry 5 becomes -6.
	// Null is treated as the empty string.
	return static_cast<int32_t>(~ACSEnv.strings.intern(text ? text : ""));
}

Environment::Environment()
{
	getGlobalScope(0).active = true;
	branchLimit = vm::kBranchLimit;
	// Each row adds its function anew, so CallFunc_Random is added three times, for 57, 58 and
	// 174.
	for (const CodeRegistration &code : kCodes)
		addCodeDataACS0(code.code, code.operands, code.stackArgs, addCallFunc(code.func));
	for (const auto &[number, func] : kFuncs)
		addFuncDataACS0(number, addCallFunc(func));
}

// True means the wait is over. Whatever no longer exists, and any unknown kind, counts as
// finished, so that a script does not wait forever for it.
bool Environment::checkTag(uint32_t kind, int32_t tag)
{
	// Sector and camera tags use the low 16 bits only, so 65537 becomes 1. Polyobject numbers and
	// dialogue eras below use the full value.
	const mtag_t sectorTag = static_cast<mtag_t>(static_cast<int16_t>(tag));
	switch (kind)
	{
	case 0: // a polyobject
	{
		const polyobj_t *po = Polyobj_GetForNum(tag);
		return !po || !po->thinker;
	}
	case 1: // the movers of a tag's sectors
		// One sector with a floor or ceiling mover keeps the thread waiting. A tag without sectors
		// is finished at once.
		for (std::size_t n = 0;; n++)
		{
			const int32_t s = Tag_Iterate_Sectors(sectorTag, n);
			if (s < 0)
				return true;
			if (sectors[s].floordata || sectors[s].ceilingdata)
				return false;
		}
	case 2: // a camera
	{
		const mobj_t *camera = P_FindObjectTypeFromTag(MT_ALTVIEWMAN, sectorTag);
		return !camera || P_MobjWasRemoved(camera->tracer);
	}
	case 3: // the dialogue
		// Here the tag is a dialogue era. Network games do not wait, nor does a thread whose era
		// is no longer valid. Otherwise a dismissable dialogue must close, while for any other it
		// is enough that its text is done.
		if (netgame || !g_dialogue.EraIsValid(tag))
			return true;
		return g_dialogue.Dismissable() ? !g_dialogue.Active() : g_dialogue.TextDone();
	default: return true;
	}
}

std::unique_ptr<vm::Thread> Environment::allocThread()
{
	// Must be the game's own Thread: callSpecImpl and the call-functions read its info through
	// GameThread.
	return std::make_unique<Thread>(*this);
}

std::string Environment::scriptTitle(const vm::Thread &thread) const
{
	// Prefers the name, then the number; a script with an empty name is shown by number.
	if (!thread.script)
		return "?";
	if (thread.script->name != vm::kNoString && !strings.text(thread.script->name).empty())
		return std::string(strings.text(thread.script->name));
	return std::to_string(thread.script->number);
}

void Environment::printKill(vm::Thread *thread, uint32_t kind, uint32_t data)
{
	const std::string script = scriptTitle(*thread);
	// The code word of the killing instruction, counted from the start of its module's code.
	char location[16];
	const uint32_t word = thread->module ? thread->module->codeWordAt(thread->killLocation()) : 0;
	// A 32-bit number has at most ten digits, so sixteen bytes are enough.
	std::snprintf(location, sizeof location, "%u", static_cast<unsigned>(word));
	switch (kind)
	{
	case 1:
		CONS_Alert(ALERT_ERROR, "ACSVM ERROR: Jumped to out of bounds location %s in script %s\n", location,
			script.c_str());
		break;
	case 2:
		CONS_Alert(ALERT_ERROR, "ACSVM ERROR: Unknown opcode %d in script %s\n", static_cast<int32_t>(data),
			script.c_str());
		break;
	case 3:
		CONS_Alert(ALERT_ERROR, "ACSVM ERROR: Unknown function %d in script %s\n", static_cast<int32_t>(data),
			script.c_str());
		break;
	// Returns instead of breaking, since this message already says that the script was terminated.
	case 4: CONS_Alert(ALERT_ERROR, "Terminated runaway script %s\n", script.c_str()); return;
	default:
		CONS_Alert(ALERT_ERROR, "ACSVM ERROR: Kill %u:%d at %s in script %s\n", kind, static_cast<int32_t>(data),
			location, script.c_str());
		break;
	}
	CONS_Printf("Script terminated.\n");
}

// The script never got a thread, so its name comes from the reference instead of scriptTitle.
void Environment::printThreadLimit(const vm::ScriptRef &script)
{
	const std::string name = script.script->name != vm::kNoString ? std::string(strings.text(script.script->name))
																  : std::to_string(script.script->number);
	CONS_Alert(ALERT_WARNING, "Too many map scripts running (%u); script %s not started\n", vm::kMaxThreads,
		name.c_str());
}

int32_t Environment::callSpecImpl(vm::Thread *thread, int32_t special, const int32_t *args, uint32_t argc)
{
	const ThreadInfo &info = GameThread(thread).info;
	// The object pointer is passed on only if the thread started in the current level; after a
	// level change it would point at freed memory.
	activator_t *activator = P_NewActivator(info.era == thinker_era ? info.mo : nullptr);
	int32_t numbers[NUM_SCRIPT_ARGS] = {};
	char *texts[NUM_SCRIPT_STRINGARGS] = {};
	// Nothing tells which arguments are strings, so each leading one is tried as text as well as
	// number: args[0] fills both texts[0] and numbers[0]. Absent arguments stay null and 0, and
	// surplus ones are dropped.
	for (uint32_t i = 0; i < std::min<uint32_t>(argc, NUM_SCRIPT_STRINGARGS); i++)
		texts[i] = ZoneText(*thread, args[i]);
	std::copy_n(args, std::min<uint32_t>(argc, NUM_SCRIPT_ARGS), numbers);
	activator->line = info.line;
	activator->side = info.side;
	activator->sector = info.sector;
	activator->po = info.po;
	P_ProcessSpecial(activator, static_cast<int16_t>(special), numbers, texts);
	// An earlier level's activator stays: its object is gone, the level purge frees the memory.
	if (info.era == thinker_era)
		P_FreeActivator(activator);
	// The copies end with this call, so a special that needs a text later must make its own.
	for (char *text : texts)
		if (text)
			Z_Free(text);
	return 1;
}

void Environment::reset()
{
	vm::Environment::reset();
	// The base reset comes first, then scope 0 is switched on again as in the constructor. The
	// call-functions are registered only there, so the base reset has to leave them in place.
	getGlobalScope(0).active = true;
}

vm::ModuleName Environment::getModuleName(std::string_view text)
{
	// The text is interned even if no lump is found, so that loadModule can still name the missing
	// module in its warning.
	vm::ModuleName name{strings.intern(text), LUMPERROR};
	// Only lump names of "ACS/": a longer name, or one with a zero in it, is not found.
	if (text.size() <= vm::kMaxNameLength && text.find('\0') == std::string_view::npos)
		name.lump = W_CheckNumForNameInFolder(std::string(text).c_str(), "ACS/");
	return name;
}

// A missing lump or one without data leaves the module unread and is no error to the caller; only
// bytecode that cannot be read throws.
void Environment::loadModule(vm::Module &module)
{
	const std::string name(strings.text(module.name.name));
	const lumpnum_t lump = module.name.lump;
	if (lump == LUMPERROR)
	{
		CONS_Alert(ALERT_WARNING, "Could not find ACS module \"%s\"; scripts will not function properly!\n",
			name.c_str());
		return;
	}
	ZoneBytes bytes;
	std::size_t size = 0;
	const std::size_t length = W_LumpLength(lump);
	// A plain lump with content is the bytecode itself. An empty lump may be a map's marker and a
	// WAD lump a whole map, so for those two the BEHAVIOR lump is searched.
	if (!W_IsLumpWad(lump) && length > 0)
	{
		CONS_Debug(DBG_SETUP, "Loading ACS module directly from lump '%s'...\n", name.c_str());
		bytes.reset(static_cast<uint8_t *>(Z_Malloc(length, ZT_STATIC, nullptr)));
		W_ReadLump(lump, bytes.get());
		size = length;
	}
	else
	{
		CONS_Debug(DBG_SETUP, "Attempting to load ACS module from the BEHAVIOR lump of map '%s'...\n", name.c_str());
		const MapLumps map(lump);
		const vreslump_t *behavior = vres_Find(map.vres, "BEHAVIOR");
		if (behavior && behavior->size > 0 && behavior->data)
		{
			// Copied because the map's lumps are released at the end of this block, before the
			// bytecode is read.
			bytes.reset(static_cast<uint8_t *>(Z_Malloc(behavior->size, ZT_STATIC, nullptr)));
			std::memcpy(bytes.get(), behavior->data, behavior->size);
			size = behavior->size;
			CONS_Debug(DBG_SETUP, "Successfully found BEHAVIOR lump.\n");
		}
		else
			CONS_Debug(DBG_SETUP, "No BEHAVIOR lump found.\n");
	}
	if (!bytes)
	{
		CONS_Debug(DBG_SETUP, "ACS module has no data, ignoring...\n");
		return;
	}
	try
	{
		// The buffer is freed when this function returns, so the module must not keep pointers
		// into it.
		module.readBytecode(bytes.get(), size);
	}
	catch (const vm::ReadError &error)
	{
		CONS_Alert(ALERT_ERROR, "Failed to load ACS module '%s': %s\n", name.c_str(), error.what());
		// The exact reason has just been printed; whoever asked for this module learns only that
		// the import failed.
		throw vm::ReadError("failed import");
	}
}

} // namespace yrvo::acs
