/*
 * Keeps the sound test's selection, play order and playback in the global soundtest. The sequence
 * is a linked list threaded through the music definitions themselves, so
 * S_PopulateSoundTestSequence has to build it before stepping can find a song.
 * S_UpdateSoundTestDef moves the selection along that list or along a shuffle history laid over
 * it, and replays if the test is running. S_SoundTestPlay starts the same song on two tunes and
 * suspends one. S_TickSoundTest watches the one heard and, at its end, either steps on or stops.
 */
#include "menus/s_soundtest.h"

#include <algorithm>
#include <limits>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "math/m_random.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

soundtestdata_t soundtest;

namespace
{

// Songs longer than this play once, however short their loop.
constexpr uint32_t kLongestExtendedMs = 179999;
constexpr uint32_t kShortestPlayMs = 4000;
// The last track of a definition fades out over this before the next song.
constexpr int32_t kLastTrackFadeMs = 5000;

const char *SelectedSong()
{
	return soundtest.current ? soundtest.current->name[soundtest.currenttrack] : "";
}

bool SelectedOneShot()
{
	return soundtest.current && soundtest.current->oneshot[soundtest.currenttrack];
}

// ------------------------------------------------------------------ the sequence

constexpr uint16_t kNoMap = 32760;
// Values of seq_altref, which otherwise holds the index into musname. Encore songs count on from
// 3, so encoremusname[1] is stored as 4.
constexpr uint8_t kAssociatedMusic = 255, kEncoreMusic = 3;
// Being non-zero, it makes DrawShuffled skip the definition for the whole pass, even if it is
// unlocked meanwhile; being larger than any drawn number, it cannot serve as a starting point for
// a draw.
constexpr uint64_t kLockedThisPass = std::numeric_limits<uint64_t>::max();

bool InSequence(const songdef_t *def)
{
	// Membership is a matching id, so a rebuild takes a new id instead of clearing the old marks.
	// Id 0 means nothing was built and matches nothing.
	return def && soundtest.sequence_id && def->seq_id == soundtest.sequence_id;
}

// Appends the definitions a map's music names, in the order its header lists
// them, to the sequence being built.
class SequenceBuilder
{
public:
	SequenceBuilder() : tail_(&soundtest.sequence) {}

	void map(int32_t map)
	{
		const mapheader_t *header = mapheaderinfo[map];
		if (!header)
			return;
		// The first mention of a definition wins in song(), so music listed both as a main and as
		// an encore song keeps the main entry's altref, and with it that entry's lock.
		song(header->positionmusic, map, 0);
		for (uint8_t i = 0; i < std::min<uint8_t>(header->musname_size, MAXMUSNAMES); i++)
			song(header->musname[i], map, i);
		for (uint8_t i = 0; i < std::min<uint8_t>(header->associatedmus_size, MAXMUSNAMES); i++)
			song(header->associatedmus[i], map, kAssociatedMusic);
		for (uint8_t i = 0; i < std::min<uint8_t>(header->encoremusname_size, MAXMUSNAMES); i++)
			song(header->encoremusname[i], map, static_cast<uint8_t>(kEncoreMusic + i));
	}

	// The important definitions no map named go in front, each before the
	// last; the rest of the definitions follow the maps', in load order.
	void finish()
	{
		for (songdef_t *def = musicdefstart; def; def = def->next)
			if (def->important && !InSequence(def))
			{
				Mark(def, kNoMap, 0);
				def->seq_next = soundtest.sequence;
				// In an empty list tail_ still points at the head. It must move behind the first
				// definition put in front, or the rest would be inserted before the important
				// ones.
				if (tail_ == &soundtest.sequence)
					tail_ = &def->seq_next;
				soundtest.sequence = def;
			}
		for (songdef_t *def = musicdefstart; def; def = def->next)
		{
			// Cleared ahead of the membership check, so that definitions already in the sequence
			// lose their old shuffle links too.
			def->shuffle_key = 0;
			def->shuffle_next = nullptr;
			if (InSequence(def))
				continue;
			Mark(def, kNoMap, 0);
			// tail_ stays where it is, so each definition lands before the one inserted
			// previously: walking X, Y, Z here leaves Z, Y, X.
			def->seq_next = *tail_;
			*tail_ = def;
		}
	}

private:
	static void Mark(songdef_t *def, uint16_t map, uint8_t altref)
	{
		def->seq_id = soundtest.sequence_id;
		def->seq_map = map;
		def->seq_altref = altref;
	}

	void song(const char *name, int32_t map, uint8_t altref)
	{
		int track = 0;
		songdef_t *def = S_FindMusicDef(name, &track);
		// A definition several maps share, or one named by several of its tracks, appears once and
		// belongs to the map that named it first.
		if (!def || InSequence(def))
			return;
		Mark(def, static_cast<uint16_t>(map), altref);
		def->seq_next = nullptr;
		*tail_ = def;
		tail_ = &def->seq_next;
	}

	// The link the next definition is written to: the list head while the list is empty, then the
	// last definition's seq_next. Appending thus needs no special case for the first one.
	songdef_t **tail_;
};

bool Tutorial(const mapheader_t *header)
{
	return header->typeoflevel & TOL_TUTORIAL;
}

// ------------------------------------------------------------------ locking

// Whether the map's alternate-music unlockable for the entry is one the game
// data still holds locked.
bool AltMusicLocked(const mapheader_t *header, int32_t entry)
{
	const uint16_t lock = header->musiclockcache[entry];
	// A number of MAXUNLOCKABLES or more means the entry has no lock. Without game data an entry
	// that has one counts as locked.
	return lock < MAXUNLOCKABLES && !(gamedata && gamedata->unlocked[lock]);
}

bool AltrefLocked(const mapheader_t *header, uint8_t altref)
{
	if (altref == kAssociatedMusic)
		return !(header->records.mapvisited & MV_BEATEN);
	if (altref == 1 || altref == 2)
		return AltMusicLocked(header, altref - 1);
	// Encore song 3 needs only the encore secret; 4 and 5 also need entries 0 and 1, the same
	// locks as alternates 1 and 2. The test for more than 3 keeps the index from going negative.
	if (altref >= kEncoreMusic && altref <= kEncoreMusic + 2)
		return !M_SecretUnlocked(SECRET_ENCORE, true) || (altref > kEncoreMusic && AltMusicLocked(header, altref - 4));
	return false;
}

// ------------------------------------------------------------------ stepping

songdef_t *SequenceBack(const songdef_t *selection)
{
	// The links run forward only, so the walk remembers the last unlocked definition it passed. At
	// the first one this gives null; without a selection it gives the last of the list.
	songdef_t *found = nullptr;
	for (songdef_t *def = soundtest.sequence; def && def != selection; def = def->seq_next)
		if (!S_SoundTestDefLocked(def))
			found = def;
	return found;
}

songdef_t *FirstUnlocked(songdef_t *def)
{
	while (def && S_SoundTestDefLocked(def))
		def = def->seq_next;
	return def;
}

songdef_t *SequenceForward(const songdef_t *selection, bool wraparound)
{
	// A selection that is missing or not part of this sequence starts from the head.
	songdef_t *found = FirstUnlocked(InSequence(selection) ? selection->seq_next : soundtest.sequence);
	if (!found && wraparound)
		found = FirstUnlocked(soundtest.sequence);
	return found;
}

songdef_t *ShuffleBack(const songdef_t *selection)
{
	songdef_t *found = nullptr;
	for (songdef_t *def = soundtest.shuffle_first; def && def != selection; def = def->shuffle_next)
		if (!S_SoundTestDefLocked(def))
			found = def;
	return found;
}

// A new shuffle pass: every unlocked definition may be drawn once.
void StartShufflePass()
{
	// Expects shuffle_left to be 0, as the loop counts up from it. The old history goes, and the
	// current selection may be drawn again.
	soundtest.shuffle_first = nullptr;
	for (songdef_t *def = soundtest.sequence; def; def = def->seq_next)
	{
		const bool locked = S_SoundTestDefLocked(def);
		def->shuffle_key = locked ? kLockedThisPass : 0;
		def->shuffle_next = nullptr;
		if (!locked)
			soundtest.shuffle_left++;
	}
}

// Draws an undrawn unlocked definition at random and adds it to the history
// after the selection.
songdef_t *DrawShuffled(songdef_t *selection)
{
	const auto k = static_cast<uint64_t>(M_RandomKey(
		static_cast<int32_t>(std::min<uint64_t>(soundtest.shuffle_left, std::numeric_limits<int32_t>::max()))));
	// The key of the last draw is one more than the number of undrawn definitions before it, so
	// the count can resume there instead of at the head. With key 3 and k 4, two lie before the
	// selection and n = 4 - 3 + 1 = 2 more are skipped after it, the same pick as skipping four
	// from the head.
	const bool fromSelection = selection && selection->shuffle_key && selection->shuffle_key <= k;
	uint64_t n = fromSelection ? k - selection->shuffle_key + 1 : k;
	songdef_t *def = fromSelection ? selection : soundtest.sequence;
	for (; def; def = def->seq_next)
	{
		if (def->shuffle_key || S_SoundTestDefLocked(def))
			continue;
		if (!n)
			break;
		n--;
	}
	// Fewer definitions were available than the pass had counted. Zeroing the count makes the next
	// forward step in shuffle mode begin a new pass.
	if (!def)
	{
		soundtest.shuffle_left = 0;
		return nullptr;
	}
	// Stored plus one, so that a draw of 0 still marks the definition as drawn.
	def->shuffle_key = k + 1;
	if (soundtest.shuffle_left)
		soundtest.shuffle_left--;
	if (selection && selection->shuffle_key)
		selection->shuffle_next = def;
	else
		soundtest.shuffle_first = def;
	return def;
}

songdef_t *ShuffleForward(songdef_t *selection)
{
	// While the pass has draws left, going forward after steps back follows the recorded order
	// before drawing anything new.
	if (selection && selection->shuffle_next)
		return selection->shuffle_next;
	if (!selection && soundtest.shuffle_first)
		return soundtest.shuffle_first;
	if (!soundtest.shuffle_left)
		return nullptr;
	return DrawShuffled(selection);
}

songdef_t *StepDefinition(bool reverse, bool wraparound)
{
	songdef_t *selection = soundtest.current;
	if (reverse)
	{
		if (soundtest.shuffle && selection)
			return ShuffleBack(selection);
		// Stepping back with no selection has no history to follow, so it leaves shuffle mode and
		// takes the end of the sequence.
		soundtest.shuffle = 0;
		soundtest.shuffle_left = 0;
		return SequenceBack(selection);
	}
	if (soundtest.shuffle && !soundtest.shuffle_left)
		StartShufflePass();
	return soundtest.shuffle ? ShuffleForward(selection) : SequenceForward(selection, wraparound);
}

// Steps within the selected definition's tracks; false at its first (back)
// or last (forward) track.
bool StepTrack(bool reverse)
{
	if (reverse && soundtest.currenttrack > 0)
	{
		soundtest.currenttrack--;
		return true;
	}
	if (!reverse && soundtest.currenttrack + 1 < soundtest.current->numtracks)
	{
		soundtest.currenttrack++;
		return true;
	}
	return false;
}

} // namespace

void S_PopulateSoundTestSequence()
{
	// The id wraps from 255 to 1, as 0 is kept for a sequence never built.
	soundtest.sequence_id = soundtest.sequence_id == 255 ? 1 : static_cast<uint8_t>(soundtest.sequence_id + 1);
	soundtest.sequence = nullptr;
	soundtest.shuffle_left = 0;
	soundtest.shuffle_first = nullptr;
	SequenceBuilder builder;
	const int32_t maps = std::min(nummapheaders, MAXMAPS);
	// Tutorial maps outside the cups come first, then the cups' levels in cup order, then the
	// remaining maps without a cup. This order also decides which map owns a shared song.
	for (int32_t map = 0; map < maps; map++)
		if (mapheaderinfo[map] && !mapheaderinfo[map]->cup && Tutorial(mapheaderinfo[map]))
			builder.map(map);
	for (const cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		for (const uint16_t map : cup->cachedlevels)
			if (map < maps && mapheaderinfo[map] && mapheaderinfo[map]->cup == cup)
				builder.map(map);
	for (int32_t map = 0; map < maps; map++)
		if (mapheaderinfo[map] && !mapheaderinfo[map]->cup && !Tutorial(mapheaderinfo[map]))
			builder.map(map);
	builder.finish();
}

bool S_SoundTestDefLocked(const songdef_t *def)
{
	if (!def || def->seq_map >= nummapheaders || !mapheaderinfo[def->seq_map])
		return false;
	const mapheader_t *header = mapheaderinfo[def->seq_map];
	if (!(header->menuflags & LF2_NOVISITNEEDED) && !(header->records.mapvisited & MV_VISITED))
		return true;
	// M_MapLocked is asked with the header index plus one, so index 0 is asked about as map 1.
	return AltrefLocked(header, def->seq_altref) || M_MapLocked(static_cast<uint16_t>(def->seq_map + 1));
}

void S_UpdateSoundTestDef(bool reverse, bool dotracks, bool wraparound)
{
	if (!(dotracks && soundtest.current && StepTrack(reverse)))
	{
		songdef_t *selection = StepDefinition(reverse, wraparound);
		soundtest.current = selection;
		// Going back through tracks enters the previous definition at its last one, index 2 of
		// three; other steps start at track 0.
		soundtest.currenttrack = selection && reverse && dotracks
			? static_cast<int8_t>(std::max<int>(selection->numtracks - 1, 0))
			: 0;
		if (!selection)
			CV_SetValue(&cv_soundtest, 0);
	}
	if (soundtest.test_playing)
		S_SoundTestPlay();
}

uint32_t S_SoundTestPlayTics(uint32_t length_ms, uint32_t loop_ms, bool oneshot)
{
	uint64_t ms = length_ms;
	// The loop point must lie before the end, or the loop length would not be positive and adding
	// it could go on forever. A song of 3000 ms looping from 1000 gains 2000 once, giving 5000 ms
	// or 175 tics.
	if (!oneshot && length_ms <= kLongestExtendedMs && loop_ms < length_ms)
	{
		const uint32_t loop = length_ms - loop_ms;
		do
			ms += loop;
		while (ms < kShortestPlayMs);
	}
	// The product is taken in 64 bits, since 35 times a length above about 122 million ms no
	// longer fits in 32.
	return static_cast<uint32_t>(ms * 35 / 1000);
}

const char *S_SoundTestTune(uint8_t which)
{
	return which == soundtest.fade_tune ? "stereo" : "stereo_fade";
}

bool S_SoundTestCanSequenceFade()
{
	return soundtest.current && !SelectedOneShot();
}

bool S_SoundTestPlaying()
{
	return soundtest.test_playing != 0;
}

void S_SoundTestStop()
{
	// Returning early leaves the automatic sequence and shuffle switches alone while nothing
	// plays; a real stop turns both off but keeps the selection.
	if (!soundtest.test_playing)
		return;
	soundtest.fade_tune = 0;
	soundtest.test_playing = 0;
	soundtest.autosequence = 0;
	soundtest.shuffle = 0;
	soundtest.shuffle_left = 0;
	Music_Stop("stereo");
	Music_Stop("stereo_fade");
}

void S_SoundTestPlay()
{
	if (!soundtest.current)
	{
		S_SoundTestStop();
		return;
	}
	soundtest.test_playing = 1;
	const bool oneshot = SelectedOneShot();
	// The fading tune is heard only in the automatic sequence and only for a looping track.
	soundtest.fade_tune = soundtest.autosequence && !oneshot ? 1 : 0;
	for (const char *tune : {"stereo", "stereo_fade"})
	{
		Music_Remap(tune, SelectedSong());
		Music_Play(tune);
	}
	const uint32_t length = yrvo::music::g_music_device.length();
	if (!length)
	{
		S_SoundTestStop();
		return;
	}
	// Between tracks of one definition the fade is 0.
	const bool last = soundtest.currenttrack + 1 >= soundtest.current->numtracks;
	Music_SetFadeOut("stereo_fade", last ? kLastTrackFadeMs : 0);
	// A looping track outside the automatic sequence is heard through "stereo" while the end is
	// set on "stereo_fade", so it plays on until stopped.
	Music_DelayEnd(oneshot ? "stereo" : "stereo_fade",
		S_SoundTestPlayTics(length, yrvo::music::g_music_device.loop_point(), oneshot));
	Music_Suspend(soundtest.fade_tune ? "stereo" : "stereo_fade");
}

void S_SoundTestTogglePause()
{
	if (!soundtest.test_playing)
		return;
	const char *heard = S_SoundTestTune(0);
	if (Music_Paused(heard))
		Music_UnPause(heard);
	else
		Music_Pause(heard);
}

void S_TickSoundTest()
{
	if (!soundtest.test_playing || !soundtest.current)
		return;
	// A tune without an end has every tic left.
	const char *heard = S_SoundTestTune(0);
	if (Music_Playing(heard) && Music_DurationLeft(heard) > 0)
		return;
	// test_playing is still set here, so the step itself starts the next song.
	if (soundtest.autosequence)
		S_UpdateSoundTestDef(false, true, true);
	else
		S_SoundTestStop();
}

void S_ResetSoundTest()
{
	soundtest = {};
}
