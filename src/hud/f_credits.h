// The credits: the "credits_def" lump's slides, their pages and scroll
// lengths, and the sequence that shows them slide by slide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/m_fixed.h"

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
// An archive added while the game runs: its "credits_def", if it has one, is
// refused with a warning (the credits are read once, at start-up).
void F_RefuseAddedCreditsDefinitions(uint16_t wadnum);
// The pages of a "slide" slide's lines: at most four lines a page.
std::vector<std::vector<std::string>> F_CreditsPages(const std::vector<std::string> &lines);
// The scroll steps at which a "scroll" slide of that height stops.
uint64_t F_CreditsScrollMax(int32_t height);
// Forgets the slides (the archives are going away).
void F_ResetCreditsDefinitions();
// Reads the credits' definitions (at start-up).
void F_LoadCreditsDefinitions();

// A sparkle thrown off a line as it slides in.
struct credits_star_s
{
	fixed16_t x, y, momx, momy;
	int32_t frame;
};

// The running sequence.
struct credits_s
{
	std::size_t slide = 0;
	std::vector<uint16_t> demosplayed; // maps whose staff replay this run showed
	bool fastforward = false;
	std::vector<credits_star_s> stars;
	fixed16_t transition = 0, prevtransition = 0; // of a "slide" slide's page
	bool leaving = false;                         // the page leaves, else enters
	int32_t tics = 0;                             // since the slide began
	std::vector<std::vector<std::string>> pages;
	std::size_t page = 0;
	int32_t hold = 0;
	uint64_t scroll = 0, prevscroll = 0;
	int32_t memorialfade = 0; // 0 to 8
	int32_t wait = 0;         // before the next slide, once this one is complete
	int32_t inputdelay = 0;   // before the fast-forward button counts
	int32_t demoexit = 0;
	bool firsttic = false;
};
extern credits_s g_credits;

// What the credits need of the audio and the menus, installed at start-up; an
// unset field does nothing.
struct credits_hooks_t
{
	void (*start_music)();                            // every tune and sound stopped, the credits' song started once
	void (*update_music)();                           // the title's song, looping, once the credits' song has ended
	void (*fade_out_music)(int32_t ms);               // fades the playing music out
	bool (*fast_forward_held)();                      // the first player's confirm, held with no menu open
	bool (*skip_pressed)();                           // the same pressed this tic: a credits replay hurries to its end
	void (*scale_sound_volume)(int32_t thirtyfirsts); // the sound effects at that part of their volume
};
extern credits_hooks_t credits_hooks;

// Starts the credits (or the scripted cutscene that stands for them).
void F_StartCredits();
// The sequence's state as a start leaves it, without starting.
void F_CreditsReset();
// Advances the credits by one tic.
void F_CreditTicker();
// Draws the credits.
void F_CreditDrawer();
// Carries out a deferred credits continuation.
void F_ContinueCredits();
// Asks for the credits to go on at the next tic (a credits replay ended).
void F_DeferContinueCredits();
// Whether the credits wait to go on.
bool F_IsDeferredContinueCredits();
// Ends the credits replay when it is over.
void F_TickCreditsDemoExit();
// The credits' music step alone: their song gives way to the title's once it has ended (also under a credits replay).
void F_ConsiderCreditsMusicUpdate();
// The fade strength of the credits replay's end; negative for none.
int32_t F_CreditsDemoExitFade();
// Where a "slide" slide's line stands off its place: sliding in from the
// outside as the transition grows, or out to the other side while leaving (a
// left line's offset; a right line's is its negative).
fixed16_t F_CreditsLineOffset(fixed16_t transition, bool leaving);
// The y of a page's first line of that many lines, under a caption or not.
int32_t F_CreditsPageTop(std::size_t lines, bool captioned);
