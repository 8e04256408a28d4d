/*
 * Runs the dialogue box from opening to closing. Setting a named speaker or a text goes through
 * Init, which marks the box active; Tick then slides it up, lets the typewriter reveal letters and
 * handles the button, and Draw paints whatever state Tick left. Dismiss only marks the box
 * inactive, so later ticks slide it down and Unset clears it at the end, while calling Unset
 * directly drops it at once. The K_ functions pass calls to the one shared g_dialogue.
 */
#include "hud/k_dialogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/z_zone.h"
#include "hud/k_hud.h"
#include "math/m_easing.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_tick.h"
#include "render/r_draw.h"
#include "render/r_things.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"

yrvo::Dialogue g_dialogue;

// Replacing the whole object also empties the picture cache, so the next Init looks the pictures
// up again.
void K_ResetDialogue()
{
	g_dialogue = yrvo::Dialogue{};
}

namespace yrvo
{

namespace
{
constexpr fixed16_t kLetterPause = 14 * FRACUNIT;

void Voice(int32_t sfx)
{
	if (hud_hooks.voice)
		hud_hooks.voice(sfx);
}

// Quotes and plus signs never earn the long pause. The cast matters because ispunct is undefined
// for negative char values.
bool Punctuation(char c)
{
	return std::ispunct(static_cast<unsigned char>(c)) && c != '"' && c != '+';
}

bool Blank(char c)
{
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}
} // namespace

// Stores the text reversed so that taking the next letter is a cheap pop from the end. The timer
// starts at a full pause: at normal speed the first letter appears on the 14th WriteText call.
void Dialogue::Typewriter::NewText(std::string_view newtext)
{
	text.clear();
	textDest.assign(newtext.rbegin(), newtext.rend());
	textTimer = kLetterPause;
	textSpeed = FRACUNIT;
	textDone = false;
	textLines = 1;
	syllable = true;
}

void Dialogue::Typewriter::WriteText()
{
	if (textDone)
		return;
	textTimer -= textSpeed;
	bool voiced = false;
	while (textTimer <= 0 && !textDest.empty())
	{
		const char c = textDest.back();
		textDest.pop_back();
		text += c;
		// The timer is left untouched, so the loop goes straight on and a code appears in the same
		// tic as the letter after it.
		if (static_cast<uint8_t>(c) >= 0x80)
			continue; // colour and glyph codes cost no time
		if (c == '\n')
			textLines++;
		// The end of the text counts as a line break, so closing punctuation also holds textDone
		// back for the long pause.
		const char next = textDest.empty() ? '\n' : textDest.back();
		// At most one letter a call reaches the voice, and syllable flips each time, so the blip
		// sounds on every second voiced call, starting with the first.
		if (!voiced && std::isgraph(static_cast<unsigned char>(c)))
		{
			voiced = true;
			if (syllable)
			{
				Voice(voiceSfx);
				syllable = false;
			}
			else
				syllable = true;
		}
		// A text ending in a dash, as in cut-off speech, skips the long pause: the next call
		// brings the timer back to zero and finishes.
		if (c == '-' && textDest.empty())
		{
			textTimer += textSpeed;
			break;
		}
		textTimer += Punctuation(c) && Blank(next) ? kLetterPause : FRACUNIT;
	}
	textDone = textDest.empty() && textTimer <= 0;
}

void Dialogue::Typewriter::CompleteText()
{
	while (!textDest.empty())
	{
		if (textDest.back() == '\n')
			textLines++;
		text += textDest.back();
		textDest.pop_back();
	}
	textTimer = 0;
	textDone = true;
}

void Dialogue::Typewriter::ClearText()
{
	text.clear();
	textDest.clear();
}

// Looks each name up once and keeps the pointer in the cache for later draws.
patch_t *Dialogue::Patch(const char *name)
{
	auto found = patchCache_.find(name);
	if (found == patchCache_.end())
		found = patchCache_.emplace(name, W_CachePatchName(name, ZT_HUDGFX)).first;
	return found->second;
}

void Dialogue::Init()
{
	if (patchCache_.empty())
		for (const char *name : {"TUTDIAGA", "TUTDIAGB", "TUTDIAGC", "TUTDIAGD", "TUTDIAGF", "TUTDIAGE", "TUTDIAG2"})
			Patch(name);
	active_ = true;
}

void Dialogue::SetSpeaker()
{
	speaker_.clear();
	portrait_ = nullptr;
	portraitColormap_ = nullptr;
	typewriter_.voiceSfx = Typewriter::kDefaultVoice;
}

// The box opens even when the skin is unknown; it then has no name or portrait and uses the
// default voice.
void Dialogue::SetSpeaker(const char *skinname, int32_t portrait)
{
	Init();
	const int32_t skin = skinname && *skinname ? R_SkinAvailable(skinname) : -1;
	if (skin < 0 || skin >= numskins)
	{
		SetSpeaker();
		return;
	}
	int32_t talk = -1;
	for (int32_t i = 0; i < NUMPLAYERSPRITES && talk < 0; i++)
		if (!std::strncmp(spr2names[i], "TALK", 4))
			talk = i;
	const spritedefinition_t *set = talk >= 0 ? &skins[skin].sprites[talk] : nullptr;
	portrait_ = nullptr;
	portraitColormap_ = nullptr;
	if (set && set->numframes > 0)
	{
		// Portrait numbers wrap around the frames and negative ones count as 0: with 3 frames,
		// portrait 5 shows frame 2.
		const uint64_t frame = static_cast<uint64_t>(std::max(portrait, 0)) % set->numframes;
		const uint32_t lump = set->framelist[frame].patchlump[0];
		if (lump != UINT32_MAX)
			portrait_ = W_CachePatchNum(static_cast<lumpnum_t>(lump), ZT_HUDGFX);
		portraitColormap_ = R_GetTranslationColormap(skin, skins[skin].prefcolor, GTC_CACHE);
	}
	speaker_ = skins[skin].realname;
	typewriter_.voiceSfx = skins[skin].soundsid[SKSKTALK];
}

void Dialogue::SetSpeaker(std::string_view name, patch_t *portrait, const uint8_t *colormap, int32_t voice)
{
	Init();
	if (name.empty())
	{
		SetSpeaker();
		return;
	}
	speaker_ = name;
	portrait_ = portrait;
	portraitColormap_ = colormap;
	typewriter_.voiceSfx = voice;
}

void Dialogue::NewText(std::string_view markup)
{
	Init();
	const std::string parsed = Draw::TextElement::Parse(markup);
	char *wrapped = V_ScaledWordWrap(290 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, 0, parsed.c_str());
	typewriter_.NewText(wrapped ? wrapped : parsed.c_str());
	// Freed only now because the typewriter has made its own copy of the wrapped text.
	Z_Free(wrapped);
}

// Reads the server player's command rather than the local player's, so that one player's button
// drives the box.
bool Dialogue::Held()
{
	return serverplayer >= 0 && serverplayer < MAXPLAYERS && (players[serverplayer].cmd.buttons & BT_LUAC);
}

void Dialogue::Tick()
{
	// Must come before heldLastTic_ is overwritten, or no press would ever register. Both are
	// sampled even while sliding, so a button held since the opening does not count as a new
	// press.
	const bool pressed = Pressed();
	heldLastTic_ = Held();
	if (active_)
	{
		if (slide_ < FRACUNIT)
		{
			// Seven steps reach 65534 of 65536, so an eighth tick fills the rest, and typing
			// begins on the tick after that.
			slide_ = std::min(slide_ + kSlideStep, FRACUNIT);
			return;
		}
	}
	else
	{
		if (slide_ == 0)
			return;
		if (slide_ <= kSlideStep)
			Unset();
		else
			slide_ -= kSlideStep;
		return;
	}
	// Typing runs before the button check, so a press on the tic that finishes the text dismisses
	// the box instead of completing it.
	typewriter_.WriteText();
	if (dismissable_ && pressed)
	{
		if (typewriter_.textDone)
			Dismiss();
		else
			typewriter_.CompleteText();
	}
}

// Leaves the speaker and slide alone so the name plate stays visible while the box moves down.
void Dialogue::Dismiss()
{
	active_ = false;
	typewriter_.ClearText();
}

void Dialogue::Unset()
{
	active_ = false;
	typewriter_.ClearText();
	SetSpeaker();
	slide_ = 0;
	era_ = 0;
}

fixed16_t Dialogue::SlideAmount(fixed16_t amount) const
{
	if (slide_ == 0)
		return 0;
	if (slide_ >= FRACUNIT)
		return amount;
	return Easing_OutCubic(slide_, 0, amount);
}

void Dialogue::Draw()
{
	if (slide_ == 0)
		return;
	constexpr uint32_t kPatchFlags = V_SNAPTOBOTTOM | V_FLIP | V_VFLIP;
	constexpr uint32_t kFlags = V_SNAPTOBOTTOM;
	// The box's bottom edge: 278 when closed, easing up to 200 when fully open.
	const int32_t y = 200 + (78 - FixedInt(Easing_OutCubic(slide_, 0, 78 * FRACUNIT)));
	const auto patch = [](int32_t x, int32_t py, uint32_t flags, patch_t *p, const uint8_t *colormap = nullptr) {
		if (p)
			V_DrawStretchyFixedPatch(x * FRACUNIT, py * FRACUNIT, FRACUNIT, FRACUNIT, flags, p, colormap);
	};
	const auto fill = [](int32_t x, int32_t fy, int32_t w, int32_t h, int32_t colour) {
		V_DrawFill(x, fy, w, h, static_cast<int32_t>(static_cast<uint32_t>(colour) | kFlags));
	};

	const bool frozen = (consoleplayer >= 0 && consoleplayer < MAXPLAYERS && players[consoleplayer].nocontrol) ||
		P_LevelIsFrozen();
	patch(320, y, kPatchFlags | (frozen ? 0u : static_cast<uint32_t>(V_30TRANS)), Patch("TUTDIAGA"));
	patch(320, y, kPatchFlags, Patch("TUTDIAGB"));
	int32_t e = -6;
	if (portrait_)
	{
		patch(320, y, kPatchFlags, Patch("TUTDIAGC"));
		patch(278, y - 73, kFlags, portrait_, portraitColormap_);
		e = -45;
	}

	int32_t strip = 320 + e;
	if (!speaker_.empty())
	{
		const int32_t pad = portrait_ ? -3 : 4;
		int32_t w = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, 1, speaker_.c_str()) / FRACUNIT;
		// Widens the plate to fit the 8-unit border tiles. With a portrait, a 50-unit name grows
		// to 53, since 53 - 3 + 6 is 56; the tiles then land on the same columns whatever the
		// name's length.
		while ((w + pad + 6) % 8)
			w++;
		int32_t start = 320 + e - w, width = w - 3;
		if (!portrait_)
		{
			fill(320 + e - 3, y - 36, 2, 14, 235);
			start = 320 + (e - 3) - (w + 3);
			width = w + 5;
		}
		if (width > 0)
		{
			fill(start, y - 39, width, 3, 235);
			fill(start, y - 49, width, 11, 240);
			V_DrawStringScaled((start + pad) * FRACUNIT, (y - 48) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, kFlags,
				nullptr, 1, speaker_.c_str());
		}
		patch(start - 5, y - 36, kPatchFlags, Patch("TUTDIAGD"));
		fill(start - 5, y - 50, 5, 14, 235);
		patch(start, y - 36, kPatchFlags, Patch("TUTDIAGF"));
		strip = start - 5;
	}
	int32_t x = strip;
	// Tiles the top border leftwards from the plate until past x = -134, then caps it with the end
	// piece.
	do
	{
		x -= 8;
		patch(x, y - 36, kPatchFlags, Patch("TUTDIAGD"));
	} while (x > -134);
	patch(x - 8, y - 36, kPatchFlags, Patch("TUTDIAGE"));

	V_DrawStringScaled(10 * FRACUNIT, (y - 35) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, kFlags, nullptr, 0,
		typewriter_.text.c_str());

	if (dismissable_)
	{
		if (typewriter_.textDone)
			patch(306, y - 12, kFlags, Patch("TUTDIAG2"));
		buttonpair_t pair{};
		if (K_ButtonPair(static_cast<int32_t>(Draw::Button::r), 0, &pair))
		{
			// The button animates only when a press would dismiss the box; while text is typing or
			// the button is held it is drawn in its plain state.
			if (Held() || !typewriter_.textDone)
				K_drawButton(3 * FRACUNIT, (y - 55) * FRACUNIT, kFlags, pair, Held());
			else
				K_drawButtonAnim(3 * FRACUNIT, (y - 55) * FRACUNIT, kFlags, pair, static_cast<uint32_t>(leveltime));
		}
	}
}

} // namespace yrvo

void K_TickDialogue()
{
	g_dialogue.Tick();
}

void K_DrawDialogue()
{
	g_dialogue.Draw();
}

void K_UnsetDialogue()
{
	g_dialogue.Unset();
}

fixed16_t K_GetDialogueSlide(fixed16_t amount)
{
	return g_dialogue.SlideAmount(amount);
}
