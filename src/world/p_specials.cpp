// Level specials: the dispatcher of line specials.
#include "world/p_specials.h"

#include "kart/k_zuda_position.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_specials_branches.h"
#include "world/taglist.h"

#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "world/r_defs.h"
#include <vector>

// Maps the number of a line special to the one function that carries it out and hands that
// function's success flag back to the caller. The dispatcher holds no state: it passes on the
// activator, the arguments and the texts, and the called branch does the work. The small lookups
// ahead of it turn a tag into its first sector or line, as a pointer into the level's global
// arrays, or null. A special that must reach every match of a tag therefore can't rely on them.
sector_t *P_FirstSectorOfTag(mtag_t tag)
{
	// Index 0 is a valid sector, so only a negative result means that nothing carries the tag.
	const int32_t index = Tag_Iterate_Sectors(tag, 0);
	return index < 0 ? nullptr : &sectors[index];
}

line_t *P_FirstLineOfTag(mtag_t tag)
{
	const int32_t index = Tag_Iterate_Lines(tag, 0);
	return index < 0 ? nullptr : &lines[index];
}

// Tag 0 selects the activating line. A nonzero tag that matches no sector gives null and doesn't
// fall back to that line.
sector_t *P_SpecialSourceSector(const activator_t *activator, mtag_t tag)
{
	if (tag != 0)
		return P_FirstSectorOfTag(tag);
	if (!activator || !activator->line)
		return nullptr;
	return activator->line->frontsector;
}

// To let crossings, pushes or sector actions run a new number outside 400-499, 2001 and 2003-2005,
// P_CanActivateSpecial must accept it too.
bool P_ProcessSpecial(activator_t *activator, int16_t special, int32_t *args, char **stringargs)
{
	switch (special)
	{
	// ---- sector planes and movers, lights, tags, flats, textures, line
	// arguments, gravity, colormaps, scrollers
	case 400: return P_SpecialSetPlanes(activator, args);
	case 402: return P_SpecialCopyLight(activator, args);
	case 403: return P_SpecialMovePlanesToSource(activator, args);
	case 405: return P_SpecialMovePlanesByDistance(args);
	case 408: return P_SpecialCopyFlats(activator, args);
	case 409: return P_SpecialChangeSectorTags(args);
	case 410: return P_SpecialChangeFrontSectorTag(activator, args);
	case 411: return P_SpecialStopPlanes(args);
	case 416:
	// The two numbers share a branch, which gets the number itself to tell them apart.
	case 417: return P_SpecialFlickerOrGlow(special, args);
	case 418: return P_SpecialStrobe(args);
	case 420: return P_SpecialFadeLight(args);
	case 421: return P_SpecialStopLighting(args);
	case 428:
		// The shift makes one step of args[1] a quarter unit in 16.16: 8 << 14 is 131072, or 2.0.
		// The comma drops the mover's own result, so this case reports success even if nothing
		// started.
		return EV_DoContinuousElevator(P_SpecialTag(args[0]), args[1] << 14, args[2], args[3], args[4] == 0), true;
	case 429: return P_SpecialCrushOnce(args);
	case 435: return P_SpecialChangeScrollers(args);
	case 439: return P_SpecialCopyWallTextures(activator, args);
	case 447: return P_SpecialChangeColormap(activator, args);
	case 455: return P_SpecialFadeColormap(activator, args);
	case 456: return P_SpecialStopColormapFade(args);
	case 467: return P_SpecialSetLightLevel(args);
	case 468: return P_SpecialChangeLineArg(args);
	case 469: return P_SpecialChangeGravity(args, stringargs);

	// ---- 3D floors and their fades
	case 436: return P_ShatterFakeFloors(args);
	case 445: return P_SetFakeFloorsExist(args);
	// This branch wants the object alone, so the null test has to happen here, before the
	// activator is read.
	case 446: return P_CrumbleFakeFloors(args, activator ? activator->mo : nullptr);
	case 452: return P_SetFakeFloorsAlpha(args);
	case 453: return P_StartFakeFloorFades(args);
	case 454: return P_StopFakeFloorFades(args);

	// ---- objects, players, level state and scripts
	case 412: return P_SpecialTeleport(activator, args);
	case 414: return P_SpecialPlaySound(activator, args, stringargs);
	case 422: return P_SpecialAltView(activator, args);
	case 423: return P_SpecialSky(activator, args, stringargs);
	case 424: return P_SpecialWeather(activator, args);
	case 425: return P_SpecialSetStateByTID(activator, args, stringargs);
	case 426: return P_SpecialStopObject(activator, args);
	case 427: return P_SpecialAddScore(activator, args);
	case 433: return P_SpecialFlipGravity(activator, args);
	case 437: return P_SpecialControlLock(activator, args);
	case 438: return P_SpecialScale(activator, args);
	case 441: return P_SpecialUnlockTrigger(activator, args);
	case 442: return P_SpecialSetStateByType(args, stringargs);
	case 443: return P_SpecialLuaHook(activator, args, stringargs);
	case 444: return P_SpecialQuake(args);
	case 448: return P_SpecialSkybox(activator, args);
	case 449: return P_SpecialBossEnable(args);
	case 450: return P_SpecialRunTriggers(activator, args, false);
	case 451: return P_SpecialRunTriggers(activator, args, true);
	case 457: return P_SpecialAngleTracking(activator, args);
	case 458: return P_SpecialStopAngleTracking(activator);
	case 460: return P_SpecialRings(activator, args);
	case 461: return P_SpecialSpawnObject(args, stringargs);
	case 462: return P_SpecialStopClock();
	case 463: return P_SpecialDye(activator, stringargs);
	case 464: return P_SpecialOpenCapsules(activator, args);
	case 466: return P_SpecialStageResult(args);
	case 475:
	case 476:
	case 477:
	case 478: return P_SpecialRunScript(activator, special, args, stringargs);
	case 499: return P_SpecialWaypoints(args);
	case 2003: return P_SpecialFallLine(activator, args);
	// The hook's result is dropped, and the special counts as done.
	case 2004: return racehooks.update_bot_controllers(args), true;
	case 2005: return P_SpecialDismount(activator);

	// ---- polyobject movers
	case 480: return PolyDoor(args);
	case 481: return PolyDoorSwing(args);
	case 482: return PolyMove(args);
	case 484: return PolyRotate(args);
	case 488: return PolyWaypoint(args);
	case 489: return PolySetVisibilityTangibility(args);
	case 491: return PolyTranslucency(args);
	case 492: return PolyFade(args);

	// ---- finish line
	case 2001: return P_SpecialFinishLine(activator, args);

	// Gaps inside the accepted range, such as 401 or 483, pass P_CanActivateSpecial and end up
	// here, so a true result doesn't prove that anything ran.
	default:
		// Numbers without a branch do nothing and succeed.
		return true;
	}
}
