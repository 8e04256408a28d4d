#include "audio/music.h"

#include <map>
#include <string>
#include <strings.h>

#include "core/calltrace.h"

// Stand-in (audio): keeps each tune's song, position and whether it plays, so that the choices of the level start can
// be seen; the real tune table plays the songs through the mixer and fades between tunes by priority.
namespace
{
struct Tune
{
	std::string song;
	uint32_t position = 0;
	bool playing = false;
	bool exempt = false;
	uint32_t enddelay = 0;
};

struct NoCase
{
	bool operator()(const std::string &a, const std::string &b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, Tune, NoCase> &Tunes()
{
	static std::map<std::string, Tune, NoCase> tunes;
	return tunes;
}
} // namespace

void Music_Remap(const char *tune, const char *song)
{
	Tune &t = Tunes()[tune];
	t.song = song;
	t.position = 0;
	t.playing = true;
}

void Music_Seek(const char *tune, uint32_t ms)
{
	Tunes()[tune].position = ms;
}

void Music_Stop(const char *tune)
{
	auto it = Tunes().find(tune);
	if (it != Tunes().end())
		it->second.playing = false;
}

void Music_StopAll()
{
	for (auto &[name, tune] : Tunes())
	{
		if (!tune.exempt)
			tune.playing = false;
		tune.exempt = false;
	}
}

void Music_BatchExempt(const char *tune)
{
	Tunes()[tune].exempt = true;
}

bool Music_Playing(const char *tune)
{
	auto it = Tunes().find(tune);
	return it != Tunes().end() && it->second.playing;
}

// Stand-in (audio): keeps the delay; the real one ends the tune with its fade-out once the tics pass.
void Music_DelayEnd(const char *tune, uint32_t tics)
{
	Tunes()[tune].enddelay = tics;
}

uint32_t Music_EndDelay(const char *tune)
{
	auto it = Tunes().find(tune);
	return it != Tunes().end() ? it->second.enddelay : 0;
}

const char *Music_Song(const char *tune)
{
	auto it = Tunes().find(tune);
	return it != Tunes().end() ? it->second.song.c_str() : "";
}

uint32_t Music_Position(const char *tune)
{
	auto it = Tunes().find(tune);
	return it != Tunes().end() ? it->second.position : 0;
}

// Stand-in (audio): notes the call; the real one fades the level volume back to 100 at the next tic.
void Music_ResetLevelVolume()
{
	CallTrace_Note("Music_ResetLevelVolume");
}

void Music_Reset()
{
	Tunes().clear();
}

// Stand-in (audio): notes the call; the real one runs the tunes' fades.
void Music_Tick()
{
	CallTrace_Note("Music_Tick");
}

// Stand-in (audio): notes the call; the real one sets up the music tunes and their queue.
void Music_Init()
{
	CallTrace_Note("Music_Init");
}

// Stand-in (audio): notes the tune; the tune manager plays it.
void Music_Play(const char *tune)
{
	CallTrace_Note("Music_Play", "%s", tune);
}

// Stand-in (audio): notes the level volume; the tune manager applies it.
void Music_LevelVolume(int32_t volume)
{
	CallTrace_Note("Music_LevelVolume", "%d", volume);
}
