// A player's counted resources, the sounds of losing them, the tunes of the
// round's start, end and power-ups, and the after-images of objects.
#include <algorithm>

#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_renderflags.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_local.h"
#include "playsim/p_user_round.h"
#include "playsim/p_user_round_local.h"
#include "state/d_netstate.h"
#include "world/p_specials.h"

namespace
{
// Rings run from -20 to 20, since P_GivePlayerRings uses the same bound, negated, as the deepest
// debt.
constexpr int32_t kMaxRings = 20;
constexpr int32_t kMaxSpheres = 40;
constexpr int32_t kMaxLives = 10;
constexpr uint32_t kMaxScore = 99999990;
constexpr int32_t kEchoTics = 87;
constexpr uint32_t kGhostTranslucency = 5u << RF_TRANSSHIFT;

void Remap(const char *tune, const char *song)
{
	if (round_hooks.music_remap)
		round_hooks.music_remap(tune, song);
}

void Play(const char *tune)
{
	if (round_hooks.music_play)
		round_hooks.music_play(tune);
}

void DelayEnd(const char *tune, uint32_t tics)
{
	if (round_hooks.music_delay_end)
		round_hooks.music_delay_end(tune, tics);
}

void StartSound(const mobj_t *origin, int32_t sfx)
{
	if (mobj_hooks.start_sound)
		mobj_hooks.start_sound(origin, sfx);
}

// The player a shown view (0..r_splitscreen) displays, none for an empty one.
player_t *ViewPlayer(const roundgame_t &game, int32_t view)
{
	// A view's slot may hold a number outside the player range or that of a player no longer in
	// the game, so both are tested before a pointer into players is handed out.
	const int32_t playernum = game.displayplayers[view];
	if (playernum < 0 || playernum >= MAXPLAYERS || !playeringame[playernum])
		return nullptr;
	return &players[playernum];
}

int32_t ShownViews(const roundgame_t &game)
{
	// r_splitscreen counts the views beyond the first, so 0 gives one view and 1 gives two. The
	// cap keeps the callers' loops within the local views whatever the hook reports.
	return std::min<int32_t>(game.r_splitscreen, NUMLOCALVIEWS - 1) + 1;
}

// The all-emerald or special-stage win that plays the emerald song.
bool EmeraldFinish(const roundgame_t &game)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &player = players[i];
		if (!playeringame[i] || player.spectator)
			continue;
		// A full set is all seven low bits. It wins even for a player still driving, while the
		// special-stage test below wants a human who has finished and is not losing.
		if (game.powerstones && player.emeralds == 0x7F)
			return true;
		const bool special = game.specialstart || (game.grandprix && game.gpeventmode == 2);
		if (special && player.exiting && !player.bot && !P_RoundLosing(&player))
			return true;
	}
	return false;
}

// Copies the look of an object that both after-images share.
void CopyLook(mobj_t *image, const mobj_t *mobj)
{
	P_SetTarget2(&image->target, const_cast<mobj_t *>(mobj));
	P_SetScale(image, mobj->scale);
	image->destscale = mobj->scale;
	if (mobj->eflags & MFE_VERTICALFLIP)
	{
		image->eflags |= MFE_VERTICALFLIP;
		// A flipped object hangs from its top, so the tops are lined up and not the bottoms: with
		// heights of 48 and 32 the image moves up by 16, and both tops end at the object's z + 48.
		// The heights are read after P_SetScale has run.
		image->z += mobj->height - image->height;
	}
	image->color = mobj->color;
	image->colorized = mobj->colorized;
	image->angle = mobj->player ? mobj->player->drawangle : mobj->angle;
	image->pitch = mobj->pitch;
	image->roll = mobj->roll;
	image->sprite2 = mobj->sprite2;
	image->frame = mobj->frame;
	// The image holds the copied frame: with -1 tics its state does not advance and replace the
	// sprite.
	image->tics = -1;
	image->skin = mobj->skin;
	image->standingslope = mobj->standingslope;
	image->sprxoff = mobj->sprxoff;
	image->spryoff = mobj->spryoff;
	image->sprzoff = mobj->sprzoff;
	image->rollangle = mobj->rollangle;
	image->sprite = mobj->sprite;
	image->spritexscale = mobj->spritexscale;
	image->spriteyscale = mobj->spriteyscale;
	image->spritexoffset = mobj->spritexoffset;
	image->spriteyoffset = mobj->spriteyoffset;
}

void CopyFlipAndEncore(mobj_t *image, const mobj_t *mobj)
{
	if (mobj->flags2 & MF2_OBJECTFLIP)
		image->flags2 |= MF2_OBJECTFLIP;
	// The flag is only taken away here: an object that has it leaves the image with its own
	// setting.
	if (!(mobj->flags & MF_DONTENCOREMAP))
		image->flags &= ~MF_DONTENCOREMAP;
}

// The follower's own ghost, linked both ways with the image.
void GhostFollower(mobj_t *image, const mobj_t *mobj)
{
	if (!mobj->player || !mobj->player->followmobj || P_MobjWasRemoved(mobj->player->followmobj))
		return;
	mobj_t *follower = mobj->player->followmobj;
	// This calls back into the function that may have called it. The recursion ends at a follower
	// that belongs to no player, because the test above then returns at once.
	mobj_t *ghost = P_SpawnGhostMobj(follower);
	if (!ghost)
		return;
	P_SetTarget2(&ghost->tracer, image);
	P_SetTarget2(&image->tracer, ghost);
	ghost->flags2 |= follower->flags2 & MF2_LINKDRAW;
}

// The image is drawn where the object was two tics ago.
void CopyPreviousTics(mobj_t *image, const mobj_t *mobj)
{
	image->old_x = mobj->old_x2;
	image->old_y = mobj->old_y2;
	image->old_z = mobj->old_z2;
	// For a player the angle is the one P_PlayerThink saved before this tic's turning, so the
	// image matches the drawn kart and not the object's own angle.
	image->old_angle = mobj->player ? mobj->player->olddrawangle : mobj->old_angle2;
	image->old_pitch = mobj->old_pitch2;
	image->old_roll = mobj->old_roll2;
}
} // namespace

// ------------------------------------------------------------------ resources

int32_t P_GivePlayerRings(player_t *player, int32_t amount)
{
	const roundgame_t game = P_RoundGame();
	if (!player->mo || game.spheres)
		return 0;
	// The record hook gets the amount asked for, before the limits below cut it, and only for
	// gains by this machine's party outside a replay.
	if (amount > 0 && !game.replay && P_RoundPartyLocal(player) && round_hooks.add_rings_to_record)
		round_hooks.add_rings_to_record(player, amount);
	// In 64 bits: an add-on's ring box may hand out two billion rings.
	const int64_t total = static_cast<int64_t>(player->rings) + amount;
	// Both branches shrink the amount to the room left, which is also what the caller gets back:
	// 15 rings plus 10 gives 5, and -18 less 5 gives -2. The narrowing to int8_t then fits.
	if (total >= kMaxRings + 1)
		amount = kMaxRings - player->rings;
	else if (total <= -kMaxRings - 1)
		amount = -kMaxRings - player->rings;
	player->rings = static_cast<int8_t>(player->rings + amount);
	// The debt is noted once in a round, on the first change that leaves the count below zero
	// while the player is still racing; recheck asks for the conditions to be looked at again.
	if (!player->roundconditions.wentintodebt && !player->exiting && !(player->pflags & PF_NOCONTEST) &&
		player->rings < 0)
	{
		player->roundconditions.wentintodebt = true;
		player->roundconditions.recheck = true;
	}
	return amount;
}

int32_t P_GivePlayerSpheres(player_t *player, int32_t amount)
{
	if (!P_RoundGame().spheres)
		return 0;
	// The sum is taken in 64 bits so that a huge amount cannot wrap before the clamp. With 38
	// spheres, 5 more gives 40 and returns 2; with 3 spheres, a loss of 10 gives 0 and returns -3.
	const auto spheres = static_cast<int32_t>(
		std::clamp<int64_t>(static_cast<int64_t>(player->spheres) + amount, 0, kMaxSpheres));
	const int32_t change = spheres - player->spheres;
	player->spheres = static_cast<int16_t>(spheres);
	return change;
}

void P_GivePlayerLives(player_t *player, int32_t amount)
{
	const int8_t lives = static_cast<int8_t>(static_cast<int8_t>(player->lives) + amount);
	// The count stays between 1 and 10, so this function cannot take the last life.
	player->lives = static_cast<uint8_t>(std::clamp<int32_t>(lives, 1, kMaxLives));
}

void P_AddPlayerScore(player_t *player, int32_t amount)
{
	if (!P_RoundGame().pointlimit || player->exiting)
		return;
	// A loss larger than the score stops at 0. The negation is done in 64 bits because the lowest
	// int32_t has no positive counterpart in 32.
	if (amount < 0 && static_cast<uint32_t>(-static_cast<int64_t>(amount)) > player->roundscore)
	{
		player->roundscore = 0;
		return;
	}
	// A negative amount relies on unsigned wrap-around: 100 with -30 added comes out as 70. The
	// test above has ruled out a result below zero.
	const uint32_t score = player->roundscore + static_cast<uint32_t>(amount);
	if (score > kMaxScore - 1)
	{
		player->roundscore = kMaxScore;
		return;
	}
	const uint32_t limit = static_cast<uint32_t>(std::max(g_pointlimit, 0)); // 0: none
	// The echo comes only on the gain that crosses the limit: from 9 to 12 with a limit of 10, but
	// not from 12 to 15. A limit of 0 cannot be crossed, as no unsigned score is below it.
	if (player->roundscore < limit && score >= limit && round_hooks.titlecard_echo)
		round_hooks.titlecard_echo(player, "K.O. READY!", kEchoTics);
	player->roundscore = score;
}

void P_PlayRinglossSound(mobj_t *source)
{
	const player_t *player = source->player;
	// A shielding item takes precedence over the empty ring count, and a source without a player
	// falls through to the last sound.
	if (player && round_hooks.shield_of_item && round_hooks.shield_of_item(player->itemtype) != 0)
		StartSound(source, 246);
	else if (player && player->rings < 1)
		StartSound(source, 249);
	else
		StartSound(source, 281);
}

void P_PlayDeathSound(mobj_t *source)
{
	StartSound(source, 375);
}

// ------------------------------------------------------------------ tunes

void P_StartPositionMusic(bool exact)
{
	const roundgame_t game = P_RoundGame();
	if (game.encore)
	{
		// With exact set the tune starts on one tic alone, so a caller may ask every tic without
		// restarting it. Without it, any later tic will do, which suits a start in the middle of
		// the countdown.
		if (exact ? leveltime != 1 : leveltime == 0)
			return;
		Remap("position", "encore");
	}
	else
	{
		if (exact ? leveltime != introtime : leveltime < introtime)
			return;
		Remap("position", game.positionmusic && *game.positionmusic ? game.positionmusic : "postn");
	}
	Play("position");
	// The tune is kept for the rest of the countdown and 17 tics more: with starttime 300 and
	// leveltime 100 that is 217 tics.
	DelayEnd("position", starttime - leveltime + 17);
}

void P_EndingMusic()
{
	const roundgame_t game = P_RoundGame();
	uint32_t &countdown = *P_RoundVars().musiccountdown;
	const bool console = consoleplayer >= 0 && consoleplayer < MAXPLAYERS;
	const bool counted = (game.modeattacking && console && (players[consoleplayer].pflags & PF_NOCONTEST)) ||
		(game.grandprix && (game.gpeventmode == 1 || game.gpeventmode == 2));
	const char *song = nullptr;
	if (!game.bossintro && EmeraldFinish(game))
	{
		song = "EMRLD";
		if (counted)
			countdown = 1;
	}
	else
	{
		// The best-placed finisher among the shown views decides the song. A no-contest player is
		// taken only while best is still 255, and a finisher in a later view replaces it.
		const player_t *taken = nullptr;
		uint8_t best = 255;
		for (int32_t view = 0; view < ShownViews(game); view++)
		{
			const player_t *player = ViewPlayer(game, view);
			if (!player || player->spectator)
				continue;
			if (player->exiting && player->position <= best)
			{
				taken = player;
				best = player->position;
			}
			else if (!player->exiting && (player->pflags & PF_NOCONTEST) && best == 255)
				taken = player;
		}
		// No shown player is done yet, so the finish tune and the countdown are left as they are.
		if (!taken)
			return;
		// A best of 255 here means that a no-contest player was taken. This branch also starts the
		// countdown when a retry is allowed, which the winning branch does not.
		if (best == 255 || P_RoundLosing(taken))
		{
			song = best == 255 ? "RETIRE" : "_lose";
			if (counted || game.allowretry)
				countdown = 1;
		}
		else
		{
			if (game.bossintro)
				song = "VSENT";
			else if (game.modeattacking)
				song = !game.replay && game.oldbest != 0xFFFFFFFFu && console &&
						players[consoleplayer].realtime < game.oldbest
					? "newrec"
					: "norec";
			else
				song = best == 1 ? "_first" : "_win";
			if (counted)
				countdown = 1;
		}
	}
	Remap("finish", song);
	Play("finish");
}

void P_InvincGrowMusic()
{
	const roundgame_t game = P_RoundGame();
	uint32_t invincible = 0, grown = 0;
	// In a replay the loop does not run, so both timers stay 0 and no tune is started. Otherwise
	// the longest timer in the local party counts.
	for (int32_t view = 0; !game.replay && view < ShownViews(game); view++)
	{
		const player_t *player = ViewPlayer(game, view);
		if (!player || !P_RoundPartyLocal(player))
			continue;
		invincible = std::max<uint32_t>(invincible, player->invincibilitytimer);
		// The timer is signed, and only its positive side, growth, keeps the tune.
		if (player->growshrinktimer > 0)
			grown = std::max<uint32_t>(grown, static_cast<uint32_t>(player->growshrinktimer));
	}
	const auto playing = [](const char *tune) { return round_hooks.music_playing && round_hooks.music_playing(tune); };
	if (invincible > 0 && !playing("invinc"))
		Play("invinc");
	if (grown > 0 && !playing("grow"))
		Play("grow");
	// Called even with 0, so that a tune whose timer has run out is no longer held.
	DelayEnd("invinc", invincible);
	DelayEnd("grow", grown);
}

// ------------------------------------------------------------------ after-images

mobj_t *P_SpawnGhostMobj(mobj_t *mobj)
{
	mobj_t *ghost = P_SpawnMobj(mobj->x, mobj->y, mobj->z, MT_GHOST);
	if (!ghost)
		return nullptr;
	CopyLook(ghost, mobj);
	ghost->scalespeed = mobj->scalespeed;
	// The object's own translucency is replaced, not added to; mixing the two bit fields would
	// give a third level.
	ghost->renderflags = (mobj->renderflags & ~RF_TRANSMASK) | kGhostTranslucency;
	ghost->fuse = ghost->info->damage;
	CopyFlipAndEncore(ghost, mobj);
	GhostFollower(ghost, mobj);
	CopyPreviousTics(ghost, mobj);
	ghost->old_scale = mobj->old_scale2;
	P_SetTarget2(&ghost->owner, mobj);
	ghost->reappear = mobj->reappear;
	P_SetTarget2(&ghost->punt_ref, mobj->punt_ref);
	ghost->renderflags |= RF_REDUCEVFX;
	return ghost;
}

mobj_t *P_SpawnFakeShadow(mobj_t *mobj, uint8_t offset)
{
	mobj_t *shadow = P_SpawnMobj(mobj->x, mobj->y, mobj->z - offset * mapobjectscale, MT_FAKESHADOW);
	if (!shadow)
		return nullptr;
	shadow->threshold = offset;
	CopyLook(shadow, mobj);
	shadow->renderflags = mobj->renderflags;
	shadow->fuse = -1;
	CopyFlipAndEncore(shadow, mobj);
	GhostFollower(shadow, mobj);
	CopyPreviousTics(shadow, mobj);
	// The shadow is made opaque and dark: translucency and full brightness are removed, and the
	// light level of 0 set below is taken as absolute.
	shadow->renderflags = (shadow->renderflags & ~(RF_TRANSMASK | RF_FULLBRIGHT)) | RF_ABSOLUTELIGHTLEVEL;
	shadow->lightlevel = 0;
	shadow->flags2 |= MF2_LINKDRAW;
	// Set after GhostFollower, which may write the same field, so the shadow ends up linked to the
	// object it darkens.
	P_SetTarget2(&shadow->tracer, mobj);
	return shadow;
}
