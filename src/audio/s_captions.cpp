// Closed captions: a line for each effect heard, ordered by priority, merged
// when the text repeats and aged every tic.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/s_caption_line.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/cvar_table.h"
#include "state/g_state.h"

captionline_t closedcaptions[NUMCAPTIONS];

namespace
{
constexpr uint8_t CAPTION_BOB = 2;
constexpr uint16_t CAPTION_LINGER = 20;
// The searches for a repeated text and for a free line stop before this one, so its caption is the
// first to be overwritten when the list is full.
constexpr int32_t OVERFLOW_LINE = NUMCAPTIONS - 1;

bool LineFree(const captionline_t &line)
{
	return !line.sfx && !line.channel;
}

bool SameCaption(const sfxinfo_t *a, const sfxinfo_t *b)
{
	return a == b || (a->caption[0] && !std::strcmp(a->caption, b->caption));
}

// Moves the lines from target down by one into the first free line (the overflow line when all are busy).
void PushDown(int32_t target)
{
	int32_t freeline = OVERFLOW_LINE;
	for (int32_t i = target; i < OVERFLOW_LINE; i++)
		if (LineFree(closedcaptions[i]))
		{
			freeline = i;
			break;
		}
	// Copies from the bottom up so that each line is read before it is overwritten. What stood at
	// freeline is lost, and target keeps a stale copy that the caller must fill.
	for (int32_t k = freeline; k > target; k--)
		closedcaptions[k] = closedcaptions[k - 1];
}
} // namespace

void S_ResetCaptions()
{
	std::fill(std::begin(closedcaptions), std::end(closedcaptions), captionline_t{});
}

void S_StartCaption(int32_t sfx, int32_t cnum, uint16_t lifespan)
{
	if (!cv_closedcaptioning.value || sfx < 0 || sfx >= NUMSFX)
		return;
	sfxinfo_t *row = &S_sfx[sfx];
	if (row->caption[0] == '/')
		return;
	const int32_t first = closedcaptions[0].sfx == &S_sfx[sfx_None] ? 1 : 0;
	int32_t target = OVERFLOW_LINE;
	bool refresh = false;
	if (sfx == sfx_None)
	{
		target = 0;
		refresh = first == 1;
	}
	else
		for (int32_t i = first; i < OVERFLOW_LINE && !refresh; i++)
			if (closedcaptions[i].sfx && SameCaption(closedcaptions[i].sfx, row))
				target = i, refresh = true;

	if (!refresh && sfx != sfx_None)
	{
		for (int32_t i = first; i < OVERFLOW_LINE; i++)
		{
			const captionline_t &line = closedcaptions[i];
			if (LineFree(line))
			{
				target = i;
				break;
			}
			// Equal priority gives way too, so the newer effect goes on top: among lines of 90, 60
			// and 40, a new 60 takes the second and pushes the old 60 and 40 down.
			if (line.sfx && line.sfx->priority <= row->priority)
			{
				target = i;
				PushDown(target);
				break;
			}
		}
		// The search for a repeat left out the overflow line, so this row may still stand there
		// and would show twice.
		for (int32_t k = OVERFLOW_LINE; k > target; k--)
			if (closedcaptions[k].sfx == row)
				closedcaptions[k] = {};
	}

	captionline_t &line = closedcaptions[target];
	line.channel = cnum >= 0 && cnum < numofchannels ? &channels[cnum] : nullptr;
	line.sfx = row;
	line.tics = lifespan;
	line.bob = CAPTION_BOB;
}

void S_UpdateClosedCaptions()
{
	const bool gamepaused = paused || audio_hooks.auto_paused();
	for (captionline_t &line : closedcaptions)
	{
		if (!line.sfx)
			continue;
		if (gamepaused && line.sfx == &S_sfx[sfx_None])
			continue;
		if (--line.tics == 0)
		{
			line = {};
			continue;
		}
		// Dropping the channel makes the cap apply once: a line with 100 tics left falls to 20,
		// one with 7 keeps 7.
		if (line.channel && (!line.channel->sfxinfo || !s_device.playing(line.channel->handle)))
		{
			line.channel = nullptr;
			line.tics = std::min(line.tics, CAPTION_LINGER);
		}
	}
}

void S_CaptionLines(v_caption_t *lines)
{
	static_assert(V_CAPTIONLINES == NUMCAPTIONS);
	for (int32_t i = 0; i < NUMCAPTIONS; i++)
	{
		captionline_t &caption = closedcaptions[i];
		v_caption_t &line = lines[i];
		line = {};
		if (!caption.sfx)
			continue;
		line.music = caption.sfx == &S_sfx[sfx_None];
		line.placed = caption.channel && caption.channel->origin;
		line.text = caption.sfx->caption[0] ? caption.sfx->caption : caption.sfx->name ? caption.sfx->name : "";
		line.tics = caption.tics;
		// Points into closedcaptions, so the drawer's countdown carries over to the next call
		// although the rest of the line is built anew.
		line.bob = &caption.bob;
	}
}
