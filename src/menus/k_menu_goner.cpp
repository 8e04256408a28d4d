// The first-run sequence's conversation: the lines of each stage, the queue
// that types them one by one, the commands they reveal, and the stage that
// moves on once the player has spent a while where the lines sent him.
#include "menus/k_menu_goner.h"

#include <algorithm>
#include <iterator>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/f_finale.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "game/m_pw.h"
#include "info/info_cups.h"
#include "math/m_random.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"
#include "screen/screen.h"
#include "state/g_state.h"

// Runs a scripted conversation as a queue and ties it to a saved stage number. On each
// M_GonerTick, lines move from todigest through the typewriter to output, newest first; once the
// queue is empty, AdvanceWork either queues the stage's script or reveals its command. Other
// screens report the time spent in them through M_GonerResetLooking and M_GonerCheckLooking, and
// enough of it raises the stage. The stage lives in gamedata, while goner.levelworking records how
// far its lines and command have been handled. The two must be kept in step whenever the stage is
// changed by hand.
gonerstate_t goner;

namespace
{
constexpr int32_t kCheatcheck = 421;
constexpr int32_t kFontThin = 2;
// kMaxItems matches the rows of MAIN_Goner and caps itemcount. The looking limit is compared with
// "greater than", so it takes 71 counts.
constexpr int32_t kMaxItems = 7, kLookedLongEnough = 70;
constexpr uint16_t kCall = MIK_CALL | MID_TEXT, kPassword = MIK_CVAR | MCV_TEXT | MID_TEXT;
constexpr const char *kPasswordTip = "ATTEMPT ADMINISTRATOR ACCESS.";

// Without game data the sequence reads as finished, and SetStage drops its write.
uint8_t Stage()
{
	return gamedata ? gamedata->gonerlevel : GDGONER_DONE;
}

void SetStage(int32_t stage)
{
	if (gamedata)
		gamedata->gonerlevel = static_cast<uint8_t>(stage);
}

int32_t &MusicFlag()
{
	// The flag is kept in a spare field of the password row, not in goner. M_GonerResetText
	// therefore leaves it alone, and M_ResetGoner clears it by rewriting the row.
	return MAIN_Goner[0].argument2;
}

// ---------------------------------------------------------------- the lines

struct scriptline_t
{
	gonerspeakers_t speaker;
	// Ticks to wait after this line has been typed out, or after its cue has run, before the next
	// is taken.
	int32_t delay;
	const char *text; // none for a cue
	void (*cue)();
};

// The result owns its text: the wrapped buffer is copied into the string and then freed, and an
// unwrapped text is copied as it is. A caller may therefore pass a local buffer.
gonerchatline_t MakeLine(const scriptline_t &s)
{
	gonerchatline_t line{s.speaker, {}, s.delay, s.cue};
	if (s.text && *s.text)
	{
		char *wrapped = V_ScaledWordWrap(166 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, kFontThin, s.text);
		line.text = wrapped ? wrapped : s.text;
		if (wrapped)
			Z_Free(wrapped);
	}
	return line;
}

void Queue(const scriptline_t &s)
{
	goner.todigest.push_back(MakeLine(s));
}

// A blink is hurried so that the assistant's look changes soon.
void HurryBlink()
{
	gonerbackground_t &bg = goner.background;
	// A timer of 90 drops to 10, and one of 3 keeps running but gets a remainder of 10. From 5 to
	// 10 nothing changes, as that is soon enough.
	if (bg.blinktimer > 10)
	{
		bg.blinktimer = 10;
		bg.blinkremainder = 0;
	}
	else if (bg.blinktimer <= 4)
		bg.blinkremainder = 10;
}

void LookAtCamera(gonerbackground_t &bg)
{
	// Acts only on a change, so repeated cues do not hurry the blink again.
	if (!bg.nextlookcamera)
	{
		bg.nextlookcamera = true;
		HurryBlink();
	}
}

void Carrow_Look_Camera()
{
	LookAtCamera(goner.background);
}

void Carrow_Look_Electric()
{
	gonerbackground_t &bg = goner.background;
	if (!bg.electric)
	{
		bg.electric = true;
		// Mirrors the progress so that a reversal halfway does not jump: a quarter of the way in
		// one direction is three quarters in the other.
		bg.electricprogress = FRACUNIT - bg.electricprogress;
	}
	if (bg.nextlookcamera)
	{
		bg.nextlookcamera = false;
		HurryBlink();
	}
}

void Carrow_Electric_Lower()
{
	gonerbackground_t &bg = goner.background;
	if (bg.electric)
	{
		bg.electric = false;
		bg.electricprogress = FRACUNIT - bg.electricprogress;
	}
	LookAtCamera(bg);
}

void Initial_Control_Info()
{
	// The hint is for a player with no profile applied yet.
	if (cv_currprofile.value != -1)
		return;
	char text[128];
	std::snprintf(text, sizeof text, "You should be able to use \x86%s\x80 to operate this menu.",
		G_GetNumAvailableGamepads() > 0 ? "your Gamepad" : "Enter, ESC, and the Arrow Keys");
	// Goes to the front so that it is spoken directly after the cue, ahead of anything still
	// waiting.
	goner.todigest.push_front(MakeLine({GONERSPEAKER_FENRO, 0, text, nullptr}));
}

constexpr gonerspeakers_t B = GONERSPEAKER_BOLZAN, F = GONERSPEAKER_FENRO, N = GONERSPEAKER_NONE;
constexpr scriptline_t Cue(void (*cue)())
{
	return {N, 0, nullptr, cue};
}

const scriptline_t kOpening = {B, 0, "Didud Velko. Are you online?", nullptr};
// Spoken when an earlier session got beyond stage 2, before the shortened script of the current
// stage.
const scriptline_t kLeftOff[] = {
	Cue(Carrow_Look_Camera),
	{F, 0, "It must have run into some sort of error...", nullptr},
	{B, 0, "Don't worry, your settings so far are saved. Let's pick up where we left off.", nullptr},
};

// Lines and cues run strictly in order, so a cue stands just before the line it should accompany.
// The control hint comes last because it adds the closing line itself.
const scriptline_t kStage2[] = {
	{B, 17,
		"Take a close look, Carrow. Moments ago he was at my throat! Now he's docile as can be on that operating "
		"table.",
		nullptr},
	Cue(Carrow_Look_Camera),
	{F, 0, "I don't feel very safe!", nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 8, "But its programming is definitely locked down...", nullptr},
	Cue(Carrow_Look_Electric),
	{B, 0, "You've given me quite the headache, Didud. Thankfully, Fenro caught you in the act.", nullptr},
	{F, 7, "Wait, I'm getting weird readings over the network.", nullptr},
	Cue(Carrow_Look_Camera),
	{F, 0, "Didud Velko is the unit labeled \"MS-1\", right?", nullptr},
	Cue(Carrow_Look_Electric),
	{F, 35,
		"The \x87viewport\x80 and \x87"
		"audio\x80 config looks like it got messed up.",
		nullptr},
	{B, 0, "So you're right. I wonder if it has anything to do with that outburst.", nullptr},
	{B, 0,
		"Alright, Didud! I don't remember your specifications offhand. First things first, go ahead and set up your "
		"\x87Video Options\x80 yourself.",
		nullptr},
	Cue(Initial_Control_Info),
};

const scriptline_t kStage3[] = {
	{B, 0, "Ah, you can see us now. Good.", nullptr},
	Cue(Carrow_Look_Camera),
	{B, 0, "Now, calibrate your \x87Sound Options\x80.", nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 0, "You always make your stuff so loud by default, Bolzan. It might need a moment.", nullptr},
	{B, 0, "Not Didud! He always needed to be stealthy. But go on, set your sliders.", nullptr},
	Cue(Carrow_Look_Electric),
};

const scriptline_t kStage4[] = {
	Cue(Carrow_Look_Electric),
	Cue(Carrow_Look_Camera),
	{F, 17, "Oh! Let's tell Didud about our project!", nullptr},
	{B, 0, "Of course. I and my lab assista-", nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 0, "Lab PARTNER.", nullptr},
	Cue(Carrow_Look_Electric),
	{B, 0, "Irrelevant!", nullptr},
	{B, 8, "We made a machine together, Fenro and I. It's called a \"\x82Quelvarine\x80\".", nullptr},
	{B, 35, "At its core, it is designed to utilise the boundless potential of the \x83High Voltage Ring\x80.",
		nullptr},
	Cue(Carrow_Look_Camera),
	{F, 35, "We made this special \x83Ring\x80 by combining the power of tens of thousands of ordinary \x82Rings\x80.",
		nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 17,
		"We recorded some of our testing for you, MS-1. Maybe your neural network could train on some less violent "
		"data for once.",
		nullptr},
	Cue(Carrow_Look_Electric),
	{B, 8, "While that's uploading, why don't you set up your \x87Profile Card\x80?", nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 0, "Yes! That's one of my contributions.", nullptr},
	{B, 0, "(I'm too used to my systems being designed for me alone...)", nullptr},
	{F, 0, "Every racer carries one, to contain their personal settings.", nullptr},
	Cue(Carrow_Look_Electric),
	{F, 0,
		"It helps get your \x87"
		"controls\x80 set up nice and quickly, when starting your vehicle and navigating the "
		"menu.",
		nullptr},
	Cue(Carrow_Look_Camera),
	{F, 0, "And it helps track your wins, too.", nullptr},
	Cue(Carrow_Look_Electric),
	{B, 7, "Bragging rights. My idea!", nullptr},
	Cue(Carrow_Look_Camera),
	{F, 17, "You can make the ID and player tag on there anything you want.", nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 17,
		"Mine says \"Nine Fenro\". That's the name of my original character! He's like me if I never met my "
		"\x84"
		"brother\x80. He'd use cool robotics, but be kind of mean to protect himself...",
		nullptr},
	{B, 7, "Mine says \"Tazmerov\". You can't beat a classic.", nullptr},
	{F, 17,
		"And I'm not sure if you'll need it, but we always tell new drivers to look at the \x87"
		"Accessibility\x80 "
		"settings. Often there's some feature they're not expecting. Maybe you'd be surprised too?",
		nullptr},
	{F, 0, "So go on, do your \x87Profile Setup\x80!", nullptr},
};

const scriptline_t kStage5[] = {
	{B, 17, "Now that that's been set up, you can use your \x87Profile controls\x80 on menus from here on out, too.",
		nullptr},
	Cue(Carrow_Look_Electric),
	{B, 7, "Carrow. How's the upload going?", nullptr},
	Cue(Carrow_Look_Camera),
	{F, 0, "Just finished.", nullptr},
	{B, 0, "Perfect.", nullptr},
	Cue(Carrow_Electric_Lower),
	{B, 0, "Now, Didud... it's important you pay attention.", nullptr},
	{B, 7,
		"It's time to \x87"
		"begin your Tutorial\x80!",
		nullptr},
	{F, 0,
		"Remember, MS-1. Even when you move on from this setup, you can always change your \x87Options\x80 at any "
		"time from the menu.",
		nullptr},
	Cue(Carrow_Look_Electric),
};

const scriptline_t kStage6[] = {
	{B, 11, "And... the training data is completed.", nullptr},
	{F, 17, "It's kind of funny, actually.", nullptr},
	{B, 11, "Oh? Care to elucidate, Voskell?", nullptr},
	Cue(Carrow_Look_Camera),
	{F, 17, "No matter how much time we took getting here, a machine like Didud can play it back in minutes.", nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 17,
		"It could have been five days or five years of development on our \x82Quelvarine\x80, and that would barely "
		"matter to it.",
		nullptr},
	{B, 8, "Ha! As if. I'd like to think our partnership hasn't felt particularly protracted.", nullptr},
	Cue(Carrow_Look_Electric),
	{B, 17, "But yes. Perhaps now you have a better appreciation of what we're building here, Didud.", nullptr},
	{B, 17,
		"If you need to learn more, you can always come back to the Tutorial later in the \x87"
		"Extras\x80 menu.",
		nullptr},
	{B, 7, "Now, I'm willing to let bygones be bygones.", nullptr},
	{B, 17, "As long as you keep your violence to the track, I'll be giving you your autonomy back in a moment.",
		nullptr},
	Cue(Carrow_Electric_Lower),
	{F, 0, "We've kept the keys from you long enough!", nullptr},
};

// A stage's lines; the first skipped rows are left out when resuming it.
struct stagescript_t
{
	const scriptline_t *lines;
	size_t count;
	// Counts cues as well as spoken lines, so adding a row near the start of a script may mean
	// raising this number.
	size_t skipped;
};

template <size_t N>
constexpr stagescript_t Script(const scriptline_t (&lines)[N], size_t skipped)
{
	// The count comes from the array's own type, so it follows when rows are added.
	return {lines, N, skipped};
}

// Indexed by stage minus 2, so the order is fixed. When stage 4 is resumed, its first 8 rows go
// and it starts with "We made a machine together".
const stagescript_t kStages[] = {
	Script(kStage2, 0),
	Script(kStage3, 1),
	Script(kStage4, 8),
	Script(kStage5, 6),
	Script(kStage6, 1),
};

void QueueStage(const stagescript_t &script)
{
	for (size_t i = goner.leftoff ? script.skipped : 0; i < script.count; i++)
		Queue(script.lines[i]);
}

// ---------------------------------------------------------------- showing a line

int32_t SpeakerVoice(gonerspeakers_t speaker)
{
	// A speaker outside the table, or one whose skin is not loaded, falls back to the default
	// voice.
	const int32_t skin = speaker <= GONERSPEAKER_FENRO ? goner.speakers[speaker].skin : -1;
	if (skin < 0 || skin >= numskins)
		return yrvo::Dialogue::Typewriter::kDefaultVoice;
	return skins[skin].soundsid[SKSKTALK];
}

bool HandleLine(gonerchatline_t &line)
{
	// Set before the cue runs, so a cue could still change the wait.
	goner.delay = line.delay;
	if (line.cue)
		line.cue();
	// A cue has done its work by now; false keeps it out of the visible history.
	if (line.speaker == GONERSPEAKER_NONE || line.text.empty())
		return false;
	goner.typewriter.voiceSfx = SpeakerVoice(line.speaker);
	goner.typewriter.NewText(line.text);
	// Once a line is shown, its delay field no longer means waiting. It holds the height in text
	// lines, 1 for now, until ShowNextLine stores the real count.
	line.delay = 1;
	// Starts from -1, so it stays one less than the number of shown lines, which is the furthest
	// scroll position.
	goner.scrollend++;
	return true;
}

void ShowNextLine()
{
	// The previous line's height must be read before HandleLine gives the typewriter new text. The
	// caller guarantees that the queue is not empty.
	if (!goner.output.empty())
		goner.output.front().delay = goner.typewriter.textLines;
	// Taken off the queue first: a cue may put a new line at its front.
	gonerchatline_t line = std::move(goner.todigest.front());
	goner.todigest.pop_front();
	if (HandleLine(line))
		goner.output.push_front(std::move(line));
}

void InstallPassword()
{
	// Turns the first row from a call into a text field. argument2 is left alone because it
	// carries the music flag.
	MAIN_Goner[0].status = kPassword;
	MAIN_Goner[0].text = "PASSWORD";
	MAIN_Goner[0].tooltip = kPasswordTip;
	MAIN_Goner[0].action = &cv_dummyextraspassword;
}

void LookUpSpeakers()
{
	goner.speakers[GONERSPEAKER_BOLZAN] = {0, R_SkinAvailable("bolzan")};
	goner.speakers[GONERSPEAKER_FENRO] = {6 * FRACUNIT, R_SkinAvailable("fenro")};
}

// The player spent long enough in the screens this stage sent him to.
void ApplyLooking()
{
	// The time counts only for the screen that belongs to the current stage: visiting the sound
	// screen during stage 2 moves nothing. Unspoken lines of the old stage are dropped so that the
	// new ones follow at once.
	if (goner.youactuallylooked > kLookedLongEnough && goner.lasttypelooking == Stage())
	{
		SetStage(Stage() + 1);
		goner.todigest.clear();
	}
}

void SaveStageIfMoved()
{
	// Comparing with the last saved stage limits this to one save per change, not one per tick.
	if (!gamedata || goner.savedlevel == Stage())
		return;
	goner.savedlevel = Stage();
	G_SaveGameData(false);
}

void StartOrResume()
{
	const int32_t stage = Stage();
	if (goner.first)
	{
		// Something moved the stage. With stage 2's command shown, levelworking is 3; when the
		// stage becomes 3 it steps back to 2, so AdvanceWork queues stage 3's lines first. Without
		// the step back the command would appear with no lines.
		if (stage != goner.lastseenlevel)
		{
			if (goner.levelworking >= stage)
				goner.levelworking--;
			goner.lastseenlevel = stage;
		}
		return;
	}
	goner.gdq = false;
	goner.first = true;
	InstallPassword();
	if (stage == 0)
		SetStage(1);
	// Resuming at stage 4 shows four rows; the fifth appears once that stage's lines are done. The
	// first two rows are there from the start.
	MAIN_GonerDef.itemcount = static_cast<int16_t>(std::min<int32_t>(kMaxItems, std::max<int32_t>(Stage(), 2)));
	itemOn = 1;
	goner.lastseenlevel = Stage();
}

void TryTypedPassword()
{
	if (!cv_dummyextraspassword.string || !*cv_dummyextraspassword.string)
		return;
	// Copied before the variable is cleared, and cleared before the attempt, so one entry is tried
	// once and not on every tick.
	const std::string typed = cv_dummyextraspassword.string;
	CV_StealthSet(&cv_dummyextraspassword, "");
	M_TryPassword(typed.c_str(), false);
}

// The queue is empty: move to the stage's lines, or reveal its command.
void AdvanceWork()
{
	const int32_t stage = Stage();
	// Lines and command of this stage are both out, so nothing happens until the stage moves.
	if (goner.levelworking > stage)
		return;
	// The opening line asks nothing of the player, so stage 1 passes by itself. lastseenlevel is
	// updated too, or StartOrResume would take this for an outside change.
	if (goner.levelworking == 1 && stage <= 1)
	{
		SetStage(2);
		goner.lastseenlevel = 2;
	}
	// Each stage needs two passes: at stage 3, old = 2 queues the lines and, once they are spoken,
	// old = 3 reveals the command.
	const int32_t old = goner.levelworking++;
	if (old < Stage())
	{
		// After M_GonerGDQ the scripts stay silent, but the counter still rises and commands still
		// appear.
		if (!goner.gdq)
			M_AddGonerLines();
	}
	else
		M_GonerRailroad(true);
}

void DigestLines()
{
	// Typing goes on behind a message or text box; only the queue waits.
	goner.typewriter.WriteText();
	if (menumessage.active || menutyping.active || P_AutoPause())
		return;
	// Comes before the typing test, so a password is tried even while a line is still being
	// written.
	TryTypedPassword();
	if (!goner.typewriter.textDone)
		return;
	// Music waits for the first line to be fully typed. The flag is raised before the call because
	// M_GonerMusicPlayable refuses while it is zero.
	if (!goner.output.empty() && MusicFlag() == 0)
	{
		MusicFlag() = 1;
		M_PlayMenuJam();
	}
	if (goner.delay > 0)
	{
		goner.delay--;
		return;
	}
	if (!goner.todigest.empty())
	{
		// While the player has scrolled back the queue holds, so the text he is reading does not
		// move.
		if (goner.scroll == 0)
			ShowNextLine();
		return;
	}
	AdvanceWork();
}
} // namespace

// The order follows the stages, because itemcount reveals rows from the top: stage 2 adds row 2,
// VIDEO OPTIONS, and stage 6 adds row 6, START GAME.
menuitem_t MAIN_Goner[] = {
	{kCall, "PASSWORD", kPasswordTip, nullptr, M_QuitYRVO, 0, 0},
	{kCall, "EXIT PROGRAM", "CONCLUDE OBSERVATIONS NOW.", nullptr, M_QuitYRVO, 0, 0},
	{kCall, "VIDEO OPTIONS", "CONFIGURE OCULAR PATHWAYS.", nullptr, M_VideoOptions, 0, 0},
	{kCall, "SOUND OPTIONS", "CALIBRATE AURAL DATASTREAM.", nullptr, M_SoundOptions, 0, 0},
	{kCall, "PROFILE SETUP", "ASSIGN VEHICLE INPUTS.", nullptr, M_GonerProfile, 0, 0},
	{kCall, "BEGIN TUTORIAL", "PREPARE FOR INTEGRATION.", nullptr, M_GonerTutorial, 0, 0},
	{kCall, "START GAME", "I WILL SUCCEED.", nullptr, M_GonerConclude, 0, 0},
};

menudef_t MAIN_GonerDef = {2, nullptr, 1, MAIN_Goner, 26, 160, 0, kMaxItems, MENUF_SWAPAXES, "_GONER", 98, 0,
	M_GonerDrawer, M_DrawGonerBack, M_GonerTick, nullptr, nullptr, M_GonerInputs};

void M_GonerTick()
{
	if (goner.levelworking != 0 && Stage() == 0)
	{
		// The progress was erased meanwhile: the sequence starts over.
		goner.first = false;
		M_GonerResetText();
		M_GonerBGRest();
		goner.levelworking = 0;
	}
	if (goner.levelworking == 0)
	{
		goner.first = false;
		// Repeated while no work has begun, so the skins are looked up afresh at each start.
		LookUpSpeakers();
	}
	// Must come before the counters are cleared, and before StartOrResume, which then sees the new
	// stage in the same tick. Clearing them means each visit has to reach the limit on its own.
	ApplyLooking();
	goner.youactuallylooked = goner.lasttypelooking = 0;
	StartOrResume();
	DigestLines();
	SaveStageIfMoved();
}

bool M_GonerInputs(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.vertical == 0)
	{
		goner.holdcount = 0;
		return false;
	}
	if (++goner.holdcount % 4 != 1)
	{
		goner.holdcount = 0;
		return false;
	}
	if (cmd.vertical < 0)
	{
		// Upwards goes back to older lines and stops at the oldest.
		if (goner.scroll < goner.scrollend)
			goner.scroll++;
	}
	else if (goner.scroll > 0)
	{
		goner.scroll--;
		// Keeps at least 4 ticks in hand, so returning to the bottom does not bring the next line
		// at once.
		if (goner.delay <= 3)
			goner.delay = 4;
	}
	else if (cmd.prevvertical == 0 && !goner.typewriter.textDone)
	{
		// Needs a fresh press at the bottom: a key still held from scrolling down does not cut the
		// typing short.
		goner.typewriter.CompleteText();
		goner.delay = 4;
	}
	return true;
}

void M_AddGonerLines()
{
	// A pause before the first line of whatever is queued below.
	goner.delay = 35;
	const int32_t stage = Stage();
	if (goner.levelworking == 1)
	{
		if (MusicFlag() == 0)
			Queue(kOpening);
		// Resuming at stage 4 compares 1 with 3, so the left-off lines are added. At stage 2 it
		// compares 1 with 1 and the script plays in full.
		goner.leftoff = goner.levelworking < stage - 1;
		if (goner.leftoff)
		{
			for (const scriptline_t &line : kLeftOff)
				Queue(line);
			// Set to one below the stage, so the next AdvanceWork queues that stage's own lines
			// and passes over the earlier ones.
			goner.levelworking = stage - 1;
		}
		return;
	}
	if (stage >= 2 && stage <= 6)
	{
		QueueStage(kStages[stage - 2]);
		if (stage != 2) // the video stage runs on into the last, which keeps it
			goner.leftoff = false;
	}
	else if (stage != 7)
		Queue({GONERSPEAKER_FENRO, 0, "I am error", nullptr});
}

void M_GonerRailroad(bool next)
{
	// At stage 3 this gives four rows with next set and three without. Only the first case moves
	// the cursor to the new row and plays the sound.
	const int32_t shown = std::min<int32_t>(kMaxItems, std::max<int32_t>(Stage(), 2) + (next ? 1 : 0));
	MAIN_GonerDef.itemcount = static_cast<int16_t>(shown);
	if (next)
	{
		itemOn = static_cast<int16_t>(shown - 1);
		S_StartSound(nullptr, kCheatcheck);
	}
}

void M_GonerResetLooking(int32_t kind)
{
	// kind is the stage a screen belongs to: 4 for the profile, 3 for sound, 2 for video. These
	// preset the options menu's row; other kinds first credit the time already spent, before it is
	// cleared below.
	switch (kind)
	{
	case 4: OPTIONS_MainDef.lastitem = 0; break;
	case 3: OPTIONS_MainDef.lastitem = 2; break;
	case 2: OPTIONS_MainDef.lastitem = 1; break;
	default: ApplyLooking(); break;
	}
	goner.lasttypelooking = kind;
	goner.youactuallylooked = 0;
}

void M_GonerCheckLooking()
{
	// The count stands still when the screen being visited is not the one this stage asks for.
	if (goner.lasttypelooking == Stage())
		goner.youactuallylooked++;
}

bool M_GonerMusicPlayable()
{
	// Even with the flag raised, music is held back until stage 4, except on the sound screen,
	// where the sliders need something to be heard against.
	if (MusicFlag() == 0)
		return false;
	return currentMenu == &OPTIONS_SoundDef || Stage() >= 4;
}

void M_GonerProfile(int32_t)
{
	const int32_t count = PR_GetNumProfiles();
	int32_t profile = cv_ttlprofilen.value;
	// With three profiles a stored 5 becomes 3 and a stored 0 becomes 1. Only the second is
	// written back to the variable.
	if (profile > count)
		profile = count;
	else if (profile <= 0)
	{
		CV_StealthSetValue(&cv_ttlprofilen, 1);
		profile = 1;
	}
	M_ResetOptions();
	optionsmenu.profile_cursor = static_cast<int16_t>(profile);
	M_StartEditProfile(1);
	// Valid profiles run from 0 to count - 1. A cursor equal to the count points past the last
	// one, so there is nothing to apply.
	if (profile < PR_GetNumProfiles())
		PR_ApplyProfilePretend(static_cast<uint8_t>(profile), 0);
	OPTIONS_MainDef.lastitem = 0;
	// Starts the count for stage 4 from zero, as M_GonerResetLooking(4) would.
	goner.lasttypelooking = 4;
	goner.youactuallylooked = 0;
}

void M_GonerSurveyResponse(int32_t answer)
{
	// The upper limit stops the answer from pulling a later stage back to 6.
	if (answer == 1 && Stage() <= 5)
		SetStage(6);
}

void M_GonerTutorial(int32_t)
{
	if (cv_currprofile.value == -1)
	{
		// With four profiles, a choice of 6 gives 3, 2 stays 2 and 0 gives 1. With a count of zero
		// the result is -1 and no profile is applied.
		const int32_t count = PR_GetNumProfiles(), chosen = cv_ttlprofilen.value;
		// At most the last card: with only the guest's, the guest drives.
		const int32_t profile = std::min(chosen >= count ? count - 1 : chosen >= 2 ? chosen : 1, count - 1);
		if (profile >= 0)
			PR_ApplyProfile(static_cast<uint8_t>(profile), 0);
	}
	levellist.netgame = false;
	levellist.levelsearch.checklocked = true;
	levellist.levelsearch.grandprix = false;
	levellist.levelsearch.timeattack = false;
	// A true result means the course list took over. The rest handles a tutorial without a course,
	// where agreeing to the message moves the stage on so that the sequence cannot get stuck.
	if (M_LevelListFromGametype(GT_TUTORIAL))
		return;
	if (Stage() > 5)
	{
		// Nothing else would answer the press.
		M_StartMessage("Tutorial", "No tutorial course is loaded, so the tutorial is not there to begin.");
		return;
	}
	M_StartMessage("Agreement", "YOU ACCEPT EVERYTHING THAT WILL HAPPEN FROM NOW ON.", M_GonerSurveyResponse, MM_YESNO,
		"I agree", "Cancel");
}

void M_GonerConclude(int32_t)
{
	SetStage(GDGONER_DONE);
	// Saved here rather than left to M_GonerTick, since the menus are closed just below.
	SaveStageIfMoved();
	F_StartIntro();
	M_ClearMenus(true);
	M_GonerResetText();
}

void M_GonerResetText()
{
	goner.typewriter.ClearText();
	// Marked done after clearing, because DigestLines takes no new line while typing is
	// unfinished.
	goner.typewriter.textDone = true;
	goner.todigest.clear();
	goner.output.clear();
	goner.scroll = 0;
	goner.scrollend = -1;
}

void M_GonerGDQ(bool opinion)
{
	// Works once per run of the sequence and only while this menu is open; gdq is reset when the
	// sequence starts again.
	if (!menuactive || currentMenu != &MAIN_GonerDef || goner.gdq)
		return;
	goner.todigest.clear();
	goner.delay = 17;
	goner.gdq = true;
	if (opinion)
	{
		Queue({B, 17, "Why wouldn't you save the frames..?", nullptr});
		Queue(Cue(Carrow_Look_Camera));
		Queue({F, 0, "Don't mind him. Good luck on the run!", nullptr});
		Queue(Cue(Carrow_Look_Electric));
	}
	else
	{
		Queue(Cue(Carrow_Electric_Lower));
		Queue({F, 17, "But what about all the little animals...", nullptr});
		Queue({B, 0, "It's just logical. I know you'll conquer this run.", nullptr});
	}
	if (Stage() <= 5)
	{
		// Tested before SetStage below, which would hide how early the jump came.
		if (Stage() <= 2)
			goner.background.blackout = 5;
		SetStage(5);
		// Goes with stage 5. If the stage changed, StartOrResume steps this back to 4, AdvanceWork
		// passes the silent script, and the next pass reveals the tutorial row.
		goner.levelworking = 5;
	}
}

void M_GonerBGRest()
{
	goner.background = {};
	const int32_t r = M_RandomRange(70, 140);
	// The two parts add up to 150: a draw of 100 leaves 50 as the remainder.
	goner.background.blinktimer = r;
	goner.background.blinkremainder = 150 - r;
}

void M_GonerBGImplyPassageOfTime()
{
	M_GonerBGRest();
}

void M_ResetGoner()
{
	goner = {};
	M_GonerBGRest();
	// Undoes InstallPassword and zeroes argument2, so the opening line and the music start will
	// happen again.
	MAIN_Goner[0] = {kCall, "PASSWORD", kPasswordTip, nullptr, M_QuitYRVO, 0, 0};
	MAIN_GonerDef.itemcount = 2;
	MAIN_GonerDef.lastitem = 1;
	MAIN_GonerDef.previous = nullptr;
}
