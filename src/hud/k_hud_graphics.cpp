// The race HUD's picture slots: every sticker, digit, icon and button glyph
// of the HUD, looked up once by lump name and kept until an add-on replaces it.
#include "hud/k_hud.h"
#include "hud/k_hud_slots.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <set>

#include "hud/hu_stuff.h"
#include "playsim/d_player.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "world/p_setup.h"

// The slots other modules draw with.
patch_t *kp_facenum[17];
patch_t *kp_unknownminimap;
patch_t *kp_blznum[6];
patch_t *kp_autoroulette, *kp_autoring;
// The first index picks the lump letter, A or B, and the second the frame, 0 or 1.
patch_t *kp_capsuletarget_arrow[2][2];
patch_t *kp_capsuletarget_icon[2];
patch_t *kp_capsuletarget_far[2][2];
patch_t *kp_capsuletarget_far_text[2];
patch_t *kp_capsuletarget_near[2][8];
patch_t *kp_superpippittarget[2][4];
patch_t *kp_spraycantarget_far[2][6];
patch_t *kp_spraycantarget_near[2][6];
// The first index is the button version that K_ButtonPatches selects, the second one of the two
// pictures LoadButtonPair fills.
patch_t *kp_button_a[2][2], *kp_button_b[2][2], *kp_button_c[2][2], *kp_button_x[2][2], *kp_button_y[2][2],
	*kp_button_z[2][2];
patch_t *kp_button_start[2], *kp_button_l[2], *kp_button_r[2], *kp_button_up[2], *kp_button_down[2],
	*kp_button_right[2], *kp_button_left[2], *kp_button_dpad[2];

// The slots the race HUD's element drawers read (hud/k_hud_slots.h).
patch_t *kp_nodraw;
patch_t *kp_timesticker, *kp_timestickerwide;
patch_t *kp_lapsticker, *kp_lapstickerwide, *kp_lapstickernarrow, *kp_splitlapflag;
patch_t *kp_bumpersticker, *kp_bumperstickerwide;
patch_t *kp_capsulesticker, *kp_capsulestickerwide;
patch_t *kp_karmasticker, *kp_spheresticker, *kp_splitspheresticker, *kp_splitkarmabomb, *kp_timeoutsticker;
patch_t *kp_prestartbulb[15], *kp_prestartbulb_split[15];
patch_t *kp_prestartletters[7], *kp_prestartletters_split[7];
// Four groups of five: the K_CNT set in frame A, then in frame B, then the K_SMC set in the same
// order. Adding 5 changes the frame and adding 10 the set.
patch_t *kp_startcountdown[20];
patch_t *kp_racefault[6], *kp_racefinish[6];
// Indexed by digit first, then by layer in the order BA, SA, BB, SB.
patch_t *kp_positionnum[10][4];
patch_t *kp_facehighlight[8];
patch_t *kp_nocontestminimap, *kp_spbminimap, *kp_wouldyoustillcatchmeifiwereaworm, *kp_catcherminimap;
patch_t *kp_emeraldminimap[2], *kp_capsuleminimap[3], *kp_battleufominimap, *kp_superpippitminimap;
patch_t *kp_ringsticker[2], *kp_ring[6], *kp_ringdebtminus, *kp_ringspblock[16];
patch_t *kp_ringstickersplit[2], *kp_smallring[6], *kp_ringdebtminussmall, *kp_ringspblocksmall[16];
patch_t *kp_speedometersticker, *kp_speedometerlabel[4];
patch_t *kp_rankbumper, *kp_bigbumper, *kp_tinybumper[2], *kp_ranknobumpers;
patch_t *kp_rankcapsule, *kp_rankemerald, *kp_rankemeraldflash, *kp_rankemeraldback;
patch_t *kp_pts[2];
patch_t *kp_goal[2][2], *kp_goalrod[2], *kp_goaltext1p;
patch_t *kp_battlewin, *kp_battlecool, *kp_battlelose, *kp_battlewait, *kp_battleinfo;
patch_t *kp_wanted, *kp_wantedsplit, *kp_wantedreticle, *kp_minimapdot;
patch_t *kp_itembg[6], *kp_itemtimer[2], *kp_itemmulsticker[2], *kp_itemx;
patch_t *kp_ringbg[2], *kp_sadface[2];
// One row of three sizes (large, small, spy) per item kind, in kItemCodes' order.
patch_t *kp_itemicons[21][3];
// Frames of all sizes share one array. Invincibility has seven large frames at 0 to 6, six small
// at 7 to 12 and six spy at 13 to 18. The zederovo has four large at 0 to 3, then one small at 4
// and one spy at 5. K_ItemIconSlot relies on these offsets.
patch_t *kp_invincibility[19], *kp_zederovo[6];
// One pair (large, small) per slot-machine reel symbol: bar, double bar,
// triple bar, ring, seven, jackpot.
patch_t *kp_reelsymbols[6][2];
// One picture for each of 120 meter steps, with the large size at index 0 and the small at index
// 1.
patch_t *kp_flameshieldmeter[120][2], *kp_flameshieldmeter_bg[120][2];
patch_t *kp_check[6], *kp_rival[2], *kp_localtag[4][2], *kp_talk, *kp_typdot;
patch_t *kp_fpview[3], *kp_inputwheel[5], *kp_challenger[25];
patch_t *kp_lapanim_lap[7], *kp_lapanim_final[11], *kp_lapanim_number[10][3];
patch_t *kp_lapanim_emblem[2], *kp_lapanim_hand[3], *kp_yougotem;
patch_t *kp_itemminimap, *kp_alagles[10], *kp_blagles[6];
patch_t *kp_cpu, *kp_nametagstem, *kp_trickcool[2];
patch_t *kp_bossbar[8], *kp_bossret[4];

namespace
{
// Every slot filled so far, for K_UnloadZudaHUDGraphics.
std::set<patch_t **> loadedslots;

// The attribute makes the compiler check the arguments against the format, as it does for printf.
void Fill(patch_t **slot, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Fill(patch_t **slot, const char *format, ...)
{
	// A lump name has at most eight characters, plus the terminator. vsnprintf cuts off anything
	// longer without a sign, so a stem and its suffix must fit in eight together.
	char name[9];
	va_list args;
	va_start(args, format);
	std::vsnprintf(name, sizeof name, format, args);
	va_end(args);
	// The finished name is passed as an argument, not as the format, so that it isn't expanded a
	// second time.
	HU_UpdateOrBlankPatch(slot, true, "%s", name);
	// The set stores the slot's address, not the picture, so filling the same slot again adds no
	// second entry. The slots are globals, and their addresses stay valid.
	loadedslots.insert(slot);
}

// The item kinds' codes, from the sneaker (kind 1) to the derurize (kind 23),
// skipping the invincibility and the zederovo, whose icons animate.
constexpr const char *kItemCodes[21] = {"SHOE", "RSHE", "BANA", "BLZM", "RIDU", "MINE", "LNDM", "BHOG", "SPB", "GROW",
	"SHRK", "THNS", "BUBS", "FLMS", "HYUD", "POGO", "RING", "SINK", "DTRG", "GTOP", "GBOM"};
// The order has to match the first index of kp_reelsymbols.
constexpr const char *kReelCodes[6] = {"BAR", "BAR2", "BAR3", "RING", "SEV", "JACK"};

void Load(patch_t *&slot, const char *name)
{
	Fill(&slot, "%s", name);
}

// stem + first..first+count-1, each with digits digits.
template <std::size_t N>
void LoadRun(patch_t *(&slots)[N], const char *stem, int32_t first, int32_t digits)
{
	// The array's size sets the count, so enlarging a slot array makes this look for more lumps.
	// The digits argument is the zero-padded width: "SPBRNG" from 1 with 2 digits fills sixteen
	// slots from SPBRNG01 to SPBRNG16.
	for (std::size_t i = 0; i < N; i++)
		Fill(&slots[i], "%s%0*d", stem, digits, first + static_cast<int32_t>(i));
}

template <std::size_t N>
void LoadNames(patch_t *(&slots)[N], const std::array<const char *, N> &names)
{
	// N is taken from the slot array. Too many names don't compile, but too few leave null entries
	// at the end that would reach the "%s" in Load, so the list must be complete.
	for (std::size_t i = 0; i < N; i++)
		Load(slots[i], names[i]);
}

void LoadButtonPair(patch_t *(&pair)[2], char letter)
{
	// The second picture adds a B to the first one's name: letter A gives TLB_A and TLB_AB.
	Fill(&pair[0], "TLB_%c", letter);
	Fill(&pair[1], "TLB_%cB", letter);
}

void LoadStickers()
{
	Load(kp_nodraw, "K_TRNULL");
	Load(kp_timesticker, "K_STTIME");
	Load(kp_timestickerwide, "K_STTIMW");
	Load(kp_lapsticker, "K_STLAPS");
	Load(kp_lapstickerwide, "K_STLAPW");
	Load(kp_lapstickernarrow, "K_STLAPN");
	Load(kp_splitlapflag, "K_SPTLAP");
	Load(kp_bumpersticker, "K_STBALN");
	Load(kp_bumperstickerwide, "K_STBALW");
	Load(kp_capsulesticker, "K_STCAPN");
	Load(kp_capsulestickerwide, "K_STCAPW");
	Load(kp_karmasticker, "K_STKARM");
	Load(kp_spheresticker, "K_STBSMT");
	Load(kp_splitspheresticker, "K_SPBSMT");
	Load(kp_splitkarmabomb, "K_SPTKRM");
	Load(kp_timeoutsticker, "K_STTOUT");
}

void LoadStartAndFinish()
{
	// Both bulb sets run from 01 to 15, so the same index gives the same step in either size.
	LoadRun(kp_prestartbulb, "K_BULB", 1, 2);
	LoadRun(kp_prestartbulb_split, "K_SBLB", 1, 2);
	static constexpr const char *kLetters[7] = {"P", "O", "S", "I", "T", "N", "EX"};
	for (int32_t i = 0; i < 7; i++)
	{
		// The last entry, "EX", has two characters; K_SPL_EX uses up all eight that a name may
		// have.
		Fill(&kp_prestartletters[i], "K_PL_%s", kLetters[i]);
		Fill(&kp_prestartletters_split[i], "K_SPL_%s", kLetters[i]);
	}
	// The position in this list is the index that drawers use, so a name can't be moved or
	// inserted without changing them.
	LoadNames(kp_startcountdown,
		{"K_CNT3A", "K_CNT2A", "K_CNT1A", "K_CNTGOA", "K_DUEL1", "K_CNT3B", "K_CNT2B", "K_CNT1B", "K_CNTGOB", "K_DUEL2",
			"K_SMC3A", "K_SMC2A", "K_SMC1A", "K_SMCGOA", "K_SDUEL1", "K_SMC3B", "K_SMC2B", "K_SMC1B", "K_SMCGOB",
			"K_SDUEL2"});
	// Frames A and B sit next to each other for each of three variants: plain, SM and 2P. An even
	// index is frame A.
	LoadNames(kp_racefault, {"K_FAULTA", "K_FAULTB", "K_SMFLTA", "K_SMFLTB", "K_2PFLTA", "K_2PFLTB"});
	LoadNames(kp_racefinish, {"K_FINA", "K_FINB", "K_SMFINA", "K_SMFINB", "K_2PFINA", "K_2PFINB"});
}

void LoadRankingsAndMinimap()
{
	static constexpr const char *kLayers[4] = {"BA", "SA", "BB", "SB"};
	// Digit 3 in layer 2, for example, is KRNKBB3.
	for (int32_t d = 0; d < 10; d++)
		for (int32_t l = 0; l < 4; l++)
			Fill(&kp_positionnum[d][l], "KRNK%s%d", kLayers[l], d);
	// This run starts at 00 and ends at 16. The speedometer uses the first ten as plain digits, so
	// index and digit have to agree.
	LoadRun(kp_facenum, "OPPRNK", 0, 2);
	LoadRun(kp_facehighlight, "K_CHILI", 1, 1);
	Load(kp_nocontestminimap, "MINIDEAD");
	Load(kp_unknownminimap, "HUHMAP");
	Load(kp_spbminimap, "SPBMMAP");
	Load(kp_wouldyoustillcatchmeifiwereaworm, "MINIPROG");
	Load(kp_catcherminimap, "UFOMAP");
	Load(kp_emeraldminimap[0], "EMEMAP");
	Load(kp_emeraldminimap[1], "SUPMAP");
	LoadRun(kp_capsuleminimap, "MINICAP", 1, 1);
	Load(kp_battleufominimap, "MINIBUFO");
	Load(kp_superpippitminimap, "PIPMAPA");
}

void LoadGauges()
{
	Load(kp_ringsticker[0], "RNGBACKA");
	Load(kp_ringsticker[1], "RNGBACKB");
	// Six pictures are enough for the eleven steps of the spin, as DrawRingFrame mirrors the rest.
	// The small set below works the same way.
	LoadRun(kp_ring, "K_RING", 1, 1);
	Load(kp_ringdebtminus, "RDEBTMIN");
	LoadRun(kp_ringspblock, "SPBRNG", 1, 2);
	Load(kp_ringstickersplit[0], "SMRNGBGA");
	Load(kp_ringstickersplit[1], "SMRNGBGB");
	LoadRun(kp_smallring, "K_SRING", 1, 1);
	Load(kp_ringdebtminussmall, "SRDEBTMN");
	LoadRun(kp_ringspblocksmall, "SPBRGS", 1, 2);
	Load(kp_speedometersticker, "K_SPDMBG");
	// The lumps count from 1 and the slots from 0, which is why the speedometer reads the label at
	// unit - 1.
	LoadRun(kp_speedometerlabel, "K_SPDML", 1, 1);
	Load(kp_rankbumper, "K_BLNICO");
	Load(kp_bigbumper, "K_BLNREG");
	Load(kp_tinybumper[0], "K_BLNA");
	Load(kp_tinybumper[1], "K_BLNB");
	Load(kp_ranknobumpers, "K_NOBLNS");
	Load(kp_rankcapsule, "K_CAPICO");
	Load(kp_rankemerald, "K_EMERC");
	Load(kp_rankemeraldflash, "K_EMERW");
	Load(kp_rankemeraldback, "K_EMERBK");
	Load(kp_pts[0], "K_POINTS");
	Load(kp_pts[1], "K_POINT4");
	// The first index is the frame, A or B, and the second chooses between the ST1 and the ST4
	// picture.
	Load(kp_goal[0][0], "K_ST1GLA");
	Load(kp_goal[0][1], "K_ST4GLA");
	Load(kp_goal[1][0], "K_ST1GLB");
	Load(kp_goal[1][1], "K_ST4GLB");
	Load(kp_goalrod[0], "K_ST1GLD");
	Load(kp_goalrod[1], "K_ST4GLD");
	Load(kp_goaltext1p, "K_ST1GLC");
	Load(kp_battlewin, "K_BWIN");
	Load(kp_battlecool, "K_BCOOL");
	Load(kp_battlelose, "K_BLOSE");
	Load(kp_battlewait, "K_BWAIT");
	Load(kp_battleinfo, "K_BINFO");
	Load(kp_wanted, "K_WANTED");
	Load(kp_wantedsplit, "4PWANTED");
	Load(kp_wantedreticle, "MMAPWANT");
	Load(kp_minimapdot, "MMAPDOT");
}

// The item box, the icons of every size and the flame meter, whose small
// steps load after the small icons.
void LoadItems()
{
	// Each size has a plain picture and one ending in D: large at 0 and 1, small at 2 and 3, spy
	// at 4 and 5.
	LoadNames(kp_itembg, {"K_ITBG", "K_ITBGD", "K_ISBG", "K_ISBGD", "ISPYBG", "ISPYBGD"});
	Load(kp_itemtimer[0], "K_ITIMER");
	Load(kp_itemtimer[1], "K_ISIMER");
	Load(kp_itemmulsticker[0], "K_ITMUL");
	Load(kp_itemmulsticker[1], "K_ISMUL");
	Load(kp_itemx, "K_ITX");
	Load(kp_ringbg[0], "K_RBBG");
	Load(kp_ringbg[1], "K_SBBG");
	Load(kp_sadface[0], "K_ITSAD");
	Load(kp_sadface[1], "K_ISSAD");

	// The row is the position in kItemCodes, so row 0 loads K_ITSHOE here, K_ISSHOE in the small
	// pass and ISPYSHOE in the last.
	for (int32_t i = 0; i < 21; i++)
		Fill(&kp_itemicons[i][0], "K_IT%s", kItemCodes[i]);
	// These are the seven large frames; the small and spy passes below go on from 7 and 13.
	for (int32_t i = 0; i < 7; i++)
		Fill(&kp_invincibility[i], "K_ITINV%d", i + 1);
	for (int32_t i = 0; i < 4; i++)
		Fill(&kp_zederovo[i], "K_ITORB%d", i + 1);
	for (int32_t i = 0; i < 6; i++)
		Fill(&kp_reelsymbols[i][0], "K_RB%s", kReelCodes[i]);
	// Steps are numbered from 001 to 120. With three digits the names fill all eight characters,
	// so the stems can't grow.
	for (int32_t n = 0; n < 120; n++)
		Fill(&kp_flameshieldmeter[n][0], "FSMFG%03d", n + 1);
	for (int32_t n = 0; n < 120; n++)
		Fill(&kp_flameshieldmeter_bg[n][0], "FSMBG%03d", n + 1);

	for (int32_t i = 0; i < 21; i++)
		Fill(&kp_itemicons[i][1], "K_IS%s", kItemCodes[i]);
	for (int32_t i = 0; i < 6; i++)
		Fill(&kp_invincibility[7 + i], "K_ISINV%d", i + 1);
	// The small and spy sizes of the zederovo have a single picture each, so they follow the four
	// large frames.
	Load(kp_zederovo[4], "K_ISORBN");
	for (int32_t i = 0; i < 6; i++)
		Fill(&kp_reelsymbols[i][1], "K_SB%s", kReelCodes[i]);
	for (int32_t n = 0; n < 120; n++)
		Fill(&kp_flameshieldmeter[n][1], "FSMFS%03d", n + 1);
	for (int32_t n = 0; n < 120; n++)
		Fill(&kp_flameshieldmeter_bg[n][1], "FSMBS%03d", n + 1);

	for (int32_t i = 0; i < 21; i++)
		Fill(&kp_itemicons[i][2], "ISPY%s", kItemCodes[i]);
	for (int32_t i = 0; i < 6; i++)
		Fill(&kp_invincibility[13 + i], "ISPYINV%d", i + 1);
	Load(kp_zederovo[5], "ISPYORBN");
}

void LoadMarkersAndAnimations()
{
	LoadRun(kp_check, "K_CHECK", 1, 1);
	LoadRun(kp_rival, "K_RIVAL", 1, 1);
	// The letter follows the first index and the number the frame: K_SSPLA1 and K_SSPLA2 for index
	// 0, up to K_SSPLD2.
	for (int32_t v = 0; v < 4; v++)
		for (int32_t f = 0; f < 2; f++)
			Fill(&kp_localtag[v][f], "K_SSPL%c%d", 'A' + v, f + 1);
	Load(kp_talk, "K_TALK");
	Load(kp_typdot, "K_TYPDOT");
	LoadRun(kp_blznum, "K_BLZN", 0, 1);
	LoadNames(kp_fpview, {"VIEWA0", "VIEWB0D0", "VIEWC0E0"});
	LoadRun(kp_inputwheel, "K_WHEEL", 0, 1);
	LoadRun(kp_challenger, "K_CHAL", 1, 2);
	LoadRun(kp_lapanim_lap, "K_LAP", 1, 2);
	LoadRun(kp_lapanim_final, "K_LAPF", 1, 2);
	// The digit counts from 0 but the frame from 1, so digit 4's first frame is K_LAPN41.
	for (int32_t d = 0; d < 10; d++)
		for (int32_t f = 0; f < 3; f++)
			Fill(&kp_lapanim_number[d][f], "K_LAPN%d%d", d, f + 1);
	LoadRun(kp_lapanim_emblem, "K_LAPE", 1, 2);
	LoadRun(kp_lapanim_hand, "K_LAPH", 1, 2);
	Load(kp_yougotem, "YOUGOTEM");
	Load(kp_itemminimap, "MMAPITEM");
	LoadRun(kp_alagles, "ALAGLES", 0, 1);
	LoadRun(kp_blagles, "BLAGLES", 0, 1);
	Load(kp_cpu, "K_CPU");
	Load(kp_nametagstem, "K_NAMEST");
	Load(kp_trickcool[0], "K_COOL1");
	Load(kp_trickcool[1], "K_COOL2");
	Load(kp_autoroulette, "A11YITEM");
	Load(kp_autoring, "A11YRING");
	LoadRun(kp_bossbar, "K_BOSB", 1, 2);
	LoadRun(kp_bossret, "K_BOSR", 1, 2);
}

void LoadTargets()
{
	// Here the letter comes from the first index, while the frame counts from 0: HCAPARA0 is the
	// first.
	for (int32_t r = 0; r < 2; r++)
		for (int32_t f = 0; f < 2; f++)
			Fill(&kp_capsuletarget_arrow[r][f], "HCAPAR%c%d", 'A' + r, f);
	LoadRun(kp_capsuletarget_far_text, "HUDCAPD", 0, 1);
	LoadRun(kp_capsuletarget_icon, "HUDCAPC", 0, 1);
	// Each run fills one row of a two-row array, the second from lumps with 4P in their names. The
	// row's length sets the count: two far pictures, eight near ones.
	LoadRun(kp_capsuletarget_far[0], "HUDCAPB", 0, 1);
	LoadRun(kp_capsuletarget_far[1], "HUDC4PB", 0, 1);
	LoadRun(kp_capsuletarget_near[0], "HUDCAPA", 0, 1);
	LoadRun(kp_capsuletarget_near[1], "HUDC4PA", 0, 1);
	LoadRun(kp_superpippittarget[0], "HUDPIPA", 0, 1);
	LoadRun(kp_superpippittarget[1], "H4PPIPA", 0, 1);
	LoadRun(kp_spraycantarget_far[0], "SPCNBFA", 1, 1);
	LoadRun(kp_spraycantarget_far[1], "SPCNSFA", 1, 1);
	LoadRun(kp_spraycantarget_near[0], "SPCNBCL", 1, 1);
	LoadRun(kp_spraycantarget_near[1], "SPCNSCL", 1, 1);
}

void LoadButtons()
{
	// These are pointers to the arrays, so the loop fills the slots themselves. The order must be
	// that of the table in K_ButtonPatches, which maps button numbers.
	patch_t *(*faces[6])[2][2] = {&kp_button_a, &kp_button_b, &kp_button_c, &kp_button_x, &kp_button_y, &kp_button_z};
	for (int32_t i = 0; i < 6; i++)
	{
		// The two versions take separate letters: A to F for the first and N to S for the second,
		// in the same button order.
		LoadButtonPair((*faces[i])[0], static_cast<char>('A' + i));
		LoadButtonPair((*faces[i])[1], static_cast<char>('N' + i));
	}
	patch_t *(*others[8])[2] = {&kp_button_start, &kp_button_l, &kp_button_r, &kp_button_up, &kp_button_down,
		&kp_button_right, &kp_button_left, &kp_button_dpad};
	// These letters run parallel to the table above. G to M lie between the two face-button
	// ranges, and since N to S are taken, the d-pad gets T.
	const char letters[8] = {'G', 'H', 'I', 'J', 'K', 'L', 'M', 'T'};
	for (int32_t i = 0; i < 8; i++)
		LoadButtonPair(*others[i], letters[i]);
}
} // namespace

void K_LoadZudaHUDGraphics()
{
	// The loaders fill separate slots, so none of them needs another to have run first. A new slot
	// needs a line in one of them and a Forget call on the unloading side.
	LoadStickers();
	LoadStartAndFinish();
	LoadRankingsAndMinimap();
	LoadGauges();
	LoadItems();
	LoadMarkersAndAnimations();
	LoadTargets();
	LoadButtons();
}

namespace
{
// This overload takes the two-dimensional arrays. Their elements lie one after another, so they
// are cleared as one run: a 2 by 2 button array counts four pointers.
template <typename T>
void Forget(T &slots)
{
	std::fill_n(&slots[0][0], sizeof slots / sizeof(patch_t *), nullptr);
}
// For a one-dimensional array this more specialised template is chosen over the general one, whose
// double index would reach past the pointers into a patch.
template <std::size_t N>
void Forget(patch_t *(&slots)[N])
{
	std::fill(std::begin(slots), std::end(slots), nullptr);
}
// A single slot picks this plain function, which is preferred to a template that matches equally
// well.
void Forget(patch_t *&slot)
{
	slot = nullptr;
}

// The slots the element drawers read.
void UnloadElementSlots()
{
	// Array sizes come from the types, so resizing a slot array needs no change in this list.
	Forget(kp_nodraw);
	Forget(kp_timesticker);
	Forget(kp_timestickerwide);
	Forget(kp_lapsticker);
	Forget(kp_lapstickerwide);
	Forget(kp_lapstickernarrow);
	Forget(kp_splitlapflag);
	Forget(kp_bumpersticker);
	Forget(kp_bumperstickerwide);
	Forget(kp_capsulesticker);
	Forget(kp_capsulestickerwide);
	Forget(kp_karmasticker);
	Forget(kp_spheresticker);
	Forget(kp_splitspheresticker);
	Forget(kp_splitkarmabomb);
	Forget(kp_timeoutsticker);
	Forget(kp_prestartbulb);
	Forget(kp_prestartbulb_split);
	Forget(kp_prestartletters);
	Forget(kp_prestartletters_split);
	Forget(kp_startcountdown);
	Forget(kp_racefault);
	Forget(kp_racefinish);
	Forget(kp_positionnum);
	Forget(kp_facehighlight);
	Forget(kp_nocontestminimap);
	Forget(kp_spbminimap);
	Forget(kp_wouldyoustillcatchmeifiwereaworm);
	Forget(kp_catcherminimap);
	Forget(kp_emeraldminimap);
	Forget(kp_capsuleminimap);
	Forget(kp_battleufominimap);
	Forget(kp_superpippitminimap);
	Forget(kp_ringsticker);
	Forget(kp_ring);
	Forget(kp_ringdebtminus);
	Forget(kp_ringspblock);
	Forget(kp_ringstickersplit);
	Forget(kp_smallring);
	Forget(kp_ringdebtminussmall);
	Forget(kp_ringspblocksmall);
	Forget(kp_speedometersticker);
	Forget(kp_speedometerlabel);
	Forget(kp_rankbumper);
	Forget(kp_bigbumper);
	Forget(kp_tinybumper);
	Forget(kp_ranknobumpers);
	Forget(kp_rankcapsule);
	Forget(kp_rankemerald);
	Forget(kp_rankemeraldflash);
	Forget(kp_rankemeraldback);
	Forget(kp_pts);
	Forget(kp_goal);
	Forget(kp_goalrod);
	Forget(kp_goaltext1p);
	Forget(kp_battlewin);
	Forget(kp_battlecool);
	Forget(kp_battlelose);
	Forget(kp_battlewait);
	Forget(kp_battleinfo);
	Forget(kp_wanted);
	Forget(kp_wantedsplit);
	Forget(kp_wantedreticle);
	Forget(kp_minimapdot);
	Forget(kp_itembg);
	Forget(kp_itemtimer);
	Forget(kp_itemmulsticker);
	Forget(kp_itemx);
	Forget(kp_ringbg);
	Forget(kp_sadface);
	Forget(kp_itemicons);
	Forget(kp_invincibility);
	Forget(kp_zederovo);
	Forget(kp_reelsymbols);
	Forget(kp_flameshieldmeter);
	Forget(kp_flameshieldmeter_bg);
	Forget(kp_check);
	Forget(kp_rival);
	Forget(kp_localtag);
	Forget(kp_talk);
	Forget(kp_typdot);
	Forget(kp_fpview);
	Forget(kp_inputwheel);
	Forget(kp_challenger);
	Forget(kp_lapanim_lap);
	Forget(kp_lapanim_final);
	Forget(kp_lapanim_number);
	Forget(kp_lapanim_emblem);
	Forget(kp_lapanim_hand);
	Forget(kp_yougotem);
	Forget(kp_itemminimap);
	Forget(kp_alagles);
	Forget(kp_blagles);
	Forget(kp_cpu);
	Forget(kp_nametagstem);
	Forget(kp_trickcool);
	Forget(kp_bossbar);
	Forget(kp_bossret);
}
} // namespace

void K_UnloadZudaHUDGraphics()
{
	// Only the pointers are dropped; nothing is freed here. The set is emptied after the loop, as
	// it holds the addresses being cleared, and the next load fills it again.
	for (patch_t **slot : loadedslots)
		*slot = nullptr;
	loadedslots.clear();
	// These calls name the slots one by one and don't depend on the set, so they work even if
	// nothing was loaded.
	UnloadElementSlots();
	Forget(kp_facenum);
	kp_unknownminimap = kp_autoroulette = kp_autoring = nullptr;
	Forget(kp_blznum);
	Forget(kp_capsuletarget_arrow);
	Forget(kp_capsuletarget_icon);
	Forget(kp_capsuletarget_far);
	Forget(kp_capsuletarget_far_text);
	Forget(kp_capsuletarget_near);
	Forget(kp_superpippittarget);
	Forget(kp_spraycantarget_far);
	Forget(kp_spraycantarget_near);
	Forget(kp_button_a);
	Forget(kp_button_b);
	Forget(kp_button_c);
	Forget(kp_button_x);
	Forget(kp_button_y);
	Forget(kp_button_z);
	Forget(kp_button_start);
	Forget(kp_button_l);
	Forget(kp_button_r);
	Forget(kp_button_up);
	Forget(kp_button_down);
	Forget(kp_button_right);
	Forget(kp_button_left);
	Forget(kp_button_dpad);
}

patch_t *const *K_ButtonPatches(const buttonpair_t &pair)
{
	// Buttons 0 to 5 index this table and 6 to 13 the next one, so the order of both is tied to
	// the button numbers in buttonpair_t.
	static patch_t *(*const faces[6])[2][2] = {&kp_button_a, &kp_button_b, &kp_button_c, &kp_button_x, &kp_button_y,
		&kp_button_z};
	static patch_t *(*const others[8])[2] = {&kp_button_start, &kp_button_l, &kp_button_r, &kp_button_up,
		&kp_button_down, &kp_button_right, &kp_button_left, &kp_button_dpad};
	// Version 1 selects the second set, and other values fall back to the first. The result points
	// into the slots, not at copies, so what it leads to changes when they are loaded or unloaded.
	if (pair.button >= 0 && pair.button < 6)
		return (*faces[pair.button])[pair.version == 1 ? 1 : 0];
	// These buttons have a single version, so pair.version is ignored. Button 8, for instance, is
	// entry 2, kp_button_r.
	if (pair.button >= 6 && pair.button < 14)
		return *others[pair.button - 6];
	// A number outside 0 to 13 has no pictures, and callers have to expect null.
	return nullptr;
}

patch_t *K_ItemIconSlot(int32_t item, int32_t size)
{
	// Sizes are 0 for large, 1 for small and 2 for spy.
	if (size < 0 || size > 2)
		return nullptr;
	// The two animated items are handled before the row lookup because they have no row there.
	// What comes back is the first frame of the size: 0, 7 or 13.
	if (item == KITEM_INVINCIBILITY)
		return kp_invincibility[size == 0 ? 0 : size == 1 ? 7 : 13];
	// 3 + size gives 4 for small and 5 for spy, the two single pictures after the large frames.
	if (item == KITEM_ZEDEROVO)
		return kp_zederovo[size == 0 ? 0 : 3 + size];
	// The sad face also stands in for numbers outside the item range. It has no spy picture, so
	// that size gives null.
	if (item == KITEM_SAD || item <= KITEM_NONE || item >= NUMKARTITEMS)
		return size < 2 ? kp_sadface[size] : nullptr;
	// The animated two take no row of their own.
	int32_t row = item - 1;
	// Kinds after an animated item move up by one row for each one skipped. The last kind, 23,
	// gives 22 - 2 = 20, the final row.
	if (item > KITEM_ZEDEROVO)
		row -= 2;
	else if (item > KITEM_INVINCIBILITY)
		row -= 1;
	return kp_itemicons[row][size];
}

const char *K_GetItemPatch(int32_t item, bool tiny)
{
	// The buffer is static and shared, so the next call overwrites the name; a caller that keeps
	// it must copy it. It has room for the four-character stem, a code of up to four and the
	// terminator.
	static char name[9];
	const char *const stem = tiny ? "K_IS" : "K_IT";
	const char *code = nullptr;
	switch (item)
	{
	// Doubles and triples share the single item's picture. They need cases of their own because
	// the default branch only handles numbers below NUMKARTITEMS.
	case KITEM_SNEAKER:
	case KRITEM_DUALSNEAKER:
	case KRITEM_TRIPLESNEAKER: code = "SHOE"; break;
	case KITEM_INVINCIBILITY: code = "INV1"; break;
	case KITEM_BANANA:
	case KRITEM_TRIPLEBANANA: code = "BANA"; break;
	// The large icon shows the number of orbs, with ORB1, ORB3 or ORB4, while the tiny size has
	// just the one picture, K_ISORBN.
	case KITEM_ZEDEROVO: code = tiny ? "ORBN" : "ORB1"; break;
	case KRITEM_TRIPLEZEDEROVO: code = tiny ? "ORBN" : "ORB3"; break;
	case KRITEM_QUADZEDEROVO: code = tiny ? "ORBN" : "ORB4"; break;
	case KITEM_RIDU:
	case KRITEM_DUALJAWZ: code = "RIDU"; break;
	case KITEM_DERURIZE:
	case KRITEM_TRIPLEDERURIZE: code = "GBOM"; break;
	default:
		if (item > KITEM_NONE && item < NUMKARTITEMS)
		{
			// This is the same row calculation as in K_ItemIconSlot, so the two must be changed
			// together, or a name and its loaded icon would no longer match.
			int32_t row = item - 1;
			if (item > KITEM_ZEDEROVO)
				row -= 2;
			else if (item > KITEM_INVINCIBILITY)
				row -= 1;
			code = kItemCodes[row];
		}
		else
			code = "SAD";
	}
	// The result is a name that the loaders also use, such as K_ITBANA or, tiny, K_ISBANA. Unknown
	// items end up as K_ITSAD or K_ISSAD.
	std::snprintf(name, sizeof name, "%s%s", stem, code);
	return name;
}
