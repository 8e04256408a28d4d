// The sound's console commands: "playsound" plays an effect on every machine
// through its net command, "restartaudio" starts the audio device afresh.
#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "net/d_netxcmd.h"
#include "audio/i_sound.h"
#include "state/g_state.h"

namespace
{

const char *NameOf(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS ? player_names[playernum] : "?";
}

// The effect an argument names: a number when it starts with a digit, else
// the first claimed row of that name; -1 for none.
int32_t SoundNamed(const char *word)
{
	if (std::isdigit(static_cast<unsigned char>(word[0])))
	{
		const long long number = std::strtoll(word, nullptr, 10);
		return number < NUMSFX ? static_cast<int32_t>(number) : -1;
	}
	for (int32_t sfx = 0; sfx < sfxfree; sfx++)
		if (S_sfx[sfx].name && !strcasecmp(S_sfx[sfx].name, word))
			return sfx;
	return -1;
}

void Command_PlaySound()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("playsound <name/num>: Plays a sound effect for the entire server.\n");
		return;
	}
	if (!server && !IsPlayerAdmin(consoleplayer))
	{
		CONS_Printf("This can only be used by the server host.\n");
		return;
	}
	const int32_t sfx = SoundNamed(COM_Argv(1));
	if (sfx < 0)
	{
		CONS_Printf("Could not find sound effect named \"sfx_%s\".\n", COM_Argv(1));
		return;
	}
	const uint32_t bits = static_cast<uint32_t>(sfx);
	const uint8_t payload[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
		static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
	SendNetXCmd(XD_PLAYSOUND, payload, sizeof payload);
}

// The host's player and administrators may play a sound everywhere; anyone
// else is told of and, by the server, kicked. Numbers outside the built-in
// and claimed rows (a negative one too) play nothing.
void Got_PlaySound(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	const bool whole = end - *p >= 4;
	int32_t sfx = 0;
	if (whole)
	{
		const uint8_t *b = *p;
		sfx = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
			static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
	}
	*p = whole ? *p + 4 : end;
	if (!whole || (playernum != serverplayer && !IsPlayerAdmin(playernum)))
	{
		CONS_Alert(ALERT_WARNING, "Illegal playsound received from %s (serverplayer is %s)\n", NameOf(playernum),
			NameOf(serverplayer));
		if (server && playernum >= 0 && playernum < MAXPLAYERS)
			SendKick(playernum, KICK_MSG_CON_FAIL);
		return;
	}
	if (sfx < 1 || sfx >= NUMSFX || S_SoundDisabled())
		return;
	S_StartSound(nullptr, sfx);
}

void Command_RestartAudio_f()
{
	if (host_hooks.dedicated())
		return;
	Music_StopAll();
	S_StopSounds();
	I_ShutdownMusic();
	I_ShutdownSound();
	I_StartupSound();
	I_InitMusic();
	S_SetSfxVolume(cv_soundvolume.value);
	S_SetMusicVolume();
	I_SetMasterVolume(cv_mastervolume.value);
	S_AttemptToRestoreMusic();
}

} // namespace

audiohooks_t audio_hooks;

void S_AttemptToRestoreMusic()
{
	switch (gamestate)
	{
	case GS_LEVEL:
		if (music_hooks.intermission_music_due())
			music_hooks.intermission_music();
		else
		{
			music_hooks.level_music();
			Music_Play("level");
		}
		break;
	case GS_INTERMISSION: music_hooks.intermission_music(); break;
	case GS_TITLESCREEN: music_hooks.title_music(); break;
	case GS_CREDITS:
		Music_Loop("credits", true);
		Music_Play("credits");
		break;
	case GS_CEREMONY: Music_Play("level"); break;
	case GS_MENU:
		if (audio_hooks.menu_music)
			audio_hooks.menu_music();
		break;
	default: break;
	}
}

void S_RegisterSoundCommands()
{
	RegisterNetXCmd(XD_PLAYSOUND, Got_PlaySound);
	if (COM_IsDebugCommand("playsound"))
		return; // registered by an earlier start in the same process
	COM_AddDebugCommand("restartaudio", Command_RestartAudio_f);
	COM_AddDebugCommand("playsound", Command_PlaySound);
}
