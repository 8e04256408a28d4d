// Map records of time-attack runs, the record replays and the clock's time parts.
#include "game/g_records.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "audio/s_sound.h"
#include "console/cvar_table.h"
#include "core/m_misc.h"
#include "core/m_savefile.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "game/m_cond.h"
#include "info/info_maincfg.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "state/d_netstate.h"
#include "resources/p_mapheader.h"

namespace
{

// A time that doesn't exist. As the largest uint32_t it can't be lower than a real time.
constexpr uint32_t NOTIME = 0xFFFFFFFF;

maprecord_t *CurrentRecord()
{
	// gamemap counts from 1 and mapheaderinfo from 0. A map without a header has no record, so
	// callers must handle null.
	if (gamemap < 1 || gamemap > nummapheaders || !mapheaderinfo[gamemap - 1])
		return nullptr;
	return &mapheaderinfo[gamemap - 1]->records;
}

void KeepBetter(uint32_t &record, uint32_t value)
{
	// A stored 0 means no record yet, so the first time is taken whatever it is. With record 3000,
	// a value of 2900 replaces it, while NOTIME leaves it alone.
	if (value != NOTIME && (record == 0 || value < record))
		record = value;
}

// Replaces the record file by the last run when comparison gives bit.
void KeepRecordReplay(const std::string &last, const uint8_t *data, std::size_t size, const char *kind, uint8_t bit,
	const char *message)
{
	const std::string best = G_RecordReplayPath(kind);
	if (best.empty())
		return;
	// An existing best replay stays unless the comparison sets the wanted bit: SaveRecordReplays
	// passes 1 for the time and 2 for the lap. Without a best file there is nothing to beat.
	if (FIL_FileExists(best.c_str()) && !(G_CmpDemoTime(best.c_str(), last.c_str()) & bit))
		return;
	const savefile_result_t saved = FIL_SaveReplacing(best, data, size, 0644);
	if (saved.status != savefile_status_t::ok)
	{
		CONS_Alert(ALERT_ERROR, "Could not save replay '%s': %s\n", best.c_str(), saved.error.c_str());
		return;
	}
	CONS_Printf("\x83%s\x80 %s '%s'\n", message, "Saved replay as", best.c_str());
}

void SaveRecordReplays()
{
	player_t &player = players[consoleplayer];
	if (player.pflags & PF_NOCONTEST)
		player.realtime = NOTIME;
	// The times are handed over before G_CheckDemoStatus, and the last replay is looked up only
	// after it. One run can beat both time and lap, so its bytes may go to two files.
	G_SetDemoTime(player.realtime, static_cast<uint32_t>(player.bestlap));
	G_CheckDemoStatus();
	const std::string last = G_RecordReplayPath("last");
	if (last.empty())
		return;
	uint8_t *data = nullptr;
	const std::size_t size = FIL_FileExists(last.c_str()) ? FIL_ReadFile(last.c_str(), &data) : 0;
	if (!data)
		return;
	if (modeattacking & DF_TIMEATTACK)
		KeepRecordReplay(last, data, size, "time-best", 1, "NEW RECORD TIME!");
	if (modeattacking & DF_BESTLAP)
		KeepRecordReplay(last, data, size, "lap-best", 2, "NEW RECORD LAP!");
	Z_Free(data);
}

} // namespace

std::string G_AttackReplayPath(int16_t map, const char *character, bool spb, const char *kind)
{
	const char *mapname = G_BuildMapName(map);
	// The guest replay names no character.
	const char *const parts[] = {mapname, timeattackfolder, character ? character : timeattackfolder};
	// A null or refused part gives an empty path, on which KeepRecordReplay and SaveRecordReplays
	// write nothing.
	for (const char *part : parts)
		if (!part || !M_IsPlainFileName(part))
		{
			CONS_Alert(ALERT_ERROR, "\"%s\" can't be part of a replay path; the record replay is not saved.\n",
				part ? part : "");
			return {};
		}
	const std::string folder = std::string(yrvohome) + "/media/replay/" + timeattackfolder;
	M_MkdirEach(folder.c_str(), M_PathParts(yrvohome) - 1, 0755);
	const std::string who = character ? std::string(character) + "-" : std::string();
	// Map 1, character bolzan, spb set and kind time-best give MAP01-bolzan-spb-time-best.lmp.
	// Without a character, that name and its dash drop out.
	return folder + "/" + mapname + "-" + who + (spb ? "spb-" : "") + kind + ".lmp";
}

std::string G_RecordReplayPath(const char *kind)
{
	// A null skin string must not be passed on as null, which would select the guest path.
	return G_AttackReplayPath(gamemap, cv_skin[0].string ? cv_skin[0].string : "", encoremode, kind);
}

void G_UpdateRecords()
{
	maprecord_t *record = CurrentRecord();
	if (!record)
		return;
	const player_t &player = players[consoleplayer];
	// References, so that KeepBetter writes straight into the map header's record; encoremode
	// selects the SPB pair.
	uint32_t &besttime = encoremode ? record->spbattack_besttime : record->timeattack_besttime;
	uint32_t &bestlap = encoremode ? record->spbattack_bestlap : record->timeattack_bestlap;
	if (modeattacking & DF_TIMEATTACK)
		KeepBetter(besttime, (player.pflags & PF_NOCONTEST) ? NOTIME : player.realtime);
	if (modeattacking & DF_BESTLAP)
		KeepBetter(bestlap, static_cast<uint32_t>(player.bestlap));
	// Checked only now that the record holds this run's times.
	if (const int32_t awarded = M_CheckLevelEmblems())
	{
		// The distance from emblemlocations is the medal's index in collected.
		const emblemdef_t *watch = stickermedalinfo.watch;
		if (watch && gamedata && gamedata->collected[watch - emblemlocations])
			G_UpdateTimeStickerMedals(static_cast<uint16_t>(gamemap - 1), false);
		// Set after the rebuild, which resets shake to 0. Three medals give 12 tics; from 64
		// medals on the clamp holds 255, where 256 would wrap to 0.
		stickermedalinfo.shake = static_cast<uint8_t>(std::min(4 * awarded, 255));
		S_StartSound(nullptr, sfx_ncitem);
	}
	M_UpdateUnlockablesAndExtraEmblems(true, true);
	if (gamedata)
		gamedata->savesoon = 1;
}

void G_UpdateVisited()
{
	if (demo.playback || tutorialchallenge)
		return;
	// Stops at the first local party player who is neither a spectator nor marked PF_NOCONTEST. If
	// there is none, slot ends at MAXPLAYERS and the map doesn't count as beaten.
	int32_t slot = 0;
	while (slot < MAXPLAYERS &&
		!(playeringame[slot] && G_IsPartyLocal(slot) && !players[slot].spectator &&
			!(players[slot].pflags & PF_NOCONTEST)))
		slot++;
	maprecord_t *record = CurrentRecord();
	if (slot == MAXPLAYERS || !record)
		return;
	record->mapvisited |= MV_BEATEN;
	if (encoremode)
		record->mapvisited |= MV_ENCORE;
	if (modeattacking & DF_SPBATTACK)
		record->mapvisited |= MV_SPBATTACK;
	if (modeattacking)
		SaveRecordReplays();
	if (const int32_t awarded = M_CompletionEmblems())
		CONS_Printf("\x82"
					"Earned %hu emblem%s for level completion.\n",
			static_cast<unsigned short>(awarded), awarded >= 2 ? "s" : "");
	M_UpdateUnlockablesAndExtraEmblems(true, true);
	if (gamedata)
		gamedata->savesoon = 1;
}

stickermedalinfo_t stickermedalinfo{0, 0, 0, false, NOTIME, {}, nullptr, {}};

void G_ResetTimeSticker()
{
	// The target must be NOTIME, not 0: the tick would take 0 for a target passed as soon as the
	// clock runs.
	stickermedalinfo = {0, 0, 0, false, NOTIME, {}, nullptr, {}};
}

namespace
{
bool Collected(const emblemdef_t *medal)
{
	return gamedata && gamedata->collected[medal - emblemlocations];
}

// Whether the medal takes part in the list; sets *abandon when the whole update gives up.
bool TakesPart(const emblemdef_t &medal, bool spbattack, bool *abandon)
{
	const bool spbflags = medal.flags & (ME_ENCORE | ME_SPBATTACK);
	if (medal.type == ET_TIME)
	{
		*abandon = spbattack && !spbflags;
		return !*abandon;
	}
	return spbattack && medal.type == ET_MAP && spbflags;
}

// The time of the medal at the front of the list; NOTIME with text for a missing or unfinished ghost.
uint32_t StickerTarget(const emblemdef_t &medal, const mapheader_t &header)
{
	// 64 bits keep a negative answer apart from 0xFFFFFFFF.
	const int64_t time = M_TimeMedalTarget(medal, header);
	if (time < 0 || (medal.tag > 0 && time == NOTIME))
	{
		std::snprintf(stickermedalinfo.text, sizeof stickermedalinfo.text, "%s", time < 0 ? "Invalid" : "DNF");
		return NOTIME;
	}
	return static_cast<uint32_t>(time);
}
} // namespace

void G_UpdateTimeStickerMedals(uint16_t map, bool showownrecord)
{
	// Done before the loop, so that giving up midway leaves no target from an earlier map.
	G_ResetTimeSticker();
	stickermedalinfo_t &info = stickermedalinfo;
	const bool spbattack = cv_dummyspbattack.value != 0;
	bool found = false;
	emblemdef_t *stoppedat = nullptr;
	// The first call names the map and -1 asks for the next medal. Outside play, with A collected
	// and B and C not, the list becomes B, A; C ends the loop and becomes watch, and B supplies
	// the target.
	for (emblemdef_t *medal = M_GetLevelEmblems(map + 1); medal; medal = M_GetLevelEmblems(-1))
	{
		bool abandon = false;
		if (!TakesPart(*medal, spbattack, &abandon))
		{
			if (abandon)
				return;
			continue;
		}
		if (!Collected(medal))
		{
			if (found)
			{
				stoppedat = medal;
				break;
			}
			if (medal->type == ET_TIME && medal->tag == AUTOMEDAL_PLATINUM)
				info.uncollectedstaff++;
		}
		// Moves the list back one place, dropping the fourth medal. The ranges overlap, so the
		// copy has to run from the end.
		std::copy_backward(info.medals, info.medals + 3, info.medals + 4);
		info.medals[0] = medal;
		info.shown = static_cast<uint8_t>(std::min(info.shown + 1, 4));
		found = found || !Collected(medal) || Playing();
	}
	const mapheader_t *header = map < nummapheaders ? mapheaderinfo[map] : nullptr;
	if (info.shown > 0 && stoppedat && stoppedat != info.medals[0])
		info.watch = stoppedat;
	if (info.shown > 0 && found && header)
		info.target = StickerTarget(*info.medals[0], *header);
	else if (showownrecord && !found && header && header->records.timeattack_besttime)
		info.target = header->records.timeattack_besttime;
	// Minutes wrap at 60, so the longest text is 8 characters and fits with its terminator. 2309
	// tics show as 1'05"97.
	if (info.target != NOTIME)
		std::snprintf(info.text, sizeof info.text, "%i'%02i\"%02i", G_TicsToMinutes(info.target, false),
			G_TicsToSeconds(info.target), G_TicsToCentiseconds(info.target));
}

void G_TickTimeStickerMedals()
{
	stickermedalinfo_t &info = stickermedalinfo;
	if (info.shake > 0)
		info.shake--;
	if (info.target != NOTIME && players[consoleplayer].realtime > info.target)
	{
		// overtarget keeps the sound to one per passing; it clears when the clock is no longer
		// beyond the target.
		if (!info.overtarget)
		{
			S_StartSound(nullptr, sfx_v3u72);
			info.overtarget = true;
			info.shake = 4;
		}
	}
	else
		info.overtarget = false;
}

uint32_t G_TicsToHours(uint32_t tics)
{
	return tics / 126000;
}

uint32_t G_TicsToMinutes(uint32_t tics, bool full)
{
	// 130200 tics are 62 minutes in full, or 2 beside an hours figure.
	return full ? tics / 2100 : (tics / 2100) % 60;
}

uint32_t G_TicsToSeconds(uint32_t tics)
{
	return (tics / 35) % 60;
}

uint32_t G_TicsToCentiseconds(uint32_t tics)
{
	// The fraction is cut, not rounded: 34 tics give 97.
	return static_cast<uint32_t>(static_cast<float>(tics % 35) * (100.0f / 35.0f));
}

uint32_t G_TicsToMilliseconds(uint32_t tics)
{
	return static_cast<uint32_t>(static_cast<float>(tics % 35) * (1000.0f / 35.0f));
}
