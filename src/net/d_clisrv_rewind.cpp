// Rewind points: whole network saves kept while a replay plays, so that a
// rewind restores the nearest earlier point and plays on from there.
#include <new>

#include "core/savebuffer.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/p_saveg.h"
#include "playsim/p_tick.h"

static_assert(sizeof(rewindpoint_t::savebuffer) == NETSAVEGAMESIZE);

namespace
{
rewindpoint_t *rewindhead = nullptr;
std::size_t rewindcount = 0;

// Past the cap every second point of the older half goes, so long replays keep points all along.
void ThinOlderHalf()
{
	if (rewindcount <= MAXREWINDPOINTS)
		return;
	rewindpoint_t *point = rewindhead;
	for (std::size_t i = 1; i < rewindcount / 2 && point; i++)
		point = point->next;
	while (point && point->next)
	{
		rewindpoint_t *gone = point->next;
		point->next = gone->next;
		delete gone;
		rewindcount--;
		point = point->next;
	}
}
} // namespace

rewindpoint_t *CL_SaveRewindPoint(std::size_t demopos)
{
	if (rewindhead && leveltime < rewindhead->leveltime + REWIND_SPACING)
		return nullptr;
	auto *point = new (std::nothrow) rewindpoint_t;
	if (!point)
		return nullptr;
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, point->savebuffer, sizeof point->savebuffer);
	if (!P_SaveNetGame(&save, false))
	{
		delete point;
		return nullptr;
	}
	point->leveltime = leveltime;
	point->demopos = demopos;
	point->next = rewindhead;
	rewindhead = point;
	rewindcount++;
	ThinOlderHalf();
	return point;
}

rewindpoint_t *CL_RewindToTime(uint32_t time)
{
	while (rewindhead && rewindhead->leveltime > time)
	{
		rewindpoint_t *gone = rewindhead;
		rewindhead = gone->next;
		delete gone;
		rewindcount--;
	}
	if (!rewindhead)
		return nullptr;
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, rewindhead->savebuffer, sizeof rewindhead->savebuffer);
	if (!P_LoadNetGame(&save, false))
		return nullptr;
	wipegamestate = gamestate;
	timeinmap = leveltime;
	return rewindhead;
}

void CL_ClearRewinds()
{
	while (rewindhead)
	{
		rewindpoint_t *gone = rewindhead;
		rewindhead = gone->next;
		delete gone;
	}
	rewindcount = 0;
}

std::size_t CL_RewindPointCount()
{
	return rewindcount;
}
