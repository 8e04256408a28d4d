// The music's debugging commands: "tunes" plays any song or shows what plays,
// "musicdef" changes a song's volume while the game runs.
#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "audio/device_graph.hpp"
#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "console/command.h"
#include "console/console.h"
#include "audio/i_sound.h"

namespace
{

// Prints nothing when no definition lists the song. The track index found with it becomes a
// letter, so index 1 of a definition with several tracks shows as "(B)".
void PrintMusicDef(const char *song)
{
	int track = 0;
	const songdef_t *def = S_FindMusicDef(song, &track);
	if (!def)
		return;
	if (!def->title.empty())
	{
		if (def->numtracks > 1)
			CONS_Printf("%s%s (%c)\n", "Title:  ", def->title.c_str(), 'A' + track);
		else
			CONS_Printf("%s%s\n", "Title:  ", def->title.c_str());
	}
	if (!def->author.empty())
		CONS_Printf("%s%s\n", "Author: ", def->author.c_str());
	CONS_Printf("\n");
	if (!def->source.empty())
		CONS_Printf("%s%s\n", "Original Source:    ", def->source.c_str());
	if (!def->composers.empty())
		CONS_Printf("%s%s\n", "Original Composers: ", def->composers.c_str());
}

// Everything played here goes through the "stereo" tune, so the "level" tune keeps its own song
// and "-default" only has to stop "stereo".
void Command_Tunes_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("tunes <name> [speed] [position] / <-show> / <-showdefault> / <-default> / <-none>:\n");
		CONS_Printf("Play an arbitrary music lump.\n\n");
		CONS_Printf("* With \"-show\", shows the currently playing tune and track.\n");
		CONS_Printf("* With \"-showdefault\", shows the current music for the level.\n");
		CONS_Printf("* With \"-default\", returns to the default music for the map.\n");
		CONS_Printf("* With \"-none\", any music playing will be stopped.\n");
		return;
	}
	const char *word = COM_Argv(1);
	if (!strcasecmp(word, "-show"))
	{
		CONS_Printf("The current tune is: %s\n", Music_CurrentSong());
		PrintMusicDef(Music_CurrentSong());
		return;
	}
	if (!strcasecmp(word, "-showdefault"))
	{
		CONS_Printf("The default tune is: %s\n", Music_Song("level"));
		PrintMusicDef(Music_Song("level"));
		return;
	}
	// The two "show" words have returned by now, so asking what plays leaves a running sound test
	// alone.
	if (audio_hooks.sound_test_playing())
		audio_hooks.stop_sound_test();
	if (!strcasecmp(word, "-none"))
	{
		// An empty song plays silence, so "stereo" is started with nothing to play rather than
		// stopped.
		Music_Remap("stereo", "");
		Music_Play("stereo");
		return;
	}
	if (!strcasecmp(word, "-default"))
	{
		Music_Stop("stereo");
		return;
	}
	// Any other word is taken as a song name, without the "O_" prefix of its lump.
	Music_Remap("stereo", word);
	Music_Loop("stereo", true);
	// The count includes the command itself. "tunes x 0 3000" has four words: it seeks to 3000 ms,
	// and the speed of 0 is passed over below.
	if (COM_Argc() > 3)
		Music_Seek("stereo", static_cast<uint32_t>(std::strtoul(COM_Argv(3), nullptr, 10)));
	Music_Play("stereo");
	if (COM_Argc() > 2)
	{
		// Text that is no number reads as 0, which the test for a positive speed drops. The speed
		// goes straight to the device; the tune does not record it.
		const float speed = std::strtof(COM_Argv(2), nullptr);
		if (speed > yrvo::audio::kMostSongSpeed)
			CONS_Printf("Speed %g is past the fastest the music keeps up with; it plays at %g.\n",
				static_cast<double>(speed), static_cast<double>(yrvo::audio::kMostSongSpeed));
		if (speed > 0.f)
			yrvo::music::g_music_device.set_speed(std::min(speed, yrvo::audio::kMostSongSpeed));
	}
}

void PrintNames(const char *before, const songdef_t &def)
{
	CONS_Printf("%s%s", before, def.name[0]);
	for (int i = 1; i < def.numtracks; i++)
		CONS_Printf(", %s", def.name[i]);
}

void Command_MusicDef_f()
{
	// Without an argument the word is empty, matches neither option and falls through to the help
	// text.
	const char *word = COM_Argc() > 1 ? COM_Argv(1) : "";
	if (!strcasecmp(word, "-volume"))
	{
		const char *number = COM_Argc() > 2 ? COM_Argv(2) : "";
		if (!*number)
		{
			CONS_Printf("musicdef %s: missing argument\n", word);
			return;
		}
		int track = 0;
		songdef_t *def = S_FindMusicDef(Music_CurrentSong(), &track);
		if (!def)
			return;
		// The value is kept in the definition and also given to the device, so the song playing
		// now changes at once. A definition can name several songs, and they share the value.
		def->debug_volume = static_cast<int32_t>(std::strtol(number, nullptr, 10));
		I_SetCurrentSongVolume(def->debug_volume);
		PrintNames("Changed ", *def);
		CONS_Printf("\n");
		return;
	}
	if (!strcasecmp(word, "-show"))
	{
		// A debug_volume of 0 counts as unchanged and is not listed.
		for (const songdef_t *def = musicdefstart; def; def = def->next)
			if (def->debug_volume)
			{
				PrintNames("Lump ", *def);
				CONS_Printf("\nVolume = %d\n\n", def->debug_volume);
			}
		return;
	}
	CONS_Printf("\nmusicdef -volume <volume>\n    Change the volume for the current song.\n    Changes are saved while "
				"the game is open.\n    Hint: turn on devmode music too!\n\nmusicdef -show\n    Print a list of "
				"changed musicdefs.\n");
}

} // namespace

void S_RegisterMusicCommands()
{
	// The two commands are added together, so finding the first one stands for both.
	if (COM_IsDebugCommand("tunes"))
		return; // registered by an earlier start in the same process
	COM_AddDebugCommand("tunes", Command_Tunes_f);
	COM_AddDebugCommand("musicdef", Command_MusicDef_f);
}
