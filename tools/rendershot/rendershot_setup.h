// The render shot: the game started without a window, a map run for some
// tics and player 1's view drawn by the game's own software renderer. The
// program, its test and the benchmarks share this set-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yrvo::rendershot
{

struct Options
{
	std::vector<std::string> files;    // "-file"
	int32_t width = 320, height = 200; // the software screen
	int32_t splitscreen = 1;           // local players, 1 to 4
	int32_t tics = 1;                  // tics run once the level has started
	bool window = false;               // "-window": present through the game window, write its capture
	std::string renderer;              // "-renderer NAME": the game's renderer (a window's alone for "Legacy GL")
	bool singlethreaded = false;       // "-singlethreaded": the game runs without its worker pool
	bool cupfield = false;             // the Grand Prix a warp starts gets its field of bots
	bool tags = false;                 // "-tags": print where each view places the other players' tags
	std::vector<std::string> commands; // "+command ..." groups, each with its words
	std::string map;
	std::string out; // absolute: a relative path is taken from the current folder
};

// Reads the tool's command line; false with a message in error on a wrong one.
bool ParseOptions(const std::vector<std::string> &args, Options &options, std::string &error);

// The game's command line for the options: the add-ons, the players, the map
// started as "-warp" does, then the extra commands.
std::vector<std::string> GameArguments(const Options &options);

// Makes the words the program's command line (myargc, myargv); they must stay
// in place while the game runs.
void UseArguments(std::vector<std::string> &words);

// Installs the clock the shot runs on: it moves only when RunTics moves it,
// so every run makes the same tics. Before the game starts.
void UseSteppedClock();
// One game tic through the game's own tic path, on a clock one tic later.
void StepTic();

// Starts the game on the command line (myargv) as the program does, with or
// without a window. Without one the software screen is sized as the options say.
void StartGame(const Options &options, bool window);

// Runs the game's tic path until the map is the level in play, then the
// options' tics; false when the level never started.
bool RunTics(const Options &options);

// Whether the renderer the options ask for is the one running (a legacy
// renderer that could not start leaves the game in software mode).
bool RendererStarted(const Options &options);

// Draws the frame's views into screens[0] (the shared view loop).
void DrawViews();

// Presents one frame through the display (HUD off, console closed) and reads
// it back, the legacy renderer's frame from its own buffer; the packed RGB
// rows, top first (empty when there is no window to read).
std::vector<uint8_t> PresentAndCapture();

// One line a view and other player in the game: "tag VIEW PLAYER X Y ON", the point a tag over the player's
// kart is tracked at through that view as the last frame drew it (X and Y in the view's 320 x 200 units, 16.16).
void PrintTagPoints();

// Writes packed RGB rows of vid's size as a PNG.
bool WriteRgbPng(const std::string &path, const std::vector<uint8_t> &rgb, std::string &error);

// Writes screens[0] as an indexed PNG with the palette the presenter shows;
// false with a message in error when it cannot be written.
bool WriteScreenPng(const std::string &path, std::string &error);

} // namespace yrvo::rendershot
