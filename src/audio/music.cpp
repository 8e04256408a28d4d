/*
 * Decides which of a set of named tunes is heard and drives the music device to match. The Music_
 * functions look a tune up by id in g_tunes and change its times and flags; many then run
 * TuneManager::tick, which picks the winning tune, loads its song when the name differs from the
 * current one, and otherwise keeps it in step and fades it out near its end. Stopped tunes stay in
 * the table and merely no longer count as running. Tune times are game tics, while device
 * positions and fades are milliseconds. Music_Init has to fill the table before ids can be found.
 */
#include "audio/music.h"

#include <cstdlib>
#include <cstring>

#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "resources/w_wad.h"
#include "audio/i_sound.h"
#include "state/g_state.h"

namespace
{

// Tics in a span of milliseconds, in single precision and truncated.
uint32_t MsToTics(int32_t ms)
{
	// 35 tics a second: 1500 ms is 52.5 and gives 52, 750 ms gives 26. The span must not be
	// negative, as the result is unsigned.
	return static_cast<uint32_t>(static_cast<float>(ms) * 0.035f);
}

// a - b, 0 when b is later.
uint32_t Since(uint32_t a, uint32_t b)
{
	// A plain unsigned subtraction would wrap to a huge span when b is later.
	return a >= b ? a - b : 0;
}

// The tunes' clock.
uint32_t GameTic()
{
	return music_hooks.game_tic();
}

} // namespace

music_hooks_t music_hooks;

namespace yrvo::music
{

// Filled by position, so the order must follow the fields of MusicDevice. Several entries share a
// signature, such as the length and the loop point, and swapping those would still compile.
const MusicDevice kSoundInterfaceMusic = {I_LoadSong, I_UnloadSong, I_PlaySong, I_FadeSongFromVolume, I_FadeSong,
	I_SetSongPosition, I_GetSongLength, I_GetSongLoopPoint, I_SetSongSpeed, I_SetCurrentSongVolume,
	I_SetInternalMusicVolume, I_PauseSong, I_ResumeSong, I_GetTime};
// A changeable copy through which the manager reaches the device; Music_Reset puts the default
// back.
MusicDevice g_music_device = kSoundInterfaceMusic;
TuneManager g_tunes;

uint32_t Tune::now() const
{
	// A paused tune's clock stands still at the tic of the pause.
	return is_paused ? paused_tic : GameTic();
}

bool Tune::running() const
{
	// Passing end_tic is not enough to end a tune: ended must be set as well, which follow() does
	// when the fade-out span is reached. A keep_open tune therefore runs on past its end.
	return start_tic <= GameTic() && !(ended && end_tic <= now()) && !suspended;
}

uint32_t Tune::song_position() const
{
	const uint32_t elapsed = Since(now(), start_tic);
	// Milliseconds per tic, 1000 / 35. 70 tics after the start with a seek of 500 gives 2500, and
	// a speed of 0.5 would make that 1250: the speed scales the seek offset too.
	const uint32_t position = static_cast<uint32_t>(static_cast<float>(elapsed) * 28.571428f) + seek;
	return static_cast<uint32_t>(speed() * static_cast<float>(position));
}

float Tune::speed() const
{
	// Only tunes marked encore_slow change speed, and only in encore mode. Without
	// encore_check_map they take encore_speed directly; with it, a boss intro gets the inverse and
	// a map with its own encore music plays at normal speed. A hook that is not set counts as no.
	if (!encoremode || !encore_slow)
		return 1.f;
	if (!encore_check_map)
		return encore_speed;
	if (audio_hooks.boss_intro && audio_hooks.boss_intro())
		return 1.f / encore_speed;
	return audio_hooks.map_has_encore_music && audio_hooks.map_has_encore_music() ? 1.f : encore_speed;
}

const std::pair<const std::string, Tune> *TuneManager::candidate() const
{
	const std::pair<const std::string, Tune> *best = nullptr;
	for (const auto &entry : tunes)
	{
		const Tune &tune = entry.second;
		// A best that is not running gives way to whatever comes next, so the result may itself
		// not be running; it is null only for an empty table. Callers that need a running tune
		// must check. Among running tunes the higher priority wins, then the later start: "grow"
		// (20) covers "level" (1), which is heard again once "grow" ends.
		if (!best || !best->second.running())
			best = &entry;
		else if (tune.running() &&
			(tune.priority > best->second.priority ||
				(tune.priority == best->second.priority && tune.start_tic > best->second.start_tic)))
			best = &entry;
	}
	return best;
}

const char *TuneManager::current_id() const
{
	// Gives an empty string, not null, when nothing runs. Otherwise the pointer is into the
	// table's key and lasts as long as the entry.
	const auto *chosen = candidate();
	return chosen && chosen->second.running() ? chosen->first.c_str() : "";
}

const songdef_t *TuneManager::find_musicdef() const
{
	int track = 0;
	return S_FindMusicDef(current_song.c_str(), &track);
}

bool TuneManager::streamer_unsafe() const
{
	if (!cv_streamersafemusic.value)
		return false;
	const songdef_t *def = find_musicdef();
	// A song without a definition counts as unsafe while the setting is on.
	return !def || def->contentidunsafe;
}

void TuneManager::tick()
{
	if (digital_disabled)
		return;
	const auto *chosen = candidate();
	if (chosen && !chosen->second.running())
		chosen = nullptr;
	const std::string old = current_song;
	// Stored before loading and kept if that fails, so a missing song is not looked up again on
	// each tick. Comparing songs instead of ids lets two tunes that share a song hand over without
	// a reload.
	current_song = chosen ? chosen->second.song : std::string();
	const bool differs = old != current_song;
	if (stopped)
	{
		// Set by Music_Stop and Music_StopAll. The credit is taken down only if the stop really
		// changed the song.
		stopped = false;
		if (differs)
		{
			S_StopMusicCredit();
			S_UnloadMusicCredit();
		}
	}
	if (!chosen)
	{
		if (differs)
			g_music_device.unload();
		return;
	}
	Tune &tune = tunes.at(chosen->first);
	if (differs)
	{
		// When loading fails the previous song must be unloaded, or it would play on under the new
		// tune.
		if (load())
			start(tune);
		else
			g_music_device.unload();
	}
	else if (tune.needs_seek)
		seek(tune);
	else
		follow(tune);
	apply_level_volume(tune);
}

// The chosen tune's song was just loaded.
void TuneManager::start(Tune &tune)
{
	// An unsafe song is loaded and set up like any other but not played; pause_unpause likewise
	// refuses to resume it.
	if (!streamer_unsafe())
		g_music_device.play(tune.loop);
	const uint8_t target = tune.use_level_volume ? static_cast<uint8_t>(level_volume) : 100;
	// A tune that returns after being covered uses its resume fade: "level" comes back over 750
	// ms.
	const int32_t time = tune.started_once ? tune.resume_fade_in : tune.fade_in;
	g_music_device.fade_from(target, 0, static_cast<uint32_t>(time), nullptr);
	// Puts the song where it would be had it been playing since the tune's start.
	seek(tune);
	// Needed after each load, because I_LoadSong sets the song's gain back to 1.
	adjust_volume();
	g_music_device.set_speed(tune.speed());
	S_LoadMusicCredit();
	if (tune.credit && !tune.started_once)
		S_ShowMusicCredit();
	// Set last, since the fade time and the credit above both depend on it. Music_Play clears it.
	tune.started_once = true;
}

// The same song plays on: keep it in step with real time, and fade it out
// toward its end.
void TuneManager::follow(Tune &tune)
{
	// After a corrective seek the check for the fade-out waits until the next tick.
	if (tune.sync && resync())
	{
		seek(tune);
		return;
	}
	// With a fade_out of 1500 ms (52 tics) and an end at tic 1000, this returns until tic 948,
	// where the fade begins.
	if (Since(tune.end_tic, tune.now()) > MsToTics(tune.fade_out))
		return;
	// Armed once per play, so the fade is not restarted on each tick of the span.
	if (tune.fade_out_armed)
	{
		g_music_device.fade(0, static_cast<uint32_t>(tune.fade_out), nullptr);
		tune.fade_out_armed = false;
	}
	// The tune still runs after this until end_tic is reached.
	if (!tune.keep_open)
		tune.ended = true;
}

void TuneManager::apply_level_volume(const Tune &tune)
{
	// Once the fade-out has begun the level volume must not override it. A change made while
	// another kind of tune is heard stays pending, because the applied value is recorded only when
	// it reaches the device.
	if (level_volume == applied_level_volume || !tune.use_level_volume || !tune.fade_out_armed)
		return;
	if (level_volume_fade)
		g_music_device.fade(static_cast<uint8_t>(level_volume), static_cast<uint32_t>(tune.resume_fade_in), nullptr);
	else
		g_music_device.set_internal_volume(static_cast<uint8_t>(level_volume));
	applied_level_volume = level_volume;
}

bool TuneManager::load()
{
	// The lump is named after the song with a prefix: "kgrow" is looked up as "O_kgrow".
	const lumpnum_t lump = W_CheckNumForLongName(("O_" + current_song).c_str());
	if (lump == LUMPERROR)
		return false;
	const void *data = W_CacheLumpNum(lump, ZT_MUSIC);
	return data && g_music_device.load(static_cast<const char *>(data), W_LumpLength(lump));
}

void TuneManager::seek(Tune &tune)
{
	const uint32_t length = g_music_device.length();
	const uint32_t loop = g_music_device.loop_point();
	uint32_t position = tune.song_position();
	// Folds a position past the end back into the looped part. With length 60000 and loop point
	// 10000, position 130000 becomes 10000 + 70000 % 50000 = 30000. Requiring length > loop also
	// prevents a division by zero.
	if (position > length && length > loop)
		position = loop + (position - length) % (length - loop);
	g_music_device.set_position(position);
	tune.needs_seek = false;
}

bool TuneManager::resync()
{
	// While the game stands still real time runs ahead, and without this the song would be pulled
	// back again and again.
	if (music_hooks.game_stopped())
		return false;
	const uint32_t time = g_music_device.time();
	// Subtracting unsigned and then reading the result as signed stays right when a counter wraps;
	// the 64-bit values keep the difference below from overflowing.
	const int64_t real = static_cast<int32_t>(time - sync_time);
	const int64_t game = static_cast<int32_t>(GameTic() - sync_tic);
	// A drift of one tic is tolerated. 100 real tics against 97 game tics is a drift of 3, so the
	// marks move to now and the caller seeks.
	if (std::llabs(real - game) < 2)
		return false;
	sync_tic = GameTic();
	sync_time = time;
	return true;
}

void TuneManager::pause_unpause()
{
	const auto *chosen = candidate();
	if (!chosen)
		return;
	if (chosen->second.is_paused)
		g_music_device.pause();
	else if (!streamer_unsafe())
		g_music_device.resume();
}

void TuneManager::adjust_volume()
{
	// A debug volume other than 0 takes the place of the defined one. Without a definition the
	// gain is left alone.
	if (const songdef_t *def = find_musicdef())
		g_music_device.set_song_volume(def->debug_volume ? def->debug_volume : def->volume);
}

void TuneManager::insert(const std::string &id, const Tune *copy)
{
	// An id that is already present keeps its tune, so adding it again changes nothing.
	tunes.try_emplace(id, copy ? *copy : Tune{});
}

Tune *TuneManager::find(const std::string &id)
{
	auto it = tunes.find(id);
	return it == tunes.end() ? nullptr : &it->second;
}

} // namespace yrvo::music

using yrvo::music::g_tunes;
using yrvo::music::kNoTic;
using yrvo::music::Tune;

namespace
{

Tune *Find(const char *id)
{
	// A null or unknown id gives null, which the Music_ functions take as nothing to do.
	return id ? g_tunes.find(id) : nullptr;
}

// Adds a tune, a copy of another when named, and lets the caller set it.
template <typename Set>
void Add(const char *id, const char *like, Set set)
{
	// The tune named by like must have been added already; it is copied by value, so later changes
	// to it do not reach the copy.
	Tune tune = like ? *g_tunes.find(like) : Tune{};
	set(tune);
	g_tunes.insert(id, &tune);
}

void Add(const char *id, const char *song, int32_t priority)
{
	// An integer third argument selects this overload, where the second string is a song and not a
	// tune to copy.
	Add(id, nullptr, [&](Tune &t) {
		t.song = song;
		t.priority = priority;
	});
}

void StopTune(Tune &tune)
{
	tune.start_tic = kNoTic;
	tune.end_tic = 0;
	tune.is_paused = false;
}

void Pause(Tune &tune)
{
	tune.paused_tic = GameTic();
	tune.is_paused = true;
}

void UnPause(Tune &tune)
{
	if (!tune.is_paused)
		return;
	// Start and end move by the length of the pause: started at 100, paused at 300 and resumed at
	// 350, the start becomes 150 and the elapsed time is still 200. An end of kNoTic is a mark for
	// no end and must not be shifted.
	if (tune.start_tic <= GameTic() && (!tune.ended || tune.end_tic > tune.paused_tic))
	{
		const uint32_t shift = GameTic() - tune.paused_tic;
		tune.start_tic += shift;
		if (tune.end_tic != kNoTic)
			tune.end_tic += shift;
	}
	tune.is_paused = false;
}

// Runs an operation on every tune that does not resist it.
template <typename Op>
void ForAll(Op op)
{
	for (auto &[id, tune] : g_tunes.tunes)
	{
		if (tune.resist)
			continue;
		// The exemption is used up by the next batch operation, whichever it is.
		if (tune.resist_once)
		{
			tune.resist_once = false;
			continue;
		}
		op(tune);
	}
}

// Re-evaluates when a tune's end has come within a fade-out of ms.
void TickNearEnd(const Tune &tune, int32_t ms)
{
	// Ticking at once lets the fade-out start now instead of at the next Music_Tick.
	if (Since(tune.end_tic, tune.now()) <= MsToTics(ms))
		g_tunes.tick();
}

} // namespace

void Music_Init()
{
	using T = Tune;
	// Tunes that copy another must come after it. "level" has no song of its own; Music_Remap
	// supplies it.
	Add("level", nullptr, [](T &t) {
		t.priority = 1;
		t.fade_out = 1500;
		t.fade_out_inclusive = 0;
		t.resume_fade_in = 750;
		t.use_level_volume = t.sync = t.credit = t.encore_slow = t.encore_check_map = true;
	});
	Add("level_nosync", "level", [](T &t) { t.sync = false; });
	Add("position", nullptr, [](T &t) {
		t.priority = 10;
		t.fade_out = 3500;
	});
	Add("battle_overtime", "level", [](T &t) {
		t.song = "shwdwn";
		t.priority = 11;
	});
	// Below "battle_overtime" (11), which therefore wins when both run.
	Add("battle_overtime_stress", "battle_overtime", [](T &t) {
		t.song = "shwdn2";
		t.priority = 10;
	});
	Add("grow", nullptr, [](T &t) {
		t.song = "kgrow";
		t.priority = 20;
		t.resume_fade_in = 200;
		t.use_level_volume = true;
	});
	Add("invinc", nullptr, [](T &t) {
		t.song = "kinvnc";
		t.priority = 21;
		t.use_level_volume = true;
	});
	Add("finish_silence", "", 30);
	Add("finish", nullptr, [](T &t) {
		t.priority = 30;
		t.loop = false;
	});
	Add("comeon", nullptr, [](T &t) {
		t.song = "chalng";
		t.priority = 35;
		t.loop = false;
	});
	// Slowed in encore mode without encore_check_map, so neither the map nor a boss intro is asked
	// about.
	Add("intermission", nullptr, [](T &t) {
		t.song = "racent";
		t.priority = 40;
		t.encore_slow = true;
	});
	Add("vote", nullptr, [](T &t) {
		t.song = "vote";
		t.priority = 50;
		t.credit = true;
	});
	Add("vote_suspense", "voteea", 51);
	Add("vote_end", nullptr, [](T &t) {
		t.song = "voteeb";
		t.priority = 52;
		t.loop = false;
	});
	Add("wait", "WAIT2J", 60);
	// resist keeps it out of the batch stop and pause calls.
	Add("title", nullptr, [](T &t) {
		t.song = "_title";
		t.priority = 100;
		t.resist = true;
	});
	Add("menu", nullptr, [](T &t) {
		t.priority = 100;
		t.credit = true;
	});
	Add("menu_nocred", "menu", [](T &t) { t.credit = false; });
	Add("credits_silence", "", 100);
	Add("credits", nullptr, [](T &t) {
		t.song = "_creds";
		t.priority = 100;
		t.credit = true;
	});
	Add("shore", nullptr, [](T &t) {
		t.priority = 100;
		t.loop = false;
	});
	// The highest priority in the table. With keep_open it goes on running after its fade-out.
	Add("stereo", nullptr, [](T &t) {
		t.priority = 1000;
		t.keep_open = t.resist = t.credit = true;
	});
	Add("stereo_fade", "stereo", [](T &t) {
		t.fade_out = 5000;
		t.fade_out_inclusive = 0;
	});
	Add("challenge_altmusic", nullptr, [](T &t) {
		t.priority = 100;
		t.resist = t.credit = true;
	});
	Add("lawyer", nullptr, [](T &t) {
		t.song = "lawyer";
		t.priority = 35;
		t.loop = false;
	});
}

void Music_Tick()
{
	g_tunes.tick();
}

void Music_Play(const char *id)
{
	Tune *tune = Find(id);
	if (!tune)
		return;
	// A seek requested by Music_Seek and not yet applied survives; otherwise the tune starts from
	// the beginning.
	if (!tune->needs_seek)
		tune->seek = 0;
	// needs_seek makes a restart audible when the song is already current, as tick() would see no
	// change of song.
	tune->fade_out_armed = tune->needs_seek = true;
	tune->started_once = tune->ended = tune->suspended = false;
	tune->start_tic = GameTic();
	tune->end_tic = kNoTic;
	tune->is_paused = false;
	g_tunes.tick();
}

void Music_Seek(const char *id, uint32_t ms)
{
	if (Tune *tune = Find(id))
	{
		// The offset counts from the tune's start: 5000 set 70 tics after it leads to 7000 ms at
		// normal speed. The next tick applies it if the tune is the one heard.
		tune->seek = ms;
		tune->needs_seek = true;
	}
}

void Music_Stop(const char *id)
{
	Tune *tune = Find(id);
	if (!tune)
		return;
	StopTune(*tune);
	g_tunes.stopped = true;
	g_tunes.tick();
}

void Music_StopAll()
{
	ForAll(StopTune);
	g_tunes.stopped = true;
	g_tunes.tick();
}

void Music_DelayEnd(const char *id, uint32_t tics)
{
	Tune *tune = Find(id);
	if (!tune)
		return;
	// Unless the fade is inclusive it is added on top. For "level" at tic 1000 with 35 tics, the
	// end is 1000 + 35 + 52 = 1087 and the fade begins at 1035.
	tune->end_tic = GameTic() + tics + (tune->fade_out_inclusive ? 0 : MsToTics(tune->fade_out));
	// Arms the fade again, and revives an ended tune whose new end lies ahead.
	if (tune->start_tic <= GameTic() && (!tune->ended || tune->end_tic > tune->now()))
	{
		tune->fade_out_armed = true;
		tune->ended = false;
	}
	tune->suspended = false;
	TickNearEnd(*tune, tune->fade_out);
}

void Music_SetFadeOut(const char *id, int32_t ms)
{
	if (Tune *tune = Find(id))
	{
		tune->fade_out = ms;
		TickNearEnd(*tune, ms);
	}
}

void Music_Pause(const char *id)
{
	if (Tune *tune = Find(id))
	{
		Pause(*tune);
		g_tunes.pause_unpause();
	}
}

void Music_UnPause(const char *id)
{
	if (Tune *tune = Find(id))
	{
		UnPause(*tune);
		g_tunes.pause_unpause();
	}
}

void Music_PauseAll()
{
	ForAll(Pause);
	g_tunes.pause_unpause();
}

void Music_UnPauseAll()
{
	ForAll(UnPause);
	g_tunes.pause_unpause();
}

void Music_Suspend(const char *id)
{
	if (Tune *tune = Find(id))
	{
		// Unlike a pause this does not stop the tune's clock, so the song comes back further
		// along.
		tune->suspended = true;
		g_tunes.tick();
	}
}

void Music_UnSuspend(const char *id)
{
	if (Tune *tune = Find(id))
	{
		tune->suspended = false;
		g_tunes.tick();
	}
}

void Music_Remap(const char *id, const char *song)
{
	// Heard from the next tick on, which notices the changed name.
	if (Tune *tune = Find(id))
		tune->song = song ? song : "";
}

void Music_Loop(const char *id, bool loop)
{
	// The device gets this value only in start(), so a song already playing keeps its looping.
	if (Tune *tune = Find(id))
		tune->loop = loop;
}

bool Music_CanLoop(const char *id)
{
	const Tune *tune = Find(id);
	return tune && tune->loop;
}

void Music_BatchExempt(const char *id)
{
	if (Tune *tune = Find(id))
		tune->resist_once = true;
}

bool Music_Playing(const char *id)
{
	const Tune *tune = Find(id);
	// Like running(), except that a suspended tune still counts.
	return tune && tune->start_tic <= GameTic() && (!tune->ended || tune->end_tic > tune->now());
}

bool Music_Paused(const char *id)
{
	const Tune *tune = Find(id);
	return tune && tune->is_paused;
}

bool Music_Suspended(const char *id)
{
	const Tune *tune = Find(id);
	return tune && tune->suspended;
}

uint32_t Music_Elapsed(const char *id)
{
	const Tune *tune = Find(id);
	return tune ? Since(tune->now(), tune->start_tic) : 0;
}

uint32_t Music_DurationLeft(const char *id)
{
	const Tune *tune = Find(id);
	return tune ? Since(tune->end_tic, tune->now()) : 0;
}

uint32_t Music_TotalDuration(const char *id)
{
	const Tune *tune = Find(id);
	// A usable length only for a started tune that has an end.
	return tune ? tune->end_tic - tune->start_tic : 0;
}

int32_t Music_FadeOutDuration(const char *id)
{
	const Tune *tune = Find(id);
	return tune ? tune->fade_out : 0;
}

bool Music_CanEnd(const char *id)
{
	const Tune *tune = Find(id);
	return tune && tune->end_tic != kNoTic;
}

const char *Music_Song(const char *id)
{
	const Tune *tune = Find(id);
	return tune ? tune->song.c_str() : "";
}

uint32_t Music_Position(const char *id)
{
	const Tune *tune = Find(id);
	return tune ? tune->seek : 0;
}

bool Music_SongEnded(const char *id)
{
	const Tune *tune = Find(id);
	const char *heard = Music_CurrentId();
	// Only the tune being heard can have its song's end judged, as the length is that of the
	// loaded song.
	if (!tune || tune->loop || !heard || std::strcmp(heard, id) != 0)
		return false;
	const uint32_t length = yrvo::music::g_music_device.length();
	return length > 0 && tune->song_position() >= length;
}

void Music_DebugState(hud_musicstate_t *state)
{
	state->tune = Music_CurrentId();
	// Borrowed from the manager; do not keep it past the next change of song.
	state->song = g_tunes.current_song.c_str();
	state->loops = Music_CanLoop(state->tune);
	state->format = I_SongType();
	state->loaded = state->format != nullptr;
	state->position = I_GetSongPosition();
	state->length = yrvo::music::g_music_device.length();
	state->loop_point = yrvo::music::g_music_device.loop_point();
	// Without a definition these fields are not written, so the caller should pass a cleared
	// state.
	if (const songdef_t *def = g_tunes.find_musicdef())
	{
		state->has_musicdef = true;
		state->volume = def->volume;
		state->debug_volume = def->debug_volume;
	}
}

const char *Music_CurrentSong()
{
	return g_tunes.current_song.c_str();
}

const char *Music_CurrentId()
{
	return g_tunes.current_id();
}

void Music_Flip()
{
	// Forgetting the name makes the next tick see a difference and load the song again.
	g_tunes.current_song.clear();
}

void Music_LevelVolume(int32_t volume)
{
	if (g_tunes.applied_level_volume == volume)
		return;
	// Only recorded here; the next tick sends it to the device, directly and without a fade.
	g_tunes.level_volume = volume;
	g_tunes.level_volume_fade = false;
}

void Music_ResetLevelVolume()
{
	if (g_tunes.applied_level_volume == 100)
		return;
	g_tunes.level_volume = 100;
	// The return to 100 glides over the tune's resume_fade_in.
	g_tunes.level_volume_fade = true;
}

void S_SetMusicVolume()
{
	I_SetMusicVolume(cv_digmusicvolume.value);
}

void Music_Reset()
{
	// The table must be emptied first, since Music_Init does not overwrite tunes that exist.
	g_tunes = {};
	yrvo::music::g_music_device = yrvo::music::kSoundInterfaceMusic;
	Music_Init();
}
