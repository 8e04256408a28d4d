// A client of the X server the display tests run on: finds a program's window,
// reads its pixels back and presses keys through the XTest extension, as a
// person at the keyboard would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A wait of the game's clock on the wall's. A sanitizer build draws a frame in
// more than five tics and then runs one tic a frame, so there CTest sets
// YRVO_TEST_TIME_SCALE and every wait stretches by it.
inline double TestTimeScale()
{
	static const double scale = [] {
		const char *text = std::getenv("YRVO_TEST_TIME_SCALE");
		const double value = text ? std::atof(text) : 1.0;
		return value > 1.0 ? value : 1.0;
	}();
	return scale;
}

inline std::chrono::steady_clock::duration Scaled(std::chrono::steady_clock::duration span)
{
	return std::chrono::duration_cast<std::chrono::steady_clock::duration>(span * TestTimeScale());
}

// A program's own count of tics that the windowed programs of a test keep pace
// with (a dedicated server's script), stretched as the waits are.
inline int ScaledTics(int tics)
{
	return static_cast<int>(tics * TestTimeScale());
}

// A game's arguments with its clock slowed by the time scale ("timescale", a
// cheat) where there is one: a slowed build that runs faster than the scale
// then keeps the game time of the scaled waits. A normal build keeps the normal
// clock and no cheats.
inline std::vector<std::string> OnTheTestsClock(std::vector<std::string> args)
{
	if (TestTimeScale() > 1.0)
	{
		char scale[32];
		std::snprintf(scale, sizeof scale, "%.4f", 1.0 / TestTimeScale());
		args.insert(args.begin(), {"+cheats", "On", "+timescale", scale});
	}
	return args;
}

struct RgbFrame
{
	int width = 0, height = 0;
	std::vector<uint8_t> rgb; // packed rows, top first

	bool empty() const { return rgb.empty(); }
	const uint8_t *at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

class XSession
{
public:
	XSession();
	~XSession();
	XSession(const XSession &) = delete;
	XSession &operator=(const XSession &) = delete;

	// False when there is no display or it lacks the XTest extension.
	bool ok() const { return display_ != nullptr && xtest_; }

	// The viewable top-level window the process owns (_NET_WM_PID); 0 when none.
	unsigned long FindWindow(pid_t pid);
	// The window's pixels; empty when it is gone.
	RgbFrame Capture(unsigned long window);
	// Whether the screen is large enough for a window of this size to show whole.
	bool ScreenHolds(int width, int height) const;
	// Asks the window to close, as its close button does.
	void Close(unsigned long window);
	// Gives the window the keyboard.
	void Focus(unsigned long window);
	// Takes the keyboard from every window (keys typed then go nowhere).
	void Unfocus();

	// A key by its keysym name ("a", "Left", "Return", "grave").
	void KeyDown(const std::string &name);
	void KeyUp(const std::string &name);
	void Tap(const std::string &name);
	// The X server's key repeat (on by default): a key held long enough repeats as presses and releases, which a
	// test of a held button must not see.
	void KeyRepeat(bool on);

private:
	void Key(const std::string &name, bool down);

	struct _XDisplay *display_ = nullptr;
	bool xtest_ = false;
};

// The display's key repeat off while this lives, back on when it goes (whatever way the test leaves): a key held
// until a slowed program answers must reach it as one press.
class KeyRepeatOff
{
public:
	explicit KeyRepeatOff(XSession &x) : x_(x) { x_.KeyRepeat(false); }
	~KeyRepeatOff() { x_.KeyRepeat(true); }
	KeyRepeatOff(const KeyRepeatOff &) = delete;
	KeyRepeatOff &operator=(const KeyRepeatOff &) = delete;

private:
	XSession &x_;
};
