// The race HUD's picture slots the element drawers read, filled by
// K_LoadZudaHUDGraphics (null before the first load).
#pragma once

// The slots are only pointers, so a forward declaration is enough; code that reads a patch's width
// or height must include resources/r_patch.h.
struct patch_t;

extern patch_t *kp_nodraw;
// K_drawZudaTimestamp puts the wide sticker here behind the clock, except in mode 2, which takes
// kp_lapstickerwide.
extern patch_t *kp_timesticker, *kp_timestickerwide;
extern patch_t *kp_lapsticker, *kp_lapstickerwide, *kp_lapstickernarrow, *kp_splitlapflag;
extern patch_t *kp_bumpersticker, *kp_bumperstickerwide;
extern patch_t *kp_capsulesticker, *kp_capsulestickerwide;
extern patch_t *kp_karmasticker, *kp_spheresticker, *kp_splitspheresticker, *kp_splitkarmabomb, *kp_timeoutsticker;
// Indexed by K_StartBulbFrame, 0 to 14; the second array serves every split-screen layout.
extern patch_t *kp_prestartbulb[15], *kp_prestartbulb_split[15];
// One picture for each different character of POSITION!!, in the order P, O, S, I, T, N, !.
extern patch_t *kp_prestartletters[7], *kp_prestartletters_split[7];
// Five signs, times two blink frames, times full and split size; K_StartCountdownSign computes the
// index.
extern patch_t *kp_startcountdown[20];
extern patch_t *kp_racefault[6], *kp_racefinish[6];
extern patch_t *kp_positionnum[10][4];
extern patch_t *kp_facehighlight[8];
// The second and third are the icon and the bar of the SPB attack display.
extern patch_t *kp_nocontestminimap, *kp_spbminimap, *kp_wouldyoustillcatchmeifiwereaworm, *kp_catcherminimap;
extern patch_t *kp_emeraldminimap[2], *kp_capsuleminimap[3], *kp_battleufominimap, *kp_superpippitminimap;
extern patch_t *kp_ringsticker[2], *kp_ring[6], *kp_ringdebtminus, *kp_ringspblock[16];
extern patch_t *kp_ringstickersplit[2], *kp_smallring[6], *kp_ringdebtminussmall, *kp_ringspblocksmall[16];
extern patch_t *kp_speedometersticker, *kp_speedometerlabel[4];
extern patch_t *kp_rankbumper, *kp_bigbumper, *kp_tinybumper[2], *kp_ranknobumpers;
extern patch_t *kp_rankcapsule, *kp_rankemerald, *kp_rankemeraldflash, *kp_rankemeraldback;
extern patch_t *kp_pts[2];
extern patch_t *kp_goal[2][2], *kp_goalrod[2], *kp_goaltext1p;
extern patch_t *kp_battlewin, *kp_battlecool, *kp_battlelose, *kp_battlewait, *kp_battleinfo;
extern patch_t *kp_wanted, *kp_wantedsplit, *kp_wantedreticle, *kp_minimapdot;
extern patch_t *kp_itembg[6], *kp_itemtimer[2], *kp_itemmulsticker[2], *kp_itemx;
extern patch_t *kp_ringbg[2], *kp_sadface[2];
// One row of three sizes (large, small, spy) per item kind, in kItemCodes' order.
extern patch_t *kp_itemicons[21][3];
extern patch_t *kp_invincibility[19], *kp_zederovo[6];
// One pair (large, small) per slot-machine reel symbol: bar, double bar,
// triple bar, ring, seven, jackpot.
extern patch_t *kp_reelsymbols[6][2];
extern patch_t *kp_flameshieldmeter[120][2], *kp_flameshieldmeter_bg[120][2];
extern patch_t *kp_check[6], *kp_rival[2], *kp_localtag[4][2], *kp_talk, *kp_typdot;
extern patch_t *kp_fpview[3], *kp_inputwheel[5], *kp_challenger[25];
// The sizes bound the frame clamps in K_drawLapStartAnim: 7 and 11 frames for the words, and 3 for
// each of the ten digits.
extern patch_t *kp_lapanim_lap[7], *kp_lapanim_final[11], *kp_lapanim_number[10][3];
// Emblem 1 is for the attack modes, and the hand is indexed by khud_laphand - 1.
extern patch_t *kp_lapanim_emblem[2], *kp_lapanim_hand[3], *kp_yougotem;
extern patch_t *kp_itemminimap, *kp_alagles[10], *kp_blagles[6];
// For kp_trickcool, entry 1 is the split-screen picture.
extern patch_t *kp_cpu, *kp_nametagstem, *kp_trickcool[2];
extern patch_t *kp_bossbar[8], *kp_bossret[4];
