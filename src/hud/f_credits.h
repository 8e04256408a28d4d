// The credits' definitions: the "credits_def" lump's slides, their pages and
// their scroll lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum credits_slide_kind_e : int32_t
{
	CRED_TYPE_SCROLL,
	CRED_TYPE_SLIDE,
	CRED_TYPE_TITLEDROP,
	CRED_TYPE_MARNOTH,
	CRED_TYPE_PELMORIN,
};

struct credits_slide_s
{
	int32_t type = CRED_TYPE_SCROLL;
	std::string label;
	std::vector<std::string> strings;
	int32_t height = 0;         // of the lines, in units
	bool demo = false;          // a staff replay follows the slide
	int32_t fade_out_music = 0; // ms
};

// The slides of the credits, read at start-up.
extern std::vector<credits_slide_s> g_credits_slides;

// Reads a "credits_def" document into slides; false with the library's
// message (or the lump format's) in error.
bool F_ParseCreditsDefinitions(const char *text, std::size_t size, std::vector<credits_slide_s> &slides,
	std::string &error);
// Takes a "credits_def" lump of an archive added while the game runs: a bad
// one is refused with a warning and the slides stay as they were; true when
// taken.
bool F_TakeRuntimeCreditsDefinitions(const char *text, std::size_t size);
// The pages of a "slide" slide's lines: at most four lines a page.
std::vector<std::vector<std::string>> F_CreditsPages(const std::vector<std::string> &lines);
// The scroll steps at which a "scroll" slide of that height stops.
uint64_t F_CreditsScrollMax(int32_t height);
// Forgets the slides (the archives are going away).
void F_ResetCreditsDefinitions();
