// The call-functions that change the map (flats, wall textures, line specials
// and blending of a tag's elements), play sounds at sectors, objects or
// everywhere, and wait until a tag's sectors, a polyobject or a camera are done.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "acs/acs_callfunc.h"
#include "acs/acs_thread.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "playsim/p_mobj.h"
#include "resources/r_textures.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace yrvo::acs
{

namespace
{

// Tags and thing IDs are the low 16 bits of their argument, signed.
int16_t Tag(int32_t value)
{
	// The cast drops the high half: 65537 becomes tag 1 and 65535 becomes -1.
	return static_cast<int16_t>(value);
}

// Asks for the tag's n-th sector until the answer is negative or past the last sector. Since the
// position is looked up anew each round, change must not alter which sectors carry the tag, or the
// count would skip or repeat some.
template <typename F>
void ForEachTaggedSector(int32_t tag, F &&change)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(Tag(tag), n);
		if (s < 0 || static_cast<std::size_t>(s) >= numsectors)
			return;
		change(sectors[s]);
	}
}

template <typename F>
void ForEachTaggedLine(int32_t tag, F &&change)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t l = Tag_Iterate_Lines(Tag(tag), n);
		if (l < 0 || static_cast<std::size_t>(l) >= numlines)
			return;
		change(lines[l]);
	}
}

int32_t Volume(int32_t value)
{
	// A volume of 300 plays as 255 and one of -5 as 0.
	return std::clamp(value, 0, 255);
}

// The sound of a string argument, warning with its own message when none has
// that name; false then.
bool ScriptSound(const vm::Thread *thread, int32_t value, const char *format, int32_t &sfx)
{
	const std::string text(thread->stringText(value));
	// An empty text counts as found with sfx_None, so the caller gets true and no warning is
	// printed.
	if (ACS_FindSound(text, sfx))
		return true;
	CONS_Alert(ALERT_WARNING, format, text.c_str());
	return false;
}

// The pointer leads to the sector's sound origin and not to a whole object. It may be passed on as
// the origin of a sound, but fields beyond that origin must not be read through it.
const mobj_t *SectorOrigin(const sector_t *sector)
{
	return reinterpret_cast<const mobj_t *>(&sector->soundorg);
}

// A line's side by its number, or null when the line has none there.
side_t *LineSideOf(const line_t &line, int32_t which)
{
	// The mask keeps the index inside the two sides, so 2 means the front and -1 the back.
	const uint16_t side = line.sidenum[which & 1];
	return side == NO_SIDEDEF || side >= numsides ? nullptr : &sides[side];
}

// The line blend mode of a script's style: normal, add, subtract, reverse subtract, modulate.
uint8_t BlendOfStyle(int32_t style)
{
	// Mode 1 has no style: style 0 gives mode 0, style 1 gives mode 2 and style 4 gives mode 5.
	// Any style outside the table falls back to 0.
	static constexpr uint8_t kBlends[] = {0, 2, 3, 4, 5};
	return style >= 0 && style < static_cast<int32_t>(std::size(kBlends)) ? kBlends[style] : 0;
}

} // namespace

bool ACS_FindSound(std::string_view text, int32_t &sfx)
{
	// Set before any return, so the caller reads a defined number even when the answer is false.
	sfx = sfx_None;
	if (text.empty())
		return true;
	// One prefix at most comes off, and case counts: "DSSFX_A" is searched as "SFX_A".
	if (text.starts_with("DS"))
		text.remove_prefix(2);
	else if (text.starts_with("SFX_"))
		text.remove_prefix(4);
	sfx = S_FindSfx(std::string(text).c_str());
	return sfx != sfx_None;
}

bool CallFunc_TagWait(vm::Thread *thread, const int32_t *args, uint32_t)
{
	thread->waitTag(1, Tag(args[0]));
	return true;
}

bool CallFunc_PolyWait(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// The polyobject's number is passed whole, whereas the other two waits cut theirs to 16 bits.
	thread->waitTag(0, args[0]);
	return true;
}

bool CallFunc_CameraWait(vm::Thread *thread, const int32_t *args, uint32_t)
{
	thread->waitTag(2, Tag(args[0]));
	return true;
}

bool CallFunc_ChangeFloor(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const std::string flat(thread->stringText(args[1]));
	// The flat is resolved once, ahead of the walk, so all the tag's sectors share one number;
	// this happens even when no sector has the tag.
	const int32_t pic = static_cast<int32_t>(P_AddLevelFlatRuntime(flat.c_str()));
	ForEachTaggedSector(args[0], [&](sector_t &sector) { sector.floorpic = pic; });
	return false;
}

bool CallFunc_ChangeCeiling(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const std::string flat(thread->stringText(args[1]));
	const int32_t pic = static_cast<int32_t>(P_AddLevelFlatRuntime(flat.c_str()));
	ForEachTaggedSector(args[0], [&](sector_t &sector) { sector.ceilingpic = pic; });
	return false;
}

bool CallFunc_LineSide(vm::Thread *thread, const int32_t *, uint32_t)
{
	const ThreadInfo &info = GameThread(thread).info;
	// A thread without a line answers 0, the same as the front side.
	thread->push(info.line ? info.side : 0);
	return false;
}

bool CallFunc_ClearLineSpecial(vm::Thread *thread, const int32_t *, uint32_t)
{
	// Works on the thread's own line, not on a tag, and leaves the line's arguments in place.
	if (line_t *line = GameThread(thread).info.line)
		line->special = 0;
	return false;
}

bool CallFunc_SetLineTexture(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const std::string name(thread->stringText(args[3]));
	const int32_t texture = R_TextureNumForName(name.c_str());
	// Only the low 8 bits count, so 257 acts as 1, the middle texture. Values other than 1 and 2
	// choose the top one.
	const uint8_t position = static_cast<uint8_t>(args[2]);
	ForEachTaggedLine(args[0], [&](line_t &line) {
		side_t *side = LineSideOf(line, args[1]);
		// A one-sided line asked for its back is passed over, and the walk goes on with the next.
		if (!side)
			return;
		switch (position)
		{
		case 1: side->midtexture = texture; break;
		case 2: side->bottomtexture = texture; break;
		default: side->toptexture = texture; break;
		}
	});
	return false;
}

bool CallFunc_SetLineSpecial(vm::Thread *thread, const int32_t *args, uint32_t argc)
{
	// Without this test argc - 2 would wrap: one argument would give a count of 4294967295.
	if (argc < 2)
		return false;
	const uint32_t count = std::min<uint32_t>(argc - 2, NUM_SCRIPT_ARGS);
	const line_t *own = GameThread(thread).info.line;
	ForEachTaggedLine(args[0], [&](line_t &line) {
		// The line that started the script keeps its special and arguments even when it carries
		// the tag.
		if (&line == own)
			return;
		line.special = static_cast<int16_t>(args[1]);
		// Only the arguments given are overwritten: with argc 4 the line's first two change and
		// the rest stay. The cap keeps the copy inside line.args.
		std::copy_n(args + 2, count, line.args);
	});
	return false;
}

bool CallFunc_SetLineRenderStyle(vm::Thread *, const int32_t *args, uint32_t)
{
	const uint8_t blend = BlendOfStyle(args[1]);
	// Alpha is fixed point from 0 to FRACUNIT (65536), so 131072 is stored as 65536.
	const fixed16_t alpha = std::clamp<fixed16_t>(args[2], 0, FRACUNIT);
	ForEachTaggedLine(args[0], [&](line_t &line) {
		line.blendmode = blend;
		line.alpha = alpha;
	});
	return false;
}

bool CallFunc_SectorSound(vm::Thread *thread, const int32_t *args, uint32_t)
{
	int32_t sfx;
	if (!ScriptSound(thread, args[0], "Couldn't find sfx named \"%s\" for SectorSound.\n", sfx))
		return false;
	const ThreadInfo &info = GameThread(thread).info;
	// The thread's sector is preferred, then the front sector of its line. With neither, the
	// origin stays null, as for AmbientSound.
	const mobj_t *origin = nullptr;
	if (info.sector)
		origin = SectorOrigin(info.sector);
	else if (info.line && info.line->frontsector)
		origin = SectorOrigin(info.line->frontsector);
	S_StartSoundAtVolume(origin, sfx, Volume(args[1]));
	return false;
}

bool CallFunc_AmbientSound(vm::Thread *thread, const int32_t *args, uint32_t)
{
	int32_t sfx;
	if (ScriptSound(thread, args[0], "Couldn't find sfx named \"%s\" for AmbientSound.\n", sfx))
		S_StartSoundAtVolume(nullptr, sfx, Volume(args[1]));
	return false;
}

bool CallFunc_ThingSound(vm::Thread *thread, const int32_t *args, uint32_t)
{
	int32_t sfx;
	if (!ScriptSound(thread, args[1], "Couldn't find sfx named \"%s\" for ThingSound.\n", sfx))
		return false;
	mobj_t *activator = GameThread(thread).info.presentObject();
	// Passing the last object back in continues the search behind it, and null starts it, so each
	// object with the ID gets its own sound.
	for (mobj_t *mo = P_FindMobjFromTID(Tag(args[0]), nullptr, activator); mo;
		 mo = P_FindMobjFromTID(Tag(args[0]), mo, activator))
		S_StartSoundAtVolume(mo, sfx, Volume(args[2]));
	return false;
}

} // namespace yrvo::acs
