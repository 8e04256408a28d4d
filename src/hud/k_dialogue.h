// The dialogue box: a speaker's plate and portrait over text that types itself
// letter by letter with a voice blip, sliding up from the bottom of the screen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "math/m_fixed.h"

struct patch_t;

namespace yrvo
{

class Dialogue
{
public:
	// Types a text one letter a tic, pausing at punctuation; also the first-run
	// screens' typing, which they complete at once on input.
	class Typewriter
	{
	public:
		void NewText(std::string_view text);
		void WriteText();
		void CompleteText();
		void ClearText();

		std::string text;     // typed so far
		std::string textDest; // still to type, reversed: the next letter is last
		fixed16_t textTimer = 0;
		fixed16_t textSpeed = FRACUNIT;
		bool textDone = true;
		int32_t textLines = 1;
		int32_t voiceSfx = kDefaultVoice;
		bool syllable = true;

		static constexpr int32_t kDefaultVoice = 1380; // "ktalk"
	};

	void SetSpeaker();
	void SetSpeaker(const char *skinname, int32_t portrait);
	void SetSpeaker(std::string_view name, patch_t *portrait, const uint8_t *colormap, int32_t voice);
	void NewText(std::string_view markup);

	bool Active() const { return active_; }
	bool TextDone() const { return typewriter_.textDone; }
	bool Dismissable() const { return dismissable_; }
	void SetDismissable(bool dismissable) { dismissable_ = dismissable; }
	const Typewriter &typewriter() const { return typewriter_; }
	const std::string &speaker() const { return speaker_; }
	fixed16_t slide() const { return slide_; }

	void Tick();
	void Draw();
	void Dismiss();
	void Unset();
	fixed16_t SlideAmount(fixed16_t amount) const;
	int32_t GetNewEra() { return ++era_; }
	bool EraIsValid(int32_t era) const { return era == era_; }

	static constexpr fixed16_t kSlideStep = 9362; // one seventh: 7 tics to open

private:
	void Init();
	patch_t *Patch(const char *name);
	static bool Held();
	// Held now and not at the last tic. The player's last command cannot
	// tell: the players' think has made it this tic's by the time the box ticks.
	bool Pressed() const { return Held() && !heldLastTic_; }

	Typewriter typewriter_;
	int32_t era_ = 0;
	std::string speaker_;
	patch_t *portrait_ = nullptr;
	const uint8_t *portraitColormap_ = nullptr;
	std::map<std::string, patch_t *> patchCache_;
	bool active_ = false;
	fixed16_t slide_ = 0;
	bool dismissable_ = false;
	bool heldLastTic_ = false;
};

} // namespace yrvo

extern yrvo::Dialogue g_dialogue;
// Drops the box and its queued lines.
void K_ResetDialogue();
