// Four karts of both base characters drive the first track for 2,000 tics by
// scripted commands: drifts let go at each spark stage, a spindash, the
// brake, the e-brake, a kick-start and a held respawn button; items taken
// from item boxes set in their way (each reel stopped by the item button) are
// used (sneakers, rocket sneakers, a banana chain thrown forward and dropped
// behind, a Ruvazed hold), and so are rings and the insta-whip; hits
// of each kind land on two of them at set tics, a mine laid beside one goes
// off, and one whips another it catches up with. They go round the ring
// and slow on the grass, bump into each other where the start grid closes up
// and where one catches another on the straights, and show their driving
// states, speed lines, after-images, brake dust and e-brake bubbles; the
// digest of the objects (effects included) and of every zuda field must come
// out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "kart/k_collide.h"
#include "playsim/p_inter.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "resources/deh_tables.h"
#include "playsim/track_fixture.h"
#include "race/k_waypoint.h"
#include "support/scoped_value.h"
#include "support/sim_units.h"

namespace unity_kart_zuda_drive_test
{

namespace
{

constexpr int kTics = 2000;

// Whether an object entering the state reaches S_NULL through its states alone.
bool LeavesOnItsOwn(int32_t state)
{
	for (int32_t step = 0; step < 64; step++)
	{
		if (state == S_NULL)
			return step > 0;
		if (states[state].tics < 0)
			return false;
		state = states[state].nextstate;
	}
	return false;
}

// A stretch of tics during which a kart holds other buttons than the throttle.
struct hold_t
{
	int kart, from, length;
	uint16_t buttons;
	int16_t throwdir = 0;
};
constexpr uint16_t kSpindash = BT_ACCELERATE | BT_BRAKE | BT_DRIFT;
constexpr uint16_t kUse = BT_ACCELERATE | BT_ATTACK;
constexpr hold_t kHolds[] = {
	// Kart 2 (kick-start) spindashes, e-brakes (its kick-start adds the
	// throttle to the brake), e-brakes again, then lets every button go.
	{2, 400, 60, kSpindash},
	{2, 1000, 30, BT_BRAKE},
	{2, 1400, 40, BT_ACCELERATE | BT_BRAKE},
	{2, 1700, 80, 0},
	// Kart 3 brakes, then holds the respawn button.
	{3, 600, 25, BT_BRAKE},
	{3, 1500, 150, BT_ACCELERATE | BT_RESPAWNPRESS},
	// Items (see kGifts): kart 3 uses two sneakers and rocket sneakers, then
	// holds the Ruvazed charge to the full five; kart 2 uses its rings, then
	// charges the insta-whip and lets it go; kart 1 takes three bananas out,
	// throws one forward and drops two behind.
	{3, 60, 3, kUse},
	{3, 80, 3, kUse},
	{3, 160, 3, kUse},
	{3, 200, 3, kUse},
	{2, 210, 30, kUse},
	{2, 300, 40, kUse},
	{1, 710, 3, kUse},
	{1, 760, 3, kUse, 800},
	{1, 800, 3, kUse},
	{1, 840, 3, kUse},
	{3, 1110, 40, kUse},
	{1, 410, 3, kUse},
	// Kart 1, in ring debt, charges the insta-whip while it catches kart 0 and lets it go beside it.
	{1, 1686, 30, kUse},
};

// Items a kart takes from item boxes: an item box set down where the kart will be the next tic starts its roulette,
// whose reel "debugitem" fills with the gift alone; 22 tics later (past the reel's shortest spin) the kart's item
// button stops it, and the hand-over gives "debugitemamount" of the gift, in the kart's hand two tics later. A box
// comes at least 2,500 units along the route from the kart's last one: nearer, the pickup would count as camping.
struct gift_t
{
	int kart, box;
	itemkind_t item;
	int32_t amount;
};
constexpr gift_t kGifts[] = {
	{3, 26, KITEM_SNEAKER, 2},
	{3, 90, KITEM_ROCKETSNEAKER, 1},
	{1, 376, KITEM_SNEAKER, 1},
	{1, 480, KITEM_BANANA, 3},
	{3, 940, KITEM_RUVAZED, 5},
};
constexpr int kStopAfter = 22, kInHandAfter = 24;

// Kart 2 is handed its rings to use.
constexpr struct
{
	int kart, tic;
	int8_t rings;
} kRingGifts[] = {{2, 200, 10}};

// The gift whose box or reel is out at a tic, if any.
const gift_t *GiftUnderway(int tic)
{
	for (const gift_t &g : kGifts)
		if (tic >= g.box && tic <= g.box + kInHandAfter)
			return &g;
	return nullptr;
}

// The reel's stop: the item button for one tic, kStopAfter tics after the box.
bool StopsReel(int kart, int tic)
{
	return std::any_of(std::begin(kGifts), std::end(kGifts),
		[&](const gift_t &g) { return g.kart == kart && tic == g.box + kStopAfter; });
}

void RemoveBoxes()
{
	for (thinker_t *th = thlist[THINK_MOBJ].next, *next; th != &thlist[THINK_MOBJ]; th = next)
	{
		next = th->next;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (th->function == P_MobjThinker && mo->type == MT_RANDOMITEM)
			P_RemoveMobj(mo);
	}
}

// Sets the forced reel for the gift under way, and down the box of a gift starting now in the kart's way.
void HandOut(player_t *kart, int n, int tic)
{
	const gift_t *g = GiftUnderway(tic);
	cv_kartdebugitem.value = g ? g->item : KITEM_NONE;
	cv_kartdebugamount.value = g ? g->amount : 1;
	if (g && g->kart == n && tic == g->box)
	{
		const mobj_t *mo = kart->mo;
		mobj_t *box = P_SpawnMobj(mo->x + mo->momx, mo->y + mo->momy, mo->z, MT_RANDOMITEM);
		P_SetMobjState(box, S_RANDOMITEM1); // an item box's look, not a ring box's
	}
	if (g && tic == g->box + kInHandAfter)
		RemoveBoxes(); // the popped box goes before it could come back
	for (const auto &r : kRingGifts)
		if (r.kart == n && r.tic == tic)
			kart->rings = r.rings;
}

// The gift is in the kart's hand kInHandAfter tics after its box.
void CheckGift(const player_t *kart, int n, int tic)
{
	for (const gift_t &g : kGifts)
		if (g.kart == n && g.box + kInHandAfter == tic)
		{
			EXPECT_EQ(kart->itemtype, g.item) << "kart " << n << " at " << tic;
			EXPECT_EQ(kart->itemamount, g.amount) << "kart " << n << " at " << tic;
		}
}

// Hits dealt to a kart at set tics through the damage routine, without a
// source, each once the last one's flashing is over and before the kart
// finishes. The second comes while kart 1 still flashes: the insta-shield
// blocks it.
struct hit_t
{
	int kart, tic;
	uint8_t kind;
	bool lands;
};
constexpr hit_t kHits[] = {
	{1, 900, DMG_NORMAL, true},
	{1, 960, DMG_NORMAL, false},
	{1, 1100, DMG_WIPEOUT, true},
	{1, 1300, DMG_TUMBLE, true},
	{1, 1450, DMG_EXPLODE, true},
	{3, 1300, DMG_STING, true},
	{3, 1420, DMG_STUMBLE, true},
};

// Deals this tic's hits; counts those that landed and those blocked.
void Hit(player_t *kart, int n, int tic, int &landed, int &blocked)
{
	for (const hit_t &h : kHits)
		if (h.kart == n && h.tic == tic)
		{
			const bool hurt = P_DamageMobj(kart->mo, nullptr, nullptr, 1, h.kind);
			EXPECT_EQ(hurt, h.lands) << "tic " << tic;
			landed += hurt;
			blocked += !hurt && kart->instashield == 15;
		}
}

// A mine of nobody's laid beside a kart at a tic goes off there and then: its
// blast (the area attack of a mine's explosion) reaches the kart, and the
// spent mine is cleared away.
struct mine_t
{
	int kart, tic;
};
constexpr mine_t kMines[] = {{3, 1850}};
constexpr fixed16_t kMineBlast = 192 * FRACUNIT;

void LayMines(const player_t *kart, int n, int tic)
{
	for (const mine_t &m : kMines)
		if (m.kart == n && m.tic == tic)
		{
			const mobj_t *mo = kart->mo;
			mobj_t *mine = P_SpawnMobj(mo->x + 4 * mo->momx, mo->y + 4 * mo->momy, mo->z, MT_SSMINE);
			EXPECT_GT(K_MineExplodeAttack(mine, kMineBlast, false), 0) << "the blast holds what it hit";
			if (!P_MobjWasRemoved(mine))
				P_RemoveMobj(mine);
		}
}

const hold_t *HoldAt(int kart, int tic)
{
	for (const hold_t &h : kHolds)
		if (h.kart == kart && tic >= h.from && tic < h.from + h.length)
			return &h;
	return nullptr;
}

// A drifting kart turns wide and misses the corner points by more than the
// fixture's 160 units: here a corner within 320 units counts as reached.
bool NearCorner(const mobj_t *mo, std::size_t corner)
{
	return FixedHypot(kCorners[corner].x * U - mo->x, kCorners[corner].y * U - mo->y) < 320 * U;
}

// The west leg of the ring, where a drift has the whole road to the grass to
// charge in.
bool OnTheWestLeg(const mobj_t *mo)
{
	return mo->x < 700 * U && mo->y > 1000 * U;
}

// A drift of the script: from a tic on, the next time the kart runs fast on
// the west leg it drifts left, leaning into the drift on the way round the
// corners, until its charge reaches the stage's spark value (or its sparks
// are lost); then it lets go of the drift and keeps leaning left for the
// given tics.
struct drift_t
{
	int kart, after, stage, lean;
};
// Kart 0 lets go at the first, second, third and fourth stage. Kart 1 lets go
// at the first and leans on; a slip-tide would need a handling boost when the
// drift ends, and nothing on this track gives one yet.
// Kart 0's fourth drift starts where the west leg leaves it room to reach the fourth stage.
constexpr drift_t kDrifts[] = {{0, 100, 1, 0}, {0, 500, 2, 0}, {0, 1100, 3, 0}, {0, 1600, 4, 0}, {1, 300, 1, 40}};

class DriftScript
{
public:
	explicit DriftScript(int kart) : kart_(kart) {}

	// Adds the drift button and the turning of this tic's command.
	void Steer(int tic, const player_t *p, uint16_t &buttons, int16_t &turning)
	{
		while (next_ < std::size(kDrifts) && kDrifts[next_].kart != kart_)
			next_++;
		if (next_ == std::size(kDrifts))
			return;
		const drift_t &d = kDrifts[next_];
		tics_++;
		if (phase_ == kWaiting)
		{
			if (tic < d.after || p->offroad != 0 || !P_IsObjectOnGround(p->mo) || p->speed <= 21 * U ||
				!OnTheWestLeg(p->mo))
				return;
			Enter(kDrifting);
		}
		if (phase_ == kDrifting)
		{
			const int32_t goal = K_GetZudaDriftSparkValueForStage(p, d.stage);
			if (p->driftcharge != -1 && p->driftcharge < goal && tics_ < 400)
			{
				buttons |= BT_DRIFT;
				turning = p->drift == 0 ? int16_t{800} : static_cast<int16_t>(std::clamp(turning + 400, -800, 800));
				return;
			}
			Enter(kLeaning);
		}
		if (tics_ < d.lean)
		{
			turning = 800;
			return;
		}
		Enter(kWaiting);
		next_++;
	}

private:
	enum phase_t
	{
		kWaiting,
		kDrifting,
		kLeaning,
	};
	void Enter(phase_t phase)
	{
		phase_ = phase;
		tics_ = 0;
	}
	int kart_;
	std::size_t next_ = 0;
	phase_t phase_ = kWaiting;
	int tics_ = 0;
};

// What the karts were seen doing.
struct seen_t
{
	std::set<int32_t> released; // spark stages let go (0: lost sparks)
	int32_t uses = 0;           // tics on which the held count fell
	bool whip = false;          // an insta-whip came out
	bool spindash = false, ebrake = false, kickstart = false, respawned = false;
	bool dropped = false, landed = false;   // the respawn's flight ended in a drop, and the drop on the road
	fixed16_t brakefrom = 0, braketo = 0;   // speed at the start and end of the plain brake
	int32_t startbumps = 0, laterbumps = 0; // tics a bump began or was renewed, before tic 100 and after
	std::vector<int> metspins;              // tics a spin-out began that no scripted hit dealt
	std::vector<int> whipped;               // tics another kart's insta-whip froze this one
};

// The drift stage a kart lets go of this tic: its charge before the tic was
// at least one spark value (or lost) and the tic emptied it.
void WatchRelease(const player_t *kart, int32_t before, seen_t &seen)
{
	const int32_t v = K_GetZudaDriftSparkValue(kart);
	if (kart->driftcharge != 0 || (before != -1 && before < v) || before == 0)
		return;
	seen.released.insert(before == -1 ? 0 : std::min(4, before / v));
	EXPECT_GE(kart->driftboost, 15) << "a drift let go gives a boost";
}

// The hud counters' field names: "karthud 0" and on.
const char *HudField(std::size_t i)
{
	static const std::vector<std::string> names = [] {
		std::vector<std::string> out;
		for (std::size_t n = 0; n < NUMKARTHUD; n++)
			out.push_back("karthud " + std::to_string(n));
		return out;
	}();
	return names[i].c_str();
}

void AddZudaFields(yrvo::test::Digest &d, int32_t n, const player_t *p)
{
	d.Record("player", n);
	for (std::size_t i = 0; i < std::size(p->karthud); i++)
		d.Add(HudField(i), static_cast<uint32_t>(p->karthud[i]));
	d.Add({{"position", p->position}, {"distancetofinish", p->distancetofinish}, {"offroad", p->offroad},
		{"draftpower", p->draftpower}, {"draftleeway", p->draftleeway}, {"lastdraft", p->lastdraft},
		{"rings", p->rings}, {"hudrings", p->hudrings}, {"spheres", p->spheres},
		{"spheredigestion", p->spheredigestion}, {"karmadelay", p->karmadelay}, {"flashing", p->flashing},
		{"spinouttimer", p->spinouttimer}, {"spinouttype", p->spinouttype}, {"wipeoutslow", p->wipeoutslow},
		{"instashield", p->instashield}, {"justdi", p->justdi}, {"justbumped", p->justbumped},
		{"noebrakemagnet", p->noebrakemagnet}, {"sadtimer", p->sadtimer}, {"ringdelay", p->ringdelay},
		{"pickuprings", p->pickuprings}, {"nextringaward", p->nextringaward}, {"ringvolume", p->ringvolume},
		{"ringtransparency", p->ringtransparency}, {"stealingtimer", p->stealingtimer}, {"tricklock", p->tricklock},
		{"trickpanel", p->trickpanel}, {"trickboost", p->trickboost}, {"floorboost", p->floorboost},
		{"numsneakers", p->numsneakers}, {"bolzanexplode", p->bolzanexplode}, {"bolzanblame", p->bolzanblame},
		{"bolzantransferdelay", p->bolzantransferdelay}, {"tripwirerebounddelay", p->tripwirerebounddelay},
		{"tripwirestate", p->tripwirestate}, {"tripwirepass", p->tripwirepass},
		{"tripwireleniency", p->tripwireleniency}, {"preventfailsafe", p->preventfailsafe},
		{"tripwireunstuck", p->tripwireunstuck}, {"bumpunstuck", p->bumpunstuck}, {"finalfailsafe", p->finalfailsafe},
		{"ignoreairtimeleniency", p->ignoreairtimeleniency}, {"instawhipcharge", p->instawhipcharge},
		{"defenselockout", p->defenselockout}, {"fakeboost", p->fakeboost}, {"bumperinflate", p->bumperinflate},
		{"ringvisualwarning", p->ringvisualwarning}, {"pitblame", p->pitblame}, {"lastpickuptype", p->lastpickuptype},
		{"confirmvictim", p->confirmvictim}, {"confirmvictimdelay", p->confirmvictimdelay}, {"itemflags", p->itemflags},
		{"bubblecool", p->bubblecool}, {"superring", p->superring}, {"ringboost", p->ringboost},
		{"sneakertimer", p->sneakertimer}, {"flamedash", p->flamedash}, {"counterdash", p->counterdash},
		{"driftboost", p->driftboost}, {"strongdriftboost", p->strongdriftboost}, {"gateboost", p->gateboost},
		{"wavedashboost", p->wavedashboost}, {"speedpunt", p->speedpunt}, {"trickcharge", p->trickcharge},
		{"infinitether", p->infinitether}, {"invincibilitytimer", p->invincibilitytimer},
		{"invincibilityextensions", p->invincibilityextensions}, {"rocketsneakertimer", p->rocketsneakertimer},
		{"vedevartimer", p->vedevartimer}, {"tiregrease", p->tiregrease}, {"tumbleheight", p->tumbleheight},
		{"progressivethrust", p->progressivethrust}, {"incontrol", p->incontrol},
		{"growshrinktimer", p->growshrinktimer}, {"tumblebounces", p->tumblebounces},
		{"spindashboost", p->spindashboost}, {"startboost", p->startboost}, {"dropdashboost", p->dropdashboost},
		{"wavedashpower", p->wavedashpower}, {"topaccel", p->topaccel}, {"oldguard", p->oldguard},
		{"dotrickfx", p->dotrickfx}, {"stingfx", p->stingfx}, {"markedfordeath", p->markedfordeath},
		{"analoginput", p->analoginput}, {"nullhitlag", p->nullhitlag}, {"ringboxdelay", p->ringboxdelay},
		{"itemscale", p->itemscale}, {"shrinklaserdelay", p->shrinklaserdelay}, {"emptyusetimer", p->emptyusetimer},
		{"stuckprompt", p->stuckprompt}, {"ebraketics", p->ebraketics}, {"clashdelay", p->clashdelay},
		{"underwatertics", p->underwatertics}, {"icefrozen", p->icefrozen}, {"icecubeshake", p->icecubeshake},
		{"positiondelay", p->positiondelay}, {"drift", p->drift}, {"driftcharge", p->driftcharge},
		{"steering", p->steering}, {"aizdriftstraft", p->aizdriftstraft}, {"aizdriftextend", p->aizdriftextend},
		{"aizdrifttilt", p->aizdrifttilt}, {"aizdriftturn", p->aizdriftturn}, {"wavedash", p->wavedash},
		{"wavedashdelay", p->wavedashdelay}, {"tricktime", p->tricktime}, {"trickboostdecay", p->trickboostdecay},
		{"trickboostpower", p->trickboostpower}, {"fastfall", p->fastfall}, {"fastfallbase", p->fastfallbase},
		{"spindash", p->spindash}, {"spindashspeed", p->spindashspeed}, {"lastairtime", p->lastairtime},
		{"airtime", p->airtime}, {"lastjawztarget", p->lastjawztarget}, {"jawztargetdelay", p->jawztargetdelay},
		{"ruvazedcharge", p->ruvazedcharge}, {"topdriftheld", p->topdriftheld}, {"speedboost", p->speedboost},
		{"accelboost", p->accelboost}, {"handleboost", p->handleboost}, {"numboosts", p->numboosts},
		{"boostpower", p->boostpower}, {"speed", p->speed}, {"pflags", p->pflags}, {"itemtype", p->itemtype},
		{"itemamount", p->itemamount}, {"ruvazedtap", p->ruvazedtap}, {"oldposition", p->oldposition},
		{"bananadrag", p->bananadrag}, {"glancedir", p->glancedir}, {"lastspeed", p->lastspeed}, {"panim", p->panim}});
}

using ZudaDrive = Track;

TEST_F(ZudaDrive, FourScriptedKartsGoRoundSlowOnTheGrassAndGiveTheRecordedDigest)
{
	const yrvo::test::Scoped<int32_t> debugitem(cv_kartdebugitem.value, KITEM_NONE);
	const yrvo::test::Scoped<int32_t> debugamount(cv_kartdebugamount.value, 1);
	player_t *karts[4];
	std::size_t corners[4] = {};
	fixed16_t roadtop = 0, grasstop = 0;
	// The ring's route, which a respawn flies along.
	for (std::size_t i = 0; i < nummapthings; i++)
		if (P_GetMobjtype(mapthings[i].type) == MT_WAYPOINT)
			P_SpawnMapThing(&mapthings[i]);
	ASSERT_TRUE(K_SetupWaypointList());
	for (int32_t n = 0; n < 4; n++)
	{
		karts[n] = Start(n);
		if (n % 2) // the lighter, faster one of the two base characters
		{
			karts[n]->kartspeed = 7;
			karts[n]->kartweight = 3;
		}
	}
	karts[2]->pflags |= PF_KICKSTARTACCEL;
	// Rings to lose when karts touch (a ring-less kart is stung); kart 2 is handed its own later.
	for (int32_t n : {0, 1, 3})
		karts[n]->rings = 20;
	DriftScript drifts[4] = {DriftScript(0), DriftScript(1), DriftScript(2), DriftScript(3)};
	seen_t seen[4];
	int landed = 0, blocked = 0;
	const auto addWorld = [&](yrvo::test::Digest &d) {
		yrvo::digest::AddWorld(d);
		for (int32_t n = 0; n < 4; n++)
			AddZudaFields(d, n, karts[n]);
	};
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < kTics; tic++)
	{
		int32_t charges[4], amounts[4], lags[4];
		uint16_t spindashes[4], spins[4];
		for (int32_t n = 0; n < 4; n++)
		{
			player_t *kart = karts[n];
			charges[n] = kart->driftcharge;
			spindashes[n] = kart->spindash;
			spins[n] = kart->spinouttimer;
			lags[n] = kart->mo->hitlag;
			if (NearCorner(kart->mo, corners[n] % 4))
				corners[n]++;
			int16_t turning = TurnToCorner(kart->mo, corners[n] % 4);
			const hold_t *hold = HoldAt(n, tic);
			uint16_t buttons = hold ? hold->buttons : static_cast<uint16_t>(BT_ACCELERATE);
			if (StopsReel(n, tic))
				buttons |= BT_ATTACK;
			drifts[n].Steer(tic, kart, buttons, turning);
			Steer(kart, buttons, turning);
			kart->cmd.throwdir = hold ? hold->throwdir : int16_t{0};
			HandOut(kart, n, tic);
			CheckGift(kart, n, tic);
			LayMines(kart, n, tic);
			Hit(kart, n, tic, landed, blocked);
			amounts[n] = kart->itemamount;
		}
		const fixed16_t brakespeed = karts[3]->speed;
		const uint8_t failsafe = karts[3]->finalfailsafe;
		const uint8_t respawning = karts[3]->respawn.state;
		RunTic(std::vector<player_t *>(std::begin(karts), std::end(karts)));
		trace.Tic(addWorld);
		for (int32_t n = 0; n < 4; n++)
		{
			const player_t *kart = karts[n];
			WatchRelease(kart, charges[n], seen[n]);
			const bool scripted = std::any_of(std::begin(kHits), std::end(kHits),
				[&](const hit_t &h) { return h.kart == n && h.tic == tic; });
			if (!spins[n] && kart->spinouttimer && !scripted)
				seen[n].metspins.push_back(tic);
			seen[n].uses += kart->itemamount < amounts[n];
			seen[n].whip |= kart->whip != nullptr;
			const bool otherwhip = std::any_of(std::begin(karts), std::end(karts),
				[&](const player_t *other) { return other != kart && other->whip && !P_MobjWasRemoved(other->whip); });
			if (kart->mo->hitlag > lags[n] && otherwhip)
				seen[n].whipped.push_back(tic);
			seen[n].spindash |= spindashes[n] > 19 && kart->spindash == 0 && kart->spindashboost > 0;
			seen[n].ebrake |= kart->ebraketics > 0;
			(tic < 100 ? seen[n].startbumps : seen[n].laterbumps) += kart->justbumped == 6;
			seen[n].kickstart |= HoldAt(n, tic) && HoldAt(n, tic)->buttons == 0 &&
				(K_GetZudaButtons(kart) & BT_ACCELERATE);
			if (kart->offroad == U)
				grasstop = std::max(grasstop, kart->speed);
			else if (kart->offroad == 0 && kart->mo->z == 0)
				roadtop = std::max(roadtop, kart->speed);
		}
		if (tic == 600)
			seen[3].brakefrom = brakespeed;
		if (tic == 624)
			seen[3].braketo = karts[3]->speed;
		seen[3].respawned |= failsafe == 139 && karts[3]->finalfailsafe == 0;
		seen[3].dropped |= respawning == RESPAWNST_MOVE && karts[3]->respawn.state == RESPAWNST_DROP;
		seen[3].landed |= respawning == RESPAWNST_DROP && karts[3]->respawn.state == RESPAWNST_NONE;
	}
	for (int32_t n = 0; n < 4; n++)
		EXPECT_GE(corners[n], 4u) << "kart " << n << " went round the ring";
	EXPECT_GT(grasstop, 0) << "the karts drove on the grass";
	EXPECT_LT(grasstop, roadtop) << "and it slowed them";
	// Kart 0 drives into a banana kart 1 dropped behind it; spun onto the grass, it loses its later drifts' sparks.
	// Later kart 1's whip throws it onto kart 1's other banana.
	EXPECT_EQ(seen[0].metspins, (std::vector<int>{1007, 1748})) << "the bananas";
	EXPECT_EQ(seen[0].whipped, std::vector<int>{1716}) << "kart 1, in ring debt, whips kart 0 beside it";
	EXPECT_EQ(seen[0].released, (std::set<int32_t>{0, 1, 2})) << "kart 0 let go at the first two spark stages";
	EXPECT_TRUE(seen[1].metspins.empty());
	EXPECT_TRUE(seen[1].whip);
	EXPECT_TRUE(seen[2].metspins.empty());
	EXPECT_EQ(seen[3].metspins, std::vector<int>{1850}) << "the mine's blast";
	for (int32_t n = 1; n < 4; n++)
		EXPECT_TRUE(seen[n].whipped.empty()) << n;
	EXPECT_EQ(seen[1].released, std::set<int32_t>{1});
	EXPECT_TRUE(seen[2].spindash) << "kart 2 charged a spindash and let it go";
	EXPECT_TRUE(seen[2].ebrake);
	EXPECT_TRUE(seen[2].kickstart) << "the kick-start kept the throttle down without the button";
	EXPECT_FALSE(seen[3].ebrake) << "the plain brake is no e-brake";
	EXPECT_LT(seen[3].braketo, seen[3].brakefrom / 2) << "the brake slowed kart 3";
	EXPECT_TRUE(seen[3].respawned) << "140 tics of the respawn button respawned kart 3";
	EXPECT_TRUE(seen[3].dropped) << "it flew along the route to its drop";
	EXPECT_TRUE(seen[3].landed) << "and fell back onto the road";
	EXPECT_EQ(seen[3].uses, 4) << "two sneakers, the rocket sneakers, then the five Ruvazeds at once";
	EXPECT_EQ(seen[1].uses, 4) << "a sneaker and three bananas";
	EXPECT_GT(seen[1].startbumps + seen[3].startbumps, 0) << "the start grid closes up";
	EXPECT_GT(seen[0].laterbumps + seen[1].laterbumps + seen[2].laterbumps + seen[3].laterbumps, 0)
		<< "karts catch each other on the straights " << seen[0].laterbumps << " " << seen[1].laterbumps << " "
		<< seen[2].laterbumps << " " << seen[3].laterbumps;
	EXPECT_EQ(karts[3]->itemamount, 0);
	EXPECT_EQ(karts[1]->itemamount, 0);
	EXPECT_TRUE(seen[2].whip) << "kart 2 let the insta-whip go";
	EXPECT_EQ(landed, 6) << "a hit of each kind landed";
	EXPECT_EQ(blocked, 1) << "and the insta-shield flashed for the blocked one";
	// Collected rings circle into their karts and count, then leave.
	trace.Finish(addWorld, 0x503c73d70207b65bull);

	// Every effect the drive left (dust, sparks, trails, bumps, after-images)
	// is gone on its own 200 tics after the script's end, while the karts roll
	// on without a button (they still leave new ones as they roll).
	constexpr int32_t kMark = 0x5EFFEC7;
	const auto marked = [&](bool mark) {
		std::vector<std::string> found;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (th->function != P_MobjThinker || !(LeavesOnItsOwn(mo->info->spawnstate) || mo->type == MT_GHOST))
				continue;
			if (mark)
				mo->cvmem = kMark;
			if (mo->cvmem == kMark)
				found.push_back(MOBJTYPE_LIST[static_cast<std::size_t>(mo->type)]);
		}
		return found;
	};
	EXPECT_FALSE(marked(true).empty()) << "the drive left effects behind";
	for (int tic = 0; tic < 200; tic++)
	{
		for (player_t *kart : karts)
			Steer(kart, 0, 0);
		RunTic(std::vector<player_t *>(std::begin(karts), std::end(karts)));
	}
	EXPECT_EQ(marked(false), std::vector<std::string>{});
}

} // namespace

} // namespace unity_kart_zuda_drive_test
