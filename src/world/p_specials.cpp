// Level specials.
#include "world/p_specials.h"

#include <vector>

#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

fixed16_t gravity = FRACUNIT / 2;

// Stand-in: no ANIMDEFS lump is read yet, so no level flat animates; the real
// one gives each level flat in an animation's range its base texture, its
// place in the run, the run's length and its speed.
void P_SetupLevelFlatAnims() {}

runtriggerlog_t runtriggerlog;

bool P_RunTriggerLinedef(line_t *triggerline, mobj_t *actor, sector_t *caller)
{
	runtriggerlog.calls++;
	runtriggerlog.line = triggerline;
	runtriggerlog.actor = actor;
	runtriggerlog.caller = caller;
	return true;
}

bool P_CanPlayerTrigger(int32_t playernum)
{
	const player_t &player = players[playernum];
	return playeringame[playernum] && !P_MobjWasRemoved(player.mo) && player.mo->health > 0 && !player.spectator;
}

// Stand-in: the real one also asks a sector with MSF_TRIGGERLINE_PLANE that
// the object touch its plane.
sector_t *P_FindPlayerTrigger(player_t *player, line_t *line)
{
	if (udmf || !player->mo)
		return nullptr;
	for (msecnode_t *node = player->mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		sector_t *sector = node->m_sector;
		if (sector->triggertag && sector->triggerer != TO_MOBJ && Tag_Find(&line->taglist, sector->triggertag))
			return sector;
	}
	return nullptr;
}

// Stand-in: the real friction thinker gives the objects on the affectee's floor
// its grip; friction does not act on objects yet.
void T_Friction(friction_t *) {}
// Stand-in: the real pusher thinker blows or drags the objects in the
// affectee; pushers do not act on objects yet.
void T_Pusher(pusher_t *) {}

namespace
{
std::vector<linedefexecute_record_t> executeRecords;
}

// Stand-in: line specials do not run yet; the real one runs every linedef
// executor tagged tag with the actor and the calling sector. This one records the call.
void P_LinedefExecute(int16_t tag, mobj_t *actor, sector_t *caller)
{
	executeRecords.push_back({tag, actor, caller});
}

const linedefexecute_record_t *P_LinedefExecuteRecords(std::size_t *count)
{
	*count = executeRecords.size();
	return executeRecords.data();
}

void P_ClearLinedefExecuteRecords()
{
	executeRecords.clear();
}
