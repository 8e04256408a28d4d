// The debug interface's frame against the keyboard: events polled while a
// frame is open reach the interface when the next one starts, so a frame
// ends with the modifiers it began with. Each run is a child process, since a
// mismatch aborts inside the interface.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/keys.h"
#include "hwr2/i_video_common.h"
#include "hwr2/recording_rhi.h"
#include "sdl/sdlmain.h"
#include "sdl/video_test_util.h"

namespace unity_hwr2_debug_interface_test
{

namespace
{

constexpr yrvo::rhi::Handle<yrvo::rhi::Rhi> kDevice{0, 1};

class DebugInterfaceFrame : public VideoTest
{
protected:
	void SetUp() override
	{
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		setenv("SDL_VIDEODRIVER", "dummy", 1);
	}

	// Starts the window and the interface and opens the first frame.
	void StartFrames()
	{
		StartGraphics({});
		rendermode = render_soft;
		I_CreateDebugInterface(nullptr);
		yrvo::hwr2::StartDisplayUpdate(&rhi_, kDevice);
	}

	// One key of the keyboard, polled inside the open frame with the modifier
	// state SDL reports, then the frame presented and the next one opened.
	std::vector<inputevent_t> KeyInsideAFrame(uint32_t type, SDL_Scancode code, SDL_Keymod mods)
	{
		SDL_Event event{};
		event.type = type;
		event.key.keysym.scancode = code;
		SDL_SetModState(mods);
		SDL_PushEvent(&event);
		std::vector<inputevent_t> posted = Collect();
		yrvo::hwr2::FinishDisplayUpdate(&rhi_, kDevice);
		return posted;
	}

	// Exits with 0 when the condition holds, else says why and exits with 1.
	static void Require(bool condition, const char *what)
	{
		if (condition)
			return;
		std::fprintf(stderr, "not so: %s\n", what);
		std::exit(1);
	}

	yrvo::rhi::test::RecordingRhi rhi_;
};

TEST_F(DebugInterfaceFrame, ModifierPressedInsideAFrameReachesTheNextOne)
{
	struct Case
	{
		SDL_Scancode code;
		SDL_Keymod mods;
		int32_t key;
		ImGuiKeyModFlags flag;
	};
	const Case cases[] = {
		{SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, KEY_LSHIFT, ImGuiKeyModFlags_Shift},
		{SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, KEY_RSHIFT, ImGuiKeyModFlags_Shift},
		{SDL_SCANCODE_LCTRL, KMOD_LCTRL, KEY_LCTRL, ImGuiKeyModFlags_Ctrl},
		{SDL_SCANCODE_RALT, KMOD_RALT, KEY_RALT, ImGuiKeyModFlags_Alt},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.key);
		const auto run = [&] {
			StartFrames();
			std::vector<inputevent_t> posted = KeyInsideAFrame(SDL_KEYDOWN, c.code, c.mods);
			Require(posted.size() == 1 && posted[0].type == ev_keydown && posted[0].data1 == c.key,
				"the game gets the key down");
			Require(ImGui::GetIO().KeyMods == c.flag, "the next frame starts with the modifier held");

			// The grave key with the modifier still held, as Shift+` is typed.
			KeyInsideAFrame(SDL_KEYDOWN, SDL_SCANCODE_GRAVE, c.mods);
			KeyInsideAFrame(SDL_KEYUP, SDL_SCANCODE_GRAVE, c.mods);
			posted = KeyInsideAFrame(SDL_KEYUP, c.code, KMOD_NONE);
			Require(posted.size() == 1 && posted[0].type == ev_keyup && posted[0].data1 == c.key,
				"the game gets the key up");
			Require(ImGui::GetIO().KeyMods == ImGuiKeyModFlags_None, "the frame after the release has none");
			std::exit(0);
		};
		EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
	}
}

// Between frames, as when no presenter runs, the interface takes events at once.
TEST_F(DebugInterfaceFrame, WithNoFrameOpenEventsArriveAtOnce)
{
	const auto run = [&] {
		StartGraphics({});
		I_CreateDebugInterface(nullptr);
		SDL_SetModState(KMOD_LSHIFT);
		SDL_Event event{};
		event.type = SDL_KEYDOWN;
		event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
		SDL_PushEvent(&event);
		Collect();
		Require(ImGui::GetIO().KeyShift, "the interface sees Shift held");
		std::exit(0);
	};
	EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

} // namespace

} // namespace unity_hwr2_debug_interface_test
