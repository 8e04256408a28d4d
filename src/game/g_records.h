// Map records of time-attack runs and the time conversions every clock shows.
#pragma once

#include <cstdint>
#include <string>

// Stores the console player's attack-run time and best lap as the map's
// records when better, and awards the time medals they earn.
void G_UpdateRecords();

struct emblemdef_t;
// The target the race timer shows during a time-attack run: the time of the next medal to win.
struct stickermedalinfo_t
{
	uint8_t shown;            // medals in the list (0..4)
	uint8_t uncollectedstaff; // uncollected platinum medals met while building the list
	uint8_t shake;            // tics left of the timer's shake
	bool overtarget;          // the running time has passed the target
	uint32_t target;          // tics; 0xFFFFFFFF for none
	emblemdef_t *medals[4];   // most recently added first
	emblemdef_t *watch;       // collecting it rebuilds the list
	char text[9];             // the target as minutes'seconds"centiseconds
};
extern stickermedalinfo_t stickermedalinfo;
// Rebuilds the target for map (0-based); showownrecord falls back to the map's best time.
void G_UpdateTimeStickerMedals(uint16_t map, bool showownrecord);
// The target's shake and the passing of it, once per level tic.
void G_TickTimeStickerMedals();
// No target, as at start-up.
void G_ResetTimeSticker();

// Parts of a tic count at 35 tics per second.
uint32_t G_TicsToHours(uint32_t tics);
uint32_t G_TicsToMinutes(uint32_t tics, bool full);
uint32_t G_TicsToSeconds(uint32_t tics);
uint32_t G_TicsToCentiseconds(uint32_t tics);
uint32_t G_TicsToMilliseconds(uint32_t tics);

// The record-replay path of the current map and the first player's character,
// e.g. "<home>/media/replay/quelvarine/MAP01-bolzan-time-best.lmp"; empty (and
// an error printed) when a name may not be part of a path.
std::string G_RecordReplayPath(const char *kind);
// The same for a map (number from 1), a character (null: the guest replay all
// characters share) and the SPB-attack names.
std::string G_AttackReplayPath(int16_t map, const char *character, bool spb, const char *kind);
