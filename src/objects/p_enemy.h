// Object actions: the routines that states run when an object enters them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;

// The arguments of the action that is running, copied from the state's var1 and var2.
extern int32_t var1;
extern int32_t var2;

// The built-in actions in action-number order, each as (routine suffix, table name).
// clang-format off
#define YRVO_BUILTIN_ACTIONS(X) \
	X(Explode, "A_EXPLODE") X(Pain, "A_PAIN") X(Fall, "A_FALL") X(Look, "A_LOOK") X(Chase, "A_CHASE") \
	X(FaceStabChase, "A_FACESTABCHASE") X(FaceStabRev, "A_FACESTABREV") X(FaceStabHurl, "A_FACESTABHURL") \
	X(FaceStabMiss, "A_FACESTABMISS") X(StatueBurst, "A_STATUEBURST") X(FaceTarget, "A_FACETARGET") \
	X(FaceTracer, "A_FACETRACER") X(Scream, "A_SCREAM") X(BossDeath, "A_BOSSDEATH") X(RingBox, "A_RINGBOX") \
	X(BunnyHop, "A_BUNNYHOP") X(BubbleSpawn, "A_BUBBLESPAWN") X(FanBubbleSpawn, "A_FANBUBBLESPAWN") \
	X(BubbleRise, "A_BUBBLERISE") X(BubbleCheck, "A_BUBBLECHECK") X(AwardScore, "A_AWARDSCORE") \
	X(ScoreRise, "A_SCORERISE") X(AttractChase, "A_ATTRACTCHASE") X(DropMine, "A_DROPMINE") \
	X(FishJump, "A_FISHJUMP") X(SetSolidSteam, "A_SETSOLIDSTEAM") X(UnsetSolidSteam, "A_UNSETSOLIDSTEAM") \
	X(OverlayThink, "A_OVERLAYTHINK") X(JetChase, "A_JETCHASE") X(JetbThink, "A_JETBTHINK") \
	X(JetgThink, "A_JETGTHINK") X(JetgShoot, "A_JETGSHOOT") X(ShootBullet, "A_SHOOTBULLET") \
	X(MinusDigging, "A_MINUSDIGGING") X(MinusPopup, "A_MINUSPOPUP") X(MinusCheck, "A_MINUSCHECK") \
	X(ChickenCheck, "A_CHICKENCHECK") X(MouseThink, "A_MOUSETHINK") X(DetonChase, "A_DETONCHASE") \
	X(CapeChase, "A_CAPECHASE") X(RotateSpikeBall, "A_ROTATESPIKEBALL") X(SlingAppear, "A_SLINGAPPEAR") \
	X(DodazuBall, "A_DODAZUBALL") X(RockSpawn, "A_ROCKSPAWN") X(SetFuse, "A_SETFUSE") \
	X(CrawlaCommanderThink, "A_CRAWLACOMMANDERTHINK") X(SmokeTrailer, "A_SMOKETRAILER") \
	X(RingExplode, "A_RINGEXPLODE") X(OldRingExplode, "A_OLDRINGEXPLODE") X(MixUp, "A_MIXUP") \
	X(Boss1Chase, "A_BOSS1CHASE") X(FocusTarget, "A_FOCUSTARGET") X(Boss2Chase, "A_BOSS2CHASE") \
	X(Boss2Pogo, "A_BOSS2POGO") X(BossZoom, "A_BOSSZOOM") X(BossScream, "A_BOSSSCREAM") \
	X(Boss2TakeDamage, "A_BOSS2TAKEDAMAGE") X(GoopSplat, "A_GOOPSPLAT") X(Boss2PogoSFX, "A_BOSS2POGOSFX") \
	X(Boss2PogoTarget, "A_BOSS2POGOTARGET") X(BolzanBox, "A_BOLZANBOX") X(TurretFire, "A_TURRETFIRE") \
	X(SuperTurretFire, "A_SUPERTURRETFIRE") X(TurretStop, "A_TURRETSTOP") X(JetJawRoam, "A_JETJAWROAM") \
	X(JetJawChomp, "A_JETJAWCHOMP") X(PointyThink, "A_POINTYTHINK") X(CheckBuddy, "A_CHECKBUDDY") \
	X(HoodFire, "A_HOODFIRE") X(HoodThink, "A_HOODTHINK") X(HoodFall, "A_HOODFALL") \
	X(ArrowBonks, "A_ARROWBONKS") X(SnailerThink, "A_SNAILERTHINK") X(SharpChase, "A_SHARPCHASE") \
	X(SharpSpin, "A_SHARPSPIN") X(SharpDecel, "A_SHARPDECEL") X(CrushstaceanWalk, "A_CRUSHSTACEANWALK") \
	X(CrushstaceanPunch, "A_CRUSHSTACEANPUNCH") X(CrushclawAim, "A_CRUSHCLAWAIM") \
	X(CrushclawLaunch, "A_CRUSHCLAWLAUNCH") X(VultureVtol, "A_VULTUREVTOL") X(VultureCheck, "A_VULTURECHECK") \
	X(VultureHover, "A_VULTUREHOVER") X(VultureBlast, "A_VULTUREBLAST") X(VultureFly, "A_VULTUREFLY") \
	X(SkimChase, "A_SKIMCHASE") X(SkullAttack, "A_SKULLATTACK") X(LobShot, "A_LOBSHOT") \
	X(FireShot, "A_FIRESHOT") X(SuperFireShot, "A_SUPERFIRESHOT") X(BossFireShot, "A_BOSSFIRESHOT") \
	X(Boss7FireMissiles, "A_BOSS7FIREMISSILES") X(Boss4Reverse, "A_BOSS4REVERSE") \
	X(Boss4SpeedUp, "A_BOSS4SPEEDUP") X(Boss4Raise, "A_BOSS4RAISE") X(SparkFollow, "A_SPARKFOLLOW") \
	X(BuzzFly, "A_BUZZFLY") X(GuardChase, "A_GUARDCHASE") X(BlzShield, "A_BLZSHIELD") \
	X(SetReactionTime, "A_SETREACTIONTIME") X(Boss3TakeDamage, "A_BOSS3TAKEDAMAGE") X(Boss3Path, "A_BOSS3PATH") \
	X(Boss3ShockThink, "A_BOSS3SHOCKTHINK") X(LinedefExecute, "A_LINEDEFEXECUTE") \
	X(LinedefExecuteFromArg, "A_LINEDEFEXECUTEFROMARG") X(PlaySeeSound, "A_PLAYSEESOUND") \
	X(PlayAttackSound, "A_PLAYATTACKSOUND") X(PlayActiveSound, "A_PLAYACTIVESOUND") \
	X(SpawnObjectAbsolute, "A_SPAWNOBJECTABSOLUTE") X(SpawnObjectRelative, "A_SPAWNOBJECTRELATIVE") \
	X(ChangeAngleRelative, "A_CHANGEANGLERELATIVE") X(ChangeAngleAbsolute, "A_CHANGEANGLEABSOLUTE") \
	X(RollAngle, "A_ROLLANGLE") X(ChangeRollAngleRelative, "A_CHANGEROLLANGLERELATIVE") \
	X(ChangeRollAngleAbsolute, "A_CHANGEROLLANGLEABSOLUTE") X(PlaySound, "A_PLAYSOUND") \
	X(FindTarget, "A_FINDTARGET") X(FindTracer, "A_FINDTRACER") X(SetTics, "A_SETTICS") \
	X(SetRandomTics, "A_SETRANDOMTICS") X(ChangeColorRelative, "A_CHANGECOLORRELATIVE") \
	X(ChangeColorAbsolute, "A_CHANGECOLORABSOLUTE") X(Dye, "A_DYE") X(MoveRelative, "A_MOVERELATIVE") \
	X(MoveAbsolute, "A_MOVEABSOLUTE") X(Thrust, "A_THRUST") X(ZThrust, "A_ZTHRUST") \
	X(SetTargetsTarget, "A_SETTARGETSTARGET") X(SetObjectFlags, "A_SETOBJECTFLAGS") \
	X(SetObjectFlags2, "A_SETOBJECTFLAGS2") X(RandomState, "A_RANDOMSTATE") \
	X(RandomStateRange, "A_RANDOMSTATERANGE") X(StateRangeByAngle, "A_STATERANGEBYANGLE") \
	X(StateRangeByParameter, "A_STATERANGEBYPARAMETER") X(DualAction, "A_DUALACTION") \
	X(RemoteAction, "A_REMOTEACTION") X(ToggleFlameJet, "A_TOGGLEFLAMEJET") X(OrbitVespra, "A_ORBITVESPRA") \
	X(GhostMe, "A_GHOSTME") X(SetObjectState, "A_SETOBJECTSTATE") X(SetObjectTypeState, "A_SETOBJECTTYPESTATE") \
	X(KnockBack, "A_KNOCKBACK") X(PushAway, "A_PUSHAWAY") X(RingDrain, "A_RINGDRAIN") \
	X(SplitShot, "A_SPLITSHOT") X(MissileSplit, "A_MISSILESPLIT") X(MultiShot, "A_MULTISHOT") \
	X(InstaLoop, "A_INSTALOOP") X(Custom3DRotate, "A_CUSTOM3DROTATE") X(SearchForPlayers, "A_SEARCHFORPLAYERS") \
	X(CheckRandom, "A_CHECKRANDOM") X(CheckTargetRings, "A_CHECKTARGETRINGS") X(CheckRings, "A_CHECKRINGS") \
	X(CheckTotalRings, "A_CHECKTOTALRINGS") X(CheckHealth, "A_CHECKHEALTH") X(CheckRange, "A_CHECKRANGE") \
	X(CheckHeight, "A_CHECKHEIGHT") X(CheckTrueRange, "A_CHECKTRUERANGE") \
	X(CheckThingCount, "A_CHECKTHINGCOUNT") X(CheckAmbush, "A_CHECKAMBUSH") \
	X(CheckCustomValue, "A_CHECKCUSTOMVALUE") X(CheckCusValMemo, "A_CHECKCUSVALMEMO") \
	X(SetCustomValue, "A_SETCUSTOMVALUE") X(UseCusValMemo, "A_USECUSVALMEMO") \
	X(RelayCustomValue, "A_RELAYCUSTOMVALUE") X(CusValAction, "A_CUSVALACTION") X(ForceStop, "A_FORCESTOP") \
	X(ForceWin, "A_FORCEWIN") X(SpikeRetract, "A_SPIKERETRACT") X(InfoState, "A_INFOSTATE") \
	X(Repeat, "A_REPEAT") X(SetScale, "A_SETSCALE") X(RemoteDamage, "A_REMOTEDAMAGE") \
	X(HomingChase, "A_HOMINGCHASE") X(TrapShot, "A_TRAPSHOT") X(VileTarget, "A_VILETARGET") \
	X(VileAttack, "A_VILEATTACK") X(VileFire, "A_VILEFIRE") X(BrakChase, "A_BRAKCHASE") \
	X(BrakFireShot, "A_BRAKFIRESHOT") X(BrakLobShot, "A_BRAKLOBSHOT") X(NapalmScatter, "A_NAPALMSCATTER") \
	X(SpawnFreshCopy, "A_SPAWNFRESHCOPY") X(PippitSpawn, "A_PIPPITSPAWN") X(PippitCenter, "A_PIPPITCENTER") \
	X(PippitAim, "A_PIPPITAIM") X(PippitFly, "A_PIPPITFLY") X(PippitSoar, "A_PIPPITSOAR") \
	X(PippitCoast, "A_PIPPITCOAST") X(PippitHop, "A_PIPPITHOP") X(PippitFlounder, "A_PIPPITFLOUNDER") \
	X(PippitCheck, "A_PIPPITCHECK") X(PippitHeightCheck, "A_PIPPITHEIGHTCHECK") \
	X(PippitFlutter, "A_PIPPITFLUTTER") X(FlameParticle, "A_FLAMEPARTICLE") X(FadeOverlay, "A_FADEOVERLAY") \
	X(Boss5Jump, "A_BOSS5JUMP") X(LightBeamReset, "A_LIGHTBEAMRESET") X(MineExplode, "A_MINEEXPLODE") \
	X(MineRange, "A_MINERANGE") X(ConnectToGround, "A_CONNECTTOGROUND") \
	X(SpawnParticleRelative, "A_SPAWNPARTICLERELATIVE") X(MultiShotDist, "A_MULTISHOTDIST") \
	X(WhoCaresIfYourSonIsABee, "A_WHOCARESIFYOURSONISABEE") X(ParentTriesToSleep, "A_PARENTTRIESTOSLEEP") \
	X(CryingToMomma, "A_CRYINGTOMOMMA") X(CheckFlags2, "A_CHECKFLAGS2") X(DoNPCSkid, "A_DONPCSKID") \
	X(DoNPCPain, "A_DONPCPAIN") X(PrepareRepeat, "A_PREPAREREPEAT") X(Boss5ExtraRepeat, "A_BOSS5EXTRAREPEAT") \
	X(Boss5Calm, "A_BOSS5CALM") X(Boss5CheckOnGround, "A_BOSS5CHECKONGROUND") \
	X(Boss5CheckFalling, "A_BOSS5CHECKFALLING") X(Boss5PinchShot, "A_BOSS5PINCHSHOT") \
	X(Boss5MakeItRain, "A_BOSS5MAKEITRAIN") X(LookForBetter, "A_LOOKFORBETTER") \
	X(Boss5BombExplode, "A_BOSS5BOMBEXPLODE") X(TNTExplode, "A_TNTEXPLODE") X(DebrisRandom, "A_DEBRISRANDOM") \
	X(CanarivoreGas, "A_CANARIVOREGAS") X(KillSegments, "A_KILLSEGMENTS") X(SnapperSpawn, "A_SNAPPERSPAWN") \
	X(SnapperThinker, "A_SNAPPERTHINKER") X(SaloonDoorSpawn, "A_SALOONDOORSPAWN") \
	X(MinecartSparkThink, "A_MINECARTSPARKTHINK") X(ModuloToState, "A_MODULOTOSTATE") \
	X(LavafallRocks, "A_LAVAFALLROCKS") X(LavafallLava, "A_LAVAFALLLAVA") \
	X(FallingLavaCheck, "A_FALLINGLAVACHECK") X(FireShrink, "A_FIRESHRINK") \
	X(PterabyteHover, "A_PTERABYTEHOVER") X(RolloutSpawn, "A_ROLLOUTSPAWN") X(RolloutRock, "A_ROLLOUTROCK") \
	X(DragonWing, "A_DRAGONWING") X(DragonSegment, "A_DRAGONSEGMENT") X(ChangeHeight, "A_CHANGEHEIGHT") \
	X(RiduExplode, "A_RIDUEXPLODE") X(SSMineSearch, "A_SSMINESEARCH") X(SSMineExplode, "A_SSMINEEXPLODE") \
	X(SSMineFlash, "A_SSMINEFLASH") X(LandMineExplode, "A_LANDMINEEXPLODE") \
	X(RuvazedExplode, "A_RUVAZEDEXPLODE") X(SpecialStageBombExplode, "A_SPECIALSTAGEBOMBEXPLODE") \
	X(LightningFollowPlayer, "A_LIGHTNINGFOLLOWPLAYER") X(VtraxBoomFlash, "A_VTRAXBOOMFLASH") \
	X(VtraxBoomSmoke, "A_VTRAXBOOMSMOKE") X(RandomShadowFrame, "A_RANDOMSHADOWFRAME") \
	X(MayonakaArrow, "A_MAYONAKAARROW") X(FlameShieldPaper, "A_FLAMESHIELDPAPER") \
	X(InvincSparkleRotate, "A_INVINCSPARKLEROTATE") X(SpawnItemDebrisCloud, "A_SPAWNITEMDEBRISCLOUD") \
	X(RingShooterFace, "A_RINGSHOOTERFACE") X(SpawnSneakerPanel, "A_SPAWNSNEAKERPANEL") \
	X(MakeSSCandle, "A_MAKESSCANDLE") X(HologramRandomTranslucency, "A_HOLOGRAMRANDOMTRANSLUCENCY") \
	X(SSChainShatter, "A_SSCHAINSHATTER")
// clang-format on

#define YRVO_DECLARE_ACTION(routine, name) void A_##routine(mobj_t *actor);
YRVO_BUILTIN_ACTIONS(YRVO_DECLARE_ACTION)
#undef YRVO_DECLARE_ACTION
// Named only by built-in states; definition files and scripts cannot name it.
void A_BlendEyeBlubboHack(mobj_t *actor);

// Action numbers: the rows of the action table (ACTION_Explode is 0).
#define YRVO_ACTION_NUMBER(routine, name) ACTION_##routine,
enum actionnum_e : int32_t
{
	YRVO_BUILTIN_ACTIONS(YRVO_ACTION_NUMBER) NUMBUILTINACTIONS
};
#undef YRVO_ACTION_NUMBER

// What the actions ask of the layers above them.
struct action_hooks_t
{
	// Runs a script's replacement of the action; true when the built-in
	// behaviour is to be skipped.
	bool (*call_action)(int32_t number, mobj_t *actor);
	// Whether the number names an entry of the sound table.
	bool (*sound_exists)(int32_t sound);
	// Runs the scripts' boss-death hooks on a dying boss; true when one handled the death.
	bool (*boss_death)(mobj_t *boss);
};
extern action_hooks_t action_hooks;

// The script replacement of action number, consulted on entry to the action
// and by any step of another action that does this one's work inline: true
// when the built-in behaviour (or that step) is to be skipped.
bool P_ActionReplaced(int32_t number, mobj_t *actor);

// The argument checks every action makes of the numbers its state gives it
// (states are add-on data). Each failure prints one debug line (category
// 0x80) naming the action, and the argument counts as none.
// A state number inside the table (0 ... 10,356).
bool P_ActionState(const char *action, int32_t state);
// An object type that can spawn (1 ... 1,709).
bool P_ActionType(const char *action, int32_t type);
// A sound of the table; 0 (no sound) fails quietly.
bool P_ActionSound(const char *action, int32_t sound);
// A colour in use (below numskincolors).
bool P_ActionColor(const char *action, int32_t color);
// A loop count held to 0 ... cap; a count above the cap says so.
int32_t P_ActionLoopCount(const char *action, int32_t count, int32_t cap);

// Actions that run other states' actions (A_DualAction, A_CusValAction,
// A_RemoteAction) and A_InfoState nest at most this deep; a deeper call does
// nothing, so a state that names itself cannot overflow the stack.
constexpr int32_t MAXACTIONNESTING = 30;
// ... and at most this many of them run under one outermost such action.
constexpr int32_t MAXNESTEDACTIONRUNS = 1024;
// How deep such actions run now (0 outside them).
extern int32_t actionnesting;

// Looking and chasing. Directions of movedir: DI_EAST 0 counter-clockwise to
// DI_SOUTHEAST 7, each facing d x 45 degrees; DI_NODIR -1 (and any value of
// 8 or more) is none.
enum dirtype_t : int32_t
{
	DI_NODIR = -1,
	DI_EAST,
	DI_NORTHEAST,
	DI_NORTH,
	DI_NORTHWEST,
	DI_WEST,
	DI_SOUTHWEST,
	DI_SOUTH,
	DI_SOUTHEAST,
	NUMDIRS
};
// Searches at most two players in the game from the slot lastlook names (a
// negative lastlook starts at a random one); the first alive, in range (3D,
// 0 or less: any distance), in front within 90 degrees either way or behind
// but close, and in sight becomes the target (tracer: the tracer).
bool P_LookForPlayers(mobj_t *actor, bool allaround, bool tracer, fixed16_t distance);
// Range tests of the target: close enough to bite, to bomb from above (two
// kinds), to stab; false without a target.
bool P_CheckMeleeRange(mobj_t *actor);
bool P_JetbCheckMeleeRange(mobj_t *actor);
bool P_FaceStabCheckMeleeRange(mobj_t *actor);
bool P_SkimCheckMeleeRange(mobj_t *actor);
// Whether to fire at the target: in sight, not reacting, and a random draw
// that closer targets pass more often.
bool P_CheckMissileRange(mobj_t *actor);
// One step of speed whole units along movedir; a floating actor blocked
// where it could float rises or sinks toward the floor there instead.
bool P_Move(mobj_t *actor, int32_t speed);
// P_Move at the type's speed; on success the direction holds for 0-15 more steps.
bool P_TryWalk(mobj_t *actor);
// Picks and takes a new direction toward the target (nothing without one).
void P_NewChaseDir(mobj_t *actor);

// Spawns count objects of type in a ring at (x, y, z): each faces along the
// ring, starts at initscale x scale and grows toward about 4 x scale, and
// flies out at radius plus a random fraction of scale, up or down at random.
void P_DustRing(int32_t type, uint32_t count, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius,
	fixed16_t initscale, fixed16_t scale);
// Chains of linked objects (spike rings, claw links, segments) are walked at most this far, and never past an
// object met twice.
constexpr std::size_t MAXCHAINLINKS = 64;
// A volley of A_MultiShot fires at most this many shots and one more in one call.
constexpr int32_t MAXPATTERNSHOTS = 90;
// A_NapalmScatter throws, and A_VileFire trails, at most this many pieces in one call.
constexpr int32_t MAXSCATTERPIECES = 256;
// The launch of a lobbed shot or a jump over horizontal distance d and height h
// under gravity g: its speed and climb angle; false when the point cannot be reached.
bool P_SolveBallistic(fixed16_t d, fixed16_t h, fixed16_t g, fixed16_t *speed, binangle_t *climb);
// A_ConnectToGround stacks at most this many pieces in one call.
constexpr int32_t MAXCONNECTEDPIECES = 256;

// The action arguments and the nesting as at start-up.
void P_ResetActions();
// No mole's carry search or barrel's chain reaction under way.
void P_ResetCrabWalks();
void P_ResetExplosionWalk();
// Gives the built-in states that run a general action their action and
// arguments. Once at start-up, before the tables' pristine copies are taken.
void P_AttachBuiltinActions();
