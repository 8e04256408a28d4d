// The call-functions that count objects: by thing ID, in a tag's sectors
// (looking through a 3D floor's control sector into the sectors it is applied
// to) or in the whole level, of a type, enemies or pushables.
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "acs/acs_callfunc.h"
#include "acs/acs_thread.h"
#include "console/console.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "resources/deh_lua.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace yrvo::acs
{

namespace
{

using Filter = std::function<bool(const mobj_t *mo)>;

int16_t Low16(int32_t value)
{
	return static_cast<int16_t>(value);
}

// Alive as its type counts life: a type without health is always alive.
bool AliveByType(const mobj_t *mo)
{
	return mo->info->spawnhealth <= 0 || mo->health > 0;
}

// Of the type (any for 0) and alive.
bool OfType(const mobj_t *mo, mobjtype_t type)
{
	return (type == 0 || mo->type == type) && AliveByType(mo);
}

bool EnemyFilter(const mobj_t *mo)
{
	return (mo->flags & (MF_ENEMY | MF_BOSS)) && mo->health > 0;
}

bool PushableFilter(const mobj_t *mo)
{
	return (mo->flags & MF_PUSHABLE) || ((mo->info->flags & MF_PUSHABLE) && mo->fuse != 0);
}

// The objects touching a sector within its heights that carry the thing ID (any for 0) and pass the filter.
int32_t CountTouching(const sector_t &sector, int16_t tid, const Filter &filter)
{
	int32_t count = 0;
	for (const msecnode_t *node = sector.touching_thinglist; node; node = node->m_thinglist_next)
	{
		const mobj_t *mo = node->m_thing;
		if (!mo || (tid != 0 && mo->tid != tid))
			continue;
		if (mo->z > sector.ceilingheight || mo->z + mo->height < sector.floorheight)
			continue;
		if (filter(mo))
			count++;
	}
	return count;
}

bool IsFofSpecial(int16_t special)
{
	return special >= 100 && special <= 299;
}

template <typename F>
void ForEachTaggedSector(int16_t tag, F &&visit)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		if (s < 0 || static_cast<std::size_t>(s) >= numsectors)
			return;
		visit(sectors[s]);
	}
}

// A sector's count: a 3D floor's control sector counts in the sectors its
// floors are applied to instead of its own.
int32_t SectorIterateThingCounter(const sector_t *sector, int16_t tid, const Filter &filter)
{
	if (!sector)
		return 0;
	int32_t count = 0;
	bool control = false;
	for (std::size_t i = 0; i < sector->linecount; i++)
	{
		const line_t *line = sector->lines[i];
		if (!line || !IsFofSpecial(line->special))
			continue;
		control = true;
		ForEachTaggedSector(Low16(line->args[0]),
			[&](const sector_t &target) { count += CountTouching(target, tid, filter); });
	}
	return control ? count : CountTouching(*sector, tid, filter);
}

int32_t CountInTaggedSectors(int16_t tag, int16_t tid, const Filter &filter)
{
	int32_t count = 0;
	ForEachTaggedSector(tag, [&](const sector_t &sector) { count += SectorIterateThingCounter(&sector, tid, filter); });
	return count;
}

int32_t CountByTid(int16_t tid, mobjtype_t type)
{
	int32_t count = 0;
	for (mobj_t *mo = P_FindMobjFromTID(tid, nullptr, nullptr); mo; mo = P_FindMobjFromTID(tid, mo, nullptr))
		count += OfType(mo, type) ? 1 : 0;
	return count;
}

int32_t CountInLevel(mobjtype_t type)
{
	int32_t count = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function != P_RemoveThinkerDelayed)
			count += OfType(reinterpret_cast<mobj_t *>(th), type) ? 1 : 0;
	return count;
}

// Enemies and pushables: in a tag's sectors, or with tag 0 the activator's sector.
bool CountWithFilter(vm::Thread *thread, const int32_t *args, const Filter &filter)
{
	const int16_t tag = Low16(args[0]), tid = Low16(args[1]);
	thread->push(tag != 0 ? CountInTaggedSectors(tag, tid, filter)
						  : SectorIterateThingCounter(GameThread(thread).info.sector, tid, filter));
	return false;
}

} // namespace

bool ACS_GetMobjTypeFromString(std::string_view text, int32_t &type)
{
	if (text.starts_with("MT_"))
		text.remove_prefix(3);
	// The definitions' own name index: free slots first, then the built-in names.
	const int32_t found = DEH_FindMobjTypeName(text);
	if (found < 0)
		return false;
	type = found;
	return true;
}

bool CallFunc_ThingCount(vm::Thread *thread, const int32_t *args, uint32_t argc)
{
	mobjtype_t type = 0;
	const std::string name(thread->stringText(args[0]));
	if (!name.empty() && !ACS_GetMobjTypeFromString(name, type))
	{
		CONS_Alert(ALERT_WARNING, "Couldn't find object type \"%s\" for ThingCount.\n", name.c_str());
		thread->push(0);
		return false;
	}
	const int16_t tid = Low16(args[1]);
	const int16_t tag = argc >= 3 ? Low16(args[2]) : 0;
	int32_t count;
	if (tag != 0)
		count = CountInTaggedSectors(tag, tid, [type](const mobj_t *mo) { return OfType(mo, type); });
	else if (tid != 0)
		count = CountByTid(tid, type);
	else
		count = CountInLevel(type);
	thread->push(count);
	return false;
}

bool CallFunc_CountEnemies(vm::Thread *thread, const int32_t *args, uint32_t)
{
	return CountWithFilter(thread, args, EnemyFilter);
}

bool CallFunc_CountPushables(vm::Thread *thread, const int32_t *args, uint32_t)
{
	return CountWithFilter(thread, args, PushableFilter);
}

} // namespace yrvo::acs
