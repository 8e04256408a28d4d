// The typewriter, cutscenes and the in-level text prompts.

#include <algorithm>
#include <cstring>
#include <string>

#include "console/con_display.h"
#include "console/console.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "audio/s_sound.h"
#include "game/d_main.h"
#include "game/f_draw.h"
#include "game/f_finale.h"
#include "game/f_local.h"
#include "game/g_game.h"
#include "info/info_maincfg.h"
#include "info/info_scenes.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "world/p_specials.h"

namespace
{

// ---------------------------------------------------------------- the typewriter

constexpr std::size_t DISPTEXTSIZE = 1024;
constexpr uint8_t TEXT_END = '#';
constexpr uint8_t SPEED_FIRST = 0xA0, SPEED_LAST = 0xAF;
constexpr uint8_t PAUSE_FIRST = 0xB0, PAUSE_LAST = 0xD2;

struct typewriter_t
{
	const char *basetext;
	std::size_t baselength; // of basetext, up to its terminator
	std::size_t baseptr;
	char disptext[DISPTEXTSIZE];
	std::size_t writeptr;
	uint8_t textspeed;
	int32_t textcount;
	bool boostspeed;
	uint32_t lasttextwrite;
};
typewriter_t tw;

// A byte typed as it is and counted: not the end, a code or a colour.
bool IsPlainCharacter(uint8_t c)
{
	return c != 0 && c != TEXT_END && c < 0x80;
}

// IsPlainCharacter for eight bytes at once (each byte tested without a branch).
bool EightPlainCharacters(const char *text)
{
	constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
	uint64_t word;
	std::memcpy(&word, text, sizeof word);
	const auto anyzero = [](uint64_t w) { return (w - ones) & ~w & highs; };
	return !((word & highs) | anyzero(word) | anyzero(word ^ (ones * TEXT_END)));
}

// The length of the run of plain characters from `from`, at most limit; whole
// words first while the text holds eight more characters.
std::size_t CopyPlainRun(const char *from, char *to, std::size_t limit, std::size_t textleft)
{
	std::size_t run = 0;
	for (; run + 8 <= limit && run + 8 <= textleft && EightPlainCharacters(from + run); run += 8)
		std::memcpy(to + run, from + run, 8);
	for (; run < limit && IsPlainCharacter(static_cast<uint8_t>(from[run])); run++)
		to[run] = from[run];
	return run;
}

// Characters to write this tic at the speed.
int32_t CharactersPerTic(uint8_t speed)
{
	return speed < 7 ? 8 - speed : 1;
}

// ---------------------------------------------------------------- cutscene and prompt state

constexpr int32_t NONE = 0x7FFFFFFF;

struct playback_t
{
	int32_t cutnum = NONE;
	int32_t scenenum = NONE;
	int32_t picnum;
	int32_t picxpos, picypos;
	int32_t textxpos, textypos;
	bool cutsceneover;
	bool runningprecutscene;
	bool precutresetplayer;
	// Prompts.
	bool promptactive;
	mobj_t *promptmo; // counted
	int16_t promptpostexectag;
	bool promptblockcontrols;
	int32_t callpromptnum = NONE;
	int32_t callpagenum = NONE;
	int32_t numpics;
	int32_t picmode;
	int32_t pictoloop;
	char *promptpagetext;
	bool promptheld; // a press button was held the tic before
};
playback_t pb;

// Whether the slot may steer a cutscene or prompt.
bool MaySteer(int32_t slot)
{
	if (!playeringame[slot])
		return false;
	return !netgame || slot == serverplayer || IsPlayerAdmin(slot);
}

// ---------------------------------------------------------------- cutscenes

const cutscene_t *Cutscene()
{
	if (pb.cutnum < 0 || pb.cutnum >= MAXCUTSCENES)
		return nullptr;
	return cutscenes[pb.cutnum];
}

const scene_t *Scene()
{
	const cutscene_t *cutscene = Cutscene();
	if (!cutscene || pb.scenenum < 0 || pb.scenenum >= std::min(cutscene->numscenes, MAXSCENES))
		return nullptr;
	return &cutscene->scenes[pb.scenenum];
}

// The typewriter, the picture and the text position set for the current scene.
void EnterScene()
{
	const scene_t *scene = Scene();
	F_StartTyping(scene ? scene->text : nullptr, 9, 17);
	pb.picnum = 0;
	g_finale.timetonext = 0;
	g_finale.stoptimer = 0;
	if (!scene)
		return;
	pb.picxpos = scene->xcoord[0];
	pb.picypos = scene->ycoord[0];
	g_finale.animtimer = scene->picduration[0];
	pb.textxpos = scene->textxpos;
	pb.textypos = scene->textypos;
}

// Moves to the scene's next picture; false when there is none.
bool NextScenePicture(const scene_t &scene)
{
	if (pb.picnum >= MAXPICS - 1 || !scene.picname[pb.picnum + 1][0])
		return false;
	pb.picnum++;
	pb.picxpos = scene.xcoord[pb.picnum];
	pb.picypos = scene.ycoord[pb.picnum];
	g_finale.animtimer = scene.picduration[pb.picnum];
	return true;
}

// ---------------------------------------------------------------- prompts

textpage_t *Page()
{
	if (pb.cutnum < 0 || pb.cutnum >= MAX_PROMPTS || !textprompts[pb.cutnum])
		return nullptr;
	textprompt_t *prompt = textprompts[pb.cutnum];
	if (pb.scenenum < 0 || pb.scenenum >= std::min(prompt->numpages, MAX_PAGES))
		return nullptr;
	return &prompt->page[pb.scenenum];
}

int32_t PromptLines(const textpage_t &page)
{
	return page.lines ? page.lines : 4;
}

bool HasIcon(const textpage_t &page)
{
	char name[PROMPTICONNAMELEN + 1] = {};
	std::memcpy(name, page.iconname, PROMPTICONNAMELEN);
	return name[0] && W_LumpExists(name);
}

// The text area's left and right edge.
void TextArea(const textpage_t &page, int32_t *left, int32_t *right)
{
	const int32_t iconsize = 12 * PromptLines(page);
	*left = 4;
	*right = 316;
	if (!HasIcon(page))
		return;
	if (page.rightside)
		*right -= iconsize;
	else
		*left += iconsize;
}

void SetUpPage()
{
	textpage_t &page = *Page();
	g_finale.timetonext = page.timetonext ? page.timetonext : 3;
	F_PreparePageText(page.text);
	pb.picnum = std::min<int32_t>(page.pictostart, MAXPICS - 1);
	pb.numpics = std::min<int32_t>(page.numpics, MAXPICS);
	pb.picmode = page.picmode;
	pb.pictoloop = page.pictoloop > 0 ? page.pictoloop - 1 : 0;
	pb.picxpos = page.xcoord[pb.picnum];
	pb.picypos = page.ycoord[pb.picnum];
	g_finale.animtimer = page.picduration[pb.picnum];
}

bool PromptDefined(int32_t prompt)
{
	return prompt >= 0 && prompt < MAX_PROMPTS && textprompts[prompt];
}

// Holds the player still for a page with blocked controls.
void FreezePlayer(player_t &player, bool holdstate)
{
	player.nocontrol = 1;
	if (!holdstate || !player.mo || P_MobjWasRemoved(player.mo))
		return;
	if (player.mo->state == &states[S_ZUDA_STILL] && player.mo->tics != -1)
		player.mo->tics++;
}

bool IsLocalPlayer(int32_t slot)
{
	for (int32_t i = 0; i <= splitscreen && i < 4; i++)
		if (g_localplayers[i] == slot)
			return true;
	return false;
}

// Moves the page's picture on when its time is up.
void TickPromptPicture(const textpage_t &page)
{
	if (pb.picnum < 0 || pb.picnum >= std::min(pb.numpics, MAXPICS))
		return;
	if (g_finale.animtimer <= 0 || --g_finale.animtimer > 0)
		return;
	if (pb.picnum + 1 < std::min(pb.numpics, MAXPICS) && page.picname[pb.picnum + 1][0])
		pb.picnum++;
	else if (pb.picmode == 1)
		pb.picnum = std::clamp(pb.pictoloop, 0, MAXPICS - 1);
	else if (pb.picmode == 2)
	{
		pb.picnum = -1;
		return;
	}
	pb.picxpos = page.xcoord[pb.picnum];
	pb.picypos = page.ycoord[pb.picnum];
	g_finale.animtimer = page.picduration[pb.picnum];
}

// A picture of a scene or page: its name terminated.
void PictureName(const char (&src)[PICNAMELEN], char (&out)[PICNAMELEN + 1])
{
	std::memcpy(out, src, PICNAMELEN);
	out[PICNAMELEN] = '\0';
}

} // namespace

// ---------------------------------------------------------------- the typewriter

void F_ResetTypewriter()
{
	tw = {};
}

void F_StartTyping(const char *text, uint8_t speed, int32_t wait)
{
	tw.basetext = text;
	tw.baselength = text ? std::strlen(text) : 0;
	tw.baseptr = 0;
	std::memset(tw.disptext, 0, sizeof tw.disptext);
	tw.writeptr = 0;
	tw.textspeed = speed;
	tw.textcount = wait;
	tw.boostspeed = false;
}

void F_SetTypingBoost(bool boost)
{
	tw.boostspeed = boost;
}

const char *F_TypedText()
{
	return tw.disptext;
}

namespace
{

// How a tic's typing ended.
enum class TicEnd
{
	kTyped,  // the tic's characters are written
	kPaused, // a pause code stopped it
	kEnded,  // the text or the display buffer ran out
};

// The boosted tic's common case: the next eight characters plain, with room
// for them, copied as one word. False (nothing written) otherwise.
bool TypeEightPlainCharacters()
{
	const char *from = tw.basetext + tw.baseptr;
	if (DISPTEXTSIZE - 1 - tw.writeptr < 8 || tw.baselength - tw.baseptr < 8 || !EightPlainCharacters(from))
		return false;
	std::memcpy(tw.disptext + tw.writeptr, from, 8);
	tw.writeptr += 8;
	tw.baseptr += 8;
	return true;
}

// Types count characters, following the codes on the way. Kept out of line:
// the common tic (TypeEightPlainCharacters) needs none of its registers.
[[gnu::noinline]] TicEnd TypeCharacters(int32_t count)
{
	while (count > 0)
	{
		// A run of plain characters goes over at once, copied as it is read.
		const char *from = tw.basetext + tw.baseptr;
		char *to = tw.disptext + tw.writeptr;
		const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(count),
			DISPTEXTSIZE - 1 - tw.writeptr);
		const std::size_t run = CopyPlainRun(from, to, limit, tw.baselength - tw.baseptr);
		tw.writeptr += run;
		tw.baseptr += run;
		count -= static_cast<int32_t>(run);
		if (count == 0)
			break;
		const uint8_t c = static_cast<uint8_t>(tw.basetext[tw.baseptr]);
		if (!c || c == TEXT_END)
			return TicEnd::kEnded;
		if (tw.writeptr >= DISPTEXTSIZE - 1)
			return TicEnd::kEnded; // the display buffer is full: the rest is not typed
		tw.baseptr++;
		if (c >= SPEED_FIRST && c <= SPEED_LAST)
		{
			tw.textspeed = static_cast<uint8_t>(c - SPEED_FIRST);
			continue;
		}
		if (c >= PAUSE_FIRST && c <= PAUSE_LAST)
		{
			tw.textcount = c - (PAUSE_FIRST - 1);
			return TicEnd::kPaused;
		}
		tw.disptext[tw.writeptr++] = static_cast<char>(c);
		if (c < 0x80)
			count--;
	}
	return TicEnd::kTyped;
}

} // namespace

bool F_WriteText()
{
	const uint32_t now = I_GetTime();
	if (now == tw.lasttextwrite)
		return true;
	tw.lasttextwrite = now;
	int32_t count;
	if (tw.boostspeed)
		count = 8;
	else
	{
		if (tw.textcount-- > 0)
			return true;
		count = CharactersPerTic(tw.textspeed);
	}
	if (!tw.basetext)
		return false;
	if (count != 8 || !TypeEightPlainCharacters())
	{
		const TicEnd end = TypeCharacters(count);
		if (end != TicEnd::kTyped)
			return end == TicEnd::kPaused;
	}
	if (tw.textcount < 0)
		tw.textcount = tw.textspeed > 7 ? tw.textspeed - 7 : 0;
	return true;
}

// ---------------------------------------------------------------- cutscenes

void F_ResetCutscenes()
{
	Z_Free(pb.promptpagetext);
	pb = {}; // the prompt's object went with the level: no reference to give back
	F_ResetTypewriter();
}

int32_t F_CutsceneNumber()
{
	return gamestate == GS_CUTSCENE && Cutscene() ? pb.cutnum : -1;
}

void F_BeginCutscene(int32_t number, bool precutscene, bool resetplayer)
{
	if (wipegamestate == GS_CUTSCENE)
		wipegamestate = WIPEGAMESTATE_FORCE;
	G_SetGamestate(GS_CUTSCENE);
	gameaction = GA_NOTHING;
	paused = 0;
	CON_ToggleOff();
	pb.cutnum = number;
	pb.scenenum = 0;
	EnterScene();
	pb.cutsceneover = false;
	pb.runningprecutscene = precutscene;
	pb.precutresetplayer = resetplayer;
	g_finale.keypressed = false;
	g_finale.finalecount = 0;
	S_StopSounds();
}

void F_StartCustomCutscene(int32_t number, bool precutscene, bool resetplayer)
{
	if (number < 0 || number >= MAXCUTSCENES || !cutscenes[number])
		return;
	F_BeginCutscene(number, precutscene, resetplayer);
}

void F_CutsceneTicker()
{
	const scene_t *scene = Scene();
	if (pb.cutsceneover || !scene)
		return;
	g_finale.finalecount++;
	tw.boostspeed = false;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!MaySteer(i) || !(players[i].cmd.buttons & (BT_ACCELERATE | BT_BRAKE)))
			continue;
		g_finale.keypressed = false;
		tw.boostspeed = true;
		if (g_finale.timetonext)
			g_finale.timetonext = 2;
	}
	if (g_finale.animtimer > 0 && --g_finale.animtimer == 0 && !NextScenePicture(*scene))
		g_finale.timetonext = 2;
	if (g_finale.timetonext > 0)
	{
		g_finale.timetonext--;
		g_finale.stoptimer++;
		if (g_finale.timetonext == 1 && g_finale.stoptimer > 2)
		{
			if (pb.scenenum + 1 >= std::min(Cutscene()->numscenes, MAXSCENES))
			{
				F_EndCutScene();
				return;
			}
			pb.scenenum++;
			EnterScene();
		}
		return;
	}
	g_finale.stoptimer++;
	if (!F_WriteText())
		g_finale.timetonext = 176;
}

void F_EndCutScene()
{
	pb.cutsceneover = true;
	if (pb.runningprecutscene)
	{
		if (server)
			D_MapChange(gamemap, gametype, false, pb.precutresetplayer, 0, true, false);
	}
	else if (g_credits_cutscene && pb.cutnum == g_credits_cutscene - 1)
	{
		F_InitGameEvaluation();
		F_StartGameEvaluation();
	}
	else if (introtoplay && pb.cutnum == introtoplay - 1)
		D_StartTitle();
	else
		G_NextLevel();
}

void F_CutsceneDrawer()
{
	V_DrawFill(0, 0, 320, 200, 31);
	const scene_t *scene = Scene();
	if (!scene)
		return;
	if (pb.picnum >= 0 && pb.picnum < MAXPICS && scene->picname[pb.picnum][0])
	{
		char name[PICNAMELEN + 1];
		PictureName(scene->picname[pb.picnum], name);
		const fixed16_t scale = scene->pichires[pb.picnum] ? FRACUNIT / 2 : FRACUNIT;
		F_DrawPicture(name, pb.picxpos * FRACUNIT, pb.picypos * FRACUNIT, scale, 0);
	}
	F_DrawString(FONT_HUD, ALIGN_LEFT, pb.textxpos * FRACUNIT, pb.textypos * FRACUNIT, 0, tw.disptext);
}

bool F_CutsceneResponder(inputevent_t *ev)
{
	if (introtoplay && pb.cutnum == introtoplay - 1)
		return F_IntroResponder(ev);
	return false;
}

// ---------------------------------------------------------------- prompts

void F_StartTextPrompt(int32_t promptnum, int32_t pagenum, mobj_t *mo, uint16_t postexectag, bool blockcontrols)
{
	if (splitscreen && pb.promptactive && pb.callpromptnum == promptnum && pb.callpagenum == pagenum)
		return;
	bool haspage = false;
	if (!netgame)
	{
		g_finale = {};
		P_SetTarget2(&pb.promptmo, mo);
		pb.promptpostexectag = static_cast<int16_t>(postexectag);
		pb.promptblockcontrols = blockcontrols;
		pb.callpromptnum = promptnum;
		pb.callpagenum = pagenum;
		pb.cutnum = promptnum;
		pb.scenenum = pagenum;
		haspage = PromptDefined(promptnum) && pagenum >= 0 && pagenum < MAX_PAGES &&
			pagenum < textprompts[promptnum]->numpages;
	}
	else
	{
		// A networked game shows no prompt; its tag still fires.
		P_SetTarget2(&pb.promptmo, mo);
		pb.promptpostexectag = static_cast<int16_t>(postexectag);
	}
	if (haspage)
	{
		pb.promptactive = true;
		SetUpPage();
		return;
	}
	pb.promptactive = false;
	F_EndTextPrompt(true, false);
}

void F_PreparePageText(const char *text)
{
	const textpage_t *page = Page();
	int32_t left = 4, right = 316;
	if (page)
		TextArea(*page, &left, &right);
	Z_Free(pb.promptpagetext);
	if (text && text[0])
		pb.promptpagetext = V_ScaledWordWrap((right - left) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, FONT_HUD,
			text);
	else
		pb.promptpagetext = static_cast<char *>(Z_Calloc(1, ZT_STATIC, nullptr));
	F_StartTyping(pb.promptpagetext, page && page->textspeed ? page->textspeed : 7, 0);
}

bool F_GetPromptPageByNamedTag(const char *tag, int32_t *promptnum, int32_t *pagenum)
{
	*promptnum = *pagenum = -1;
	if (!tag || !tag[0])
		return false;
	for (int32_t p = gametype == GT_TUTORIAL ? 200 : 0; p < MAX_PROMPTS; p++)
	{
		if (!textprompts[p])
			continue;
		const int32_t pages = std::min(textprompts[p]->numpages, MAX_PAGES);
		for (int32_t n = 0; n < pages; n++)
		{
			if (std::strncmp(textprompts[p]->page[n].tag, tag, PROMPTTAGLEN - 1) == 0)
			{
				*promptnum = p;
				*pagenum = n;
				return true;
			}
		}
	}
	CONS_Debug(DBG_GAMELOGIC, "Text prompt: Can't find a page with named tag %s or suffixed tag %s\n", tag, tag);
	return false;
}

void F_AdvanceToNextPage()
{
	const textpage_t *page = Page();
	if (!page)
	{
		F_EndTextPrompt(false, false);
		return;
	}
	int32_t nextprompt = page->nextprompt ? page->nextprompt - 1 : -1;
	int32_t nextpage = page->nextpage ? page->nextpage - 1 : -1;
	if (page->nexttag[0])
	{
		char tag[PROMPTTAGLEN + 1] = {};
		std::memcpy(tag, page->nexttag, PROMPTTAGLEN);
		if (!F_GetPromptPageByNamedTag(tag, &nextprompt, &nextpage))
		{
			F_EndTextPrompt(false, false);
			return;
		}
	}
	if (!PromptDefined(nextprompt))
		nextprompt = -1;
	const bool changed = nextprompt >= 0 && nextprompt != pb.cutnum;
	if (nextprompt >= 0)
		pb.cutnum = nextprompt;
	bool haspage;
	if (nextpage < 0)
	{
		if (changed)
		{
			pb.scenenum = 0;
			haspage = textprompts[pb.cutnum]->numpages > 0;
		}
		else
		{
			const int32_t pages = PromptDefined(pb.cutnum) ? textprompts[pb.cutnum]->numpages : 0;
			haspage = pb.scenenum < MAX_PAGES - 1 && pb.scenenum + 1 < pages;
			pb.scenenum++;
		}
	}
	else
	{
		haspage = PromptDefined(pb.cutnum) && nextpage < MAX_PAGES && nextpage < textprompts[pb.cutnum]->numpages;
		pb.scenenum = nextpage;
	}
	if (haspage)
		SetUpPage();
	else
		F_EndTextPrompt(false, false);
}

void F_EndTextPrompt(bool forceexec, bool noexec)
{
	const bool wasactive = pb.promptactive;
	pb.promptactive = false;
	pb.callpromptnum = pb.callpagenum = NONE;
	mobj_t *mo = pb.promptmo && !P_MobjWasRemoved(pb.promptmo) ? pb.promptmo : nullptr;
	if (wasactive && mo && mo->player && pb.promptblockcontrols)
		mo->reactiontime = 8;
	if (!noexec && (wasactive || forceexec) && pb.promptpostexectag)
	{
		const bool inmove = g_tm.thing != nullptr;
		if (!inmove)
			P_MapStart();
		P_LinedefExecute(pb.promptpostexectag, mo, nullptr);
		if (!inmove)
			P_MapEnd();
	}
	P_SetTarget2(&pb.promptmo, static_cast<mobj_t *>(nullptr));
}

bool F_PromptActive()
{
	return pb.promptactive;
}

void F_TextPromptTicker()
{
	if (!pb.promptactive || paused || P_AutoPause())
		return;
	const textpage_t *page = Page();
	if (!page)
	{
		F_EndTextPrompt(false, false);
		return;
	}
	g_finale.finalecount++;
	tw.boostspeed = false;
	g_finale.skullAnimCounter = g_finale.skullAnimCounter > 1 ? g_finale.skullAnimCounter - 1 : 8;

	int32_t steering[MAXPLAYERS];
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS && (splitscreen || count == 0); i++)
		if (MaySteer(i))
			steering[count++] = i;

	if (page->timetonext)
	{
		if (pb.promptblockcontrols)
			for (int32_t k = 0; k < count; k++)
				if (IsLocalPlayer(steering[k]))
					FreezePlayer(players[steering[k]], true);
		if (--g_finale.timetonext <= 0)
		{
			F_AdvanceToNextPage();
			if (!pb.promptactive)
				return;
		}
		F_WriteText();
	}
	else
	{
		bool held = false;
		for (int32_t k = 0; k < count; k++)
		{
			player_t &player = players[steering[k]];
			if (pb.promptblockcontrols)
				FreezePlayer(player, false);
			held = held || (player.cmd.buttons & (BT_ACCELERATE | BT_DRIFT | BT_BRAKE));
		}
		const bool newpress = held && !pb.promptheld;
		pb.promptheld = held;
		if (held)
		{
			if (g_finale.timetonext >= 2)
				g_finale.timetonext--;
			else if (tw.baseptr > 0)
				tw.boostspeed = true;
		}
		if (newpress && g_finale.timetonext == 0)
		{
			F_AdvanceToNextPage();
			if (!pb.promptactive)
				return;
			S_StartSound(nullptr, sfx_menu1);
		}
		page = Page();
		const bool done = !page || !page->text || !pb.promptpagetext[0] || !F_WriteText();
		if (done)
			g_finale.timetonext = pb.promptblockcontrols ? 0 : 1;
	}
	page = Page();
	if (page)
		TickPromptPicture(*page);
}

void F_TextPromptDrawer()
{
	const textpage_t *page = pb.promptactive ? Page() : nullptr;
	if (!page)
		return;
	const int32_t lines = PromptLines(*page);
	const int32_t boxtop = 200 - 12 * lines;
	if (pb.picnum >= 0 && pb.picnum < std::min(pb.numpics, MAXPICS) && page->picname[pb.picnum][0])
	{
		char name[PICNAMELEN + 1];
		PictureName(page->picname[pb.picnum], name);
		const fixed16_t scale = page->pichires[pb.picnum] ? FRACUNIT / 2 : FRACUNIT;
		F_DrawPicture(name, pb.picxpos * FRACUNIT, pb.picypos * FRACUNIT, scale, 0);
	}
	V_DrawPromptBack(2 * lines, page->backcolor);
	if (HasIcon(*page))
	{
		char icon[PROMPTICONNAMELEN + 1] = {};
		std::memcpy(icon, page->iconname, PROMPTICONNAMELEN);
		int32_t width, height;
		F_PictureSize(icon, &width, &height);
		const int32_t side = 12 * lines - 4;
		if (width > 0 && height > 0)
		{
			const fixed16_t scale = FixedDiv(side * FRACUNIT, std::max(width, height) * FRACUNIT);
			const int32_t iconx = page->rightside ? 320 - 12 * lines : 4;
			fixed16_t x = iconx * FRACUNIT + (width < height ? (side * FRACUNIT - width * scale) / 2 : 0);
			const fixed16_t y = (boxtop + 2) * FRACUNIT + (height < width ? (side * FRACUNIT - height * scale) / 2 : 0);
			uint32_t flags = V_SNAPTOBOTTOM;
			if (page->iconflip)
			{
				flags |= V_FLIP;
				x += width * scale;
			}
			F_DrawPicture(icon, x, y, scale, flags);
		}
	}
	int32_t left, right;
	TextArea(*page, &left, &right);
	const int32_t texty = page->name[0] ? boxtop + 12 : boxtop;
	F_DrawString(FONT_HUD, ALIGN_LEFT, left * FRACUNIT, texty * FRACUNIT, V_SNAPTOBOTTOM, tw.disptext);
	if (page->name[0])
		F_DrawString(FONT_HUD, ALIGN_LEFT, left * FRACUNIT, boxtop * FRACUNIT, V_SNAPTOBOTTOM, page->name);
	if (pb.promptblockcontrols && !page->timetonext)
	{
		V_DrawCharacter(right - 8, 188 + g_finale.skullAnimCounter / 5, 27 | V_YELLOWMAP | V_SNAPTOBOTTOM, true);
	}
}

bool F_GetPromptHideHudAll()
{
	const textpage_t *page = pb.promptactive ? Page() : nullptr;
	return page && page->hidehud == 2;
}

bool F_GetPromptHideHud(int32_t y)
{
	const textpage_t *page = pb.promptactive ? Page() : nullptr;
	if (!page || !page->hidehud)
		return false;
	if (page->hidehud == 2)
		return y < 200;
	if (splitscreen)
		return false;
	return y >= 200 - 13 * PromptLines(*page) * vid.dupy;
}
