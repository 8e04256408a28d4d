// The lossless movie modes as a player records them: the real program on the
// X display at 640 x 400, an animated GIF and then an animated PNG of 70 game
// tics each from the console's command line, once the title has settled (the
// first frames of the start and the wipe take longer than a tic each); giflib
// reads the GIF back and ffprobe and pngcheck read the animated PNG. A frame
// a tic is kept while the game draws one a tic: on a loaded machine the main
// loop skips drawing after a slow frame, and those tics have none, so the
// files are held to the count the program reports and that to 70 tics less
// the few a loaded machine skips.
#include <gif_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_media_lossless_display_test
{

namespace
{

using testing::HasSubstr;

struct Animation
{
	bool read = false;
	int width = 0, height = 0, frames = 0;
	std::string output; // the checker's own words
};

Animation ReadGif(const std::filesystem::path &path)
{
	Animation animation;
	int error = 0;
	GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
	if (!gif)
	{
		animation.output = GifErrorString(error);
		return animation;
	}
	if (DGifSlurp(gif) == GIF_OK)
	{
		animation.read = true;
		animation.width = gif->SWidth;
		animation.height = gif->SHeight;
		animation.frames = gif->ImageCount;
	}
	else
		animation.output = GifErrorString(gif->Error);
	DGifCloseFile(gif, &error);
	return animation;
}

// ffprobe decodes every frame: "codec,width,height,frames".
Animation ProbeApng(const std::filesystem::path &path)
{
	Animation animation;
	const ProgramRun run = run_program(
		{{"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
			 "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", path.string()},
			"", "", "", "/usr/bin/ffprobe"});
	animation.output = run.output;
	if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
		return animation;
	std::vector<std::string> fields;
	std::istringstream cells(run.output.substr(0, run.output.find('\n')));
	for (std::string cell; std::getline(cells, cell, ',');)
		fields.push_back(cell);
	if (fields.size() != 4 || fields[0] != "apng")
		return animation;
	animation.read = true;
	animation.width = std::atoi(fields[1].c_str());
	animation.height = std::atoi(fields[2].c_str());
	animation.frames = std::atoi(fields[3].c_str());
	return animation;
}

// The frame count the program printed when it closed a file ("... wrote N frames").
int ReportedFrames(const std::string &output, const std::string &closing)
{
	const std::size_t at = output.find(closing + "; wrote ");
	return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + closing.size() + 8);
}

TEST(ThePlayerRecordsLosslessMovies, SeventyTicsMakeSeventyFramesAtTheBaseScale)
{
	TempDir home;
	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nosound", "-skipintro", "-win", "-width", "640", "-height", "400",
		"+wait 70", "+startlossless", "+wait 70", "+stopmovie", "+lossless_recorder aPNG", "+startlossless", "+wait 70",
		"+stopmovie", "+quit"};
	options.home = home.path().string();
	options.display = true;
	const ProgramRun run = run_program(options);
	EXPECT_THAT(run.output, HasSubstr("Movie mode enabled (GIF)."));
	EXPECT_THAT(run.output, HasSubstr("Movie mode enabled (aPNG)."));

	const std::filesystem::path media = home.path() / "quelvarine" / "media"; // the game's own folder in the home
	const Animation gif = ReadGif(media / "gifs" / "quelvarine0000.gif");
	ASSERT_TRUE(gif.read) << gif.output << "\n" << run.output;
	EXPECT_EQ(gif.width, 320);
	EXPECT_EQ(gif.height, 200);
	EXPECT_EQ(gif.frames, ReportedFrames(run.output, "Animated gif closed"));
	// A busy machine's slow frames skip drawing, so some of the seventy tics give no picture.
	EXPECT_GE(gif.frames, 35) << run.output;
	EXPECT_LE(gif.frames, 71) << run.output;

	const std::filesystem::path apng_file = media / "slideshows" / "quelvarine0000.png";
	const Animation apng = ProbeApng(apng_file);
	ASSERT_TRUE(apng.read) << apng.output << "\n" << run.output;
	EXPECT_EQ(apng.width, 320);
	EXPECT_EQ(apng.height, 200);
	EXPECT_EQ(apng.frames, ReportedFrames(run.output, "Animated PNG closed"));
	EXPECT_GE(apng.frames, 35) << run.output;
	EXPECT_LE(apng.frames, 71) << run.output;
	const ProgramRun check = run_program({{"-q", apng_file.string()}, "", "", "", "/usr/bin/pngcheck"});
	EXPECT_TRUE(WIFEXITED(check.status) && WEXITSTATUS(check.status) == 0) << check.output;
}

} // namespace

} // namespace unity_media_lossless_display_test
