// Named tunes: slots such as "level" or "title" that each hold a song and its
// rank, fades and timing. The tune manager decides at every change and once a
// frame which running tune is heard and drives the music device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct songdef_t;

namespace yrvo::music
{

constexpr uint32_t kNoTic = 0xFFFFFFFF;

struct Tune
{
	std::string song; // the "O_" lump's name without the prefix; empty plays silence
	int32_t priority = 0;
	int32_t fade_in = 0;            // ms, on the first start
	int32_t fade_out = 0;           // ms, before the end tic
	int32_t fade_out_inclusive = 1; // 0: the fade-out follows a delayed end
	int32_t resume_fade_in = 0;     // ms, when heard again; also the level-volume fades
	bool use_level_volume = false;
	bool sync = false; // the position follows real time
	bool loop = true;
	bool keep_open = false; // stays chosen, silent, past its end
	bool resist = false;    // left alone by the "all" operations
	bool resist_once = false;
	bool credit = false;
	bool encore_slow = false;
	bool encore_check_map = false;
	uint32_t seek = 0; // ms
	bool fade_out_armed = false;
	bool needs_seek = false;
	bool started_once = false;
	bool ended = false;
	bool suspended = false;
	float encore_speed = 0.86471f;
	uint32_t start_tic = kNoTic;
	uint32_t end_tic = 0;
	uint32_t paused_tic = 0;
	bool is_paused = false;

	// The tune's present tic: frozen while paused.
	uint32_t now() const;
	bool running() const;
	// The playback speed: below 1 for slowed tunes in encore mode.
	float speed() const;
	// Where its song stands by the tune's clock, in ms: its start position plus the time heard.
	uint32_t song_position() const;
};

// The device calls the manager makes; the sound interface's by default, a
// recorder in tests.
struct MusicDevice
{
	bool (*load)(const char *data, std::size_t length);
	void (*unload)();
	bool (*play)(bool looping);
	bool (*fade_from)(uint8_t target, uint8_t source, uint32_t ms, void (*callback)());
	bool (*fade)(uint8_t target, uint32_t ms, void (*callback)());
	bool (*set_position)(uint32_t ms);
	uint32_t (*length)();
	uint32_t (*loop_point)();
	bool (*set_speed)(float speed);
	void (*set_song_volume)(int volume);
	void (*set_internal_volume)(uint8_t volume);
	void (*pause)();
	void (*resume)();
	uint32_t (*time)(); // real time in tics
};
extern MusicDevice g_music_device;
extern const MusicDevice kSoundInterfaceMusic;

class TuneManager
{
public:
	void tick();
	bool load();
	void seek(Tune &tune);
	bool resync();
	void pause_unpause();
	void adjust_volume();
	const songdef_t *find_musicdef() const;
	const char *current_id() const;

	void insert(const std::string &id, const Tune *copy = nullptr);
	Tune *find(const std::string &id);

	std::unordered_map<std::string, Tune> tunes;
	std::string current_song;
	uint32_t sync_tic = 0;
	uint32_t sync_time = 0;
	bool stopped = false;
	int32_t level_volume = 100;
	int32_t applied_level_volume = 100;
	bool level_volume_fade = false;

private:
	// The candidate of the choice rule, running or not; null without tunes.
	const std::pair<const std::string, Tune> *candidate() const;
	bool streamer_unsafe() const;
	void start(Tune &tune);
	void follow(Tune &tune);
	void apply_level_volume(const Tune &tune);
};

extern TuneManager g_tunes;

} // namespace yrvo::music

// Fills the table with the built-in tunes.
void Music_Init();
// Re-evaluates; once a frame.
void Music_Tick();
void Music_Play(const char *tune);
// The position to start from, applied at the next start or re-evaluation.
void Music_Seek(const char *tune, uint32_t ms);
void Music_Stop(const char *tune);
// Stops every tune but the resisting ones and those exempted once.
void Music_StopAll();
// Ends a tune tics from now.
void Music_DelayEnd(const char *tune, uint32_t tics);
void Music_SetFadeOut(const char *tune, int32_t ms);
void Music_Pause(const char *tune);
void Music_UnPause(const char *tune);
void Music_PauseAll();
void Music_UnPauseAll();
void Music_Suspend(const char *tune);
void Music_UnSuspend(const char *tune);
// Assigns a song to a tune.
void Music_Remap(const char *tune, const char *song);
void Music_Loop(const char *tune, bool loop);
bool Music_CanLoop(const char *tune);
// Keeps a tune out of the next "all" operation.
void Music_BatchExempt(const char *tune);
bool Music_Playing(const char *tune);
bool Music_Paused(const char *tune);
bool Music_Suspended(const char *tune);
// Tics since the tune started, and tics left before its end (0 when past).
uint32_t Music_Elapsed(const char *tune);
uint32_t Music_DurationLeft(const char *tune);
uint32_t Music_TotalDuration(const char *tune);
int32_t Music_FadeOutDuration(const char *tune);
bool Music_CanEnd(const char *tune);
// The song assigned to a tune, "" for none.
const char *Music_Song(const char *tune);
// The position in ms the tune starts from.
uint32_t Music_Position(const char *tune);
// The tune is heard, does not loop, and its song has played to its end.
bool Music_SongEnded(const char *tune);
// The music the debug overlay shows: the tune heard and the device's song.
struct hud_musicstate_t
{
	const char *tune = "";                             // the identifier of the tune heard
	const char *song = "";                             // the song chosen
	bool loaded = false;                               // the device holds a song
	bool loops = false;                                // the tune loops
	const char *format = nullptr;                      // the song's format when the device tells it
	uint32_t position = 0, length = 0, loop_point = 0; // ms
	bool has_musicdef = false;
	int32_t volume = 0, debug_volume = 0; // of the song's music definition
};
// The tune heard and its song, as the debug overlay shows them.
void Music_DebugState(hud_musicstate_t *state);
// The song chosen at the last re-evaluation.
const char *Music_CurrentSong();
// The tune heard; "" when none runs.
const char *Music_CurrentId();
// Forgets the current song, so that the next re-evaluation loads it again.
void Music_Flip();
// What the music asks of the game above it, installed first thing
// (D_InstallHooks in app/).
struct music_hooks_t
{
	uint32_t (*game_tic)(); // the tics run, the tunes' clock
	bool (*game_stopped)(); // the game waits for tics: the song is not put back in step
	// The tunes of the game states, started again after an audio restart.
	bool (*intermission_music_due)(); // the level's end has come and the intermission's tune is next
	void (*intermission_music)();
	void (*level_music)(); // chooses the level's tune
	void (*title_music)();
};
extern music_hooks_t music_hooks;
// The level music's volume in percent, applied at the next tic.
void Music_LevelVolume(int32_t volume);
// Fades the level volume back to 100 at the next tic.
void Music_ResetLevelVolume();
// Registers "tunes" and "musicdef", once a process.
void S_RegisterMusicCommands();

// A new table of the built-in tunes, on the sound interface (tests).
void Music_Reset();
