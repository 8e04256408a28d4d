// What the translation of the window's events asks of the game: where input
// events go, and the game's answers to a change of the window. The start-up
// installs the game's answers (app/); until then events are dropped, the chat
// is closed and a change of the window changes nothing of the game.
#pragma once

#include <cstdint>

#include "core/inputevent.h"

struct inputhooks_t
{
	// Queues an input event for the game.
	void (*post_event)(const inputevent_t *event);
	// True while the chat line takes the keys: the mouse is not captured.
	bool (*chat_open)();
	// The window's new size in pixels, the target of the final blit.
	void (*window_resized)(int32_t width, int32_t height);
	// The window got both focuses back: the music comes back to its volume.
	void (*focus_gained)();
	// The window lost both focuses: the music falls silent and the sounds
	// stop unless background audio keeps them (mute_music, stop_sounds), and
	// every held key and response is released.
	void (*mute_music)();
	void (*stop_sounds)();
	void (*release_keys)();
	// The first device's game keys held down, or nullptr.
	int32_t *(*game_keys)();
	// The window was closed: the scripts hear of it before the quit.
	void (*window_closed)();
};
extern inputhooks_t input_hooks;

// The modifier keys as a key event says they were when it moved (its data3),
// for the responders that read them; an event without them changes nothing.
void I_SetKeyModifiers(int32_t mods);

// The input state as before the first poll: no modifier held, no motion
// gathered, the window in focus and the mouse not captured. Only while the
// graphics are not started.
void I_ResetEvents();
