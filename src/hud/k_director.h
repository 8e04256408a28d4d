// The spectator director: for each local view, the choice of which racer to
// watch, cutting between the closest fights for position, the leader, and an
// attacker just after a hit. It only picks the view's player.
#pragma once

#include <array>
#include <cstdint>

struct player_t;
struct mobj_t;

class DirectorInfo
{
public:
	static constexpr int32_t kPositions = 16;
	static constexpr int32_t kNoGap = 0x7FFFFFFF;
	static constexpr int32_t kBoringGap = 4000;  // a gap this wide or wider grows boredom
	static constexpr int32_t kBoredomLimit = 51; // above it a pair is passed over
	static constexpr int32_t kBoredomMax = 104;
	static constexpr int32_t kFarFromFinish = 30001; // the leader is still far from the finish
	static constexpr int32_t kPackGap = 599;         // at most this close is one pack
	static constexpr int32_t kCooldown = 175;
	static constexpr int32_t kAttackDelay = 35;

	struct Position
	{
		int32_t player = -1;
		int32_t gap = kNoGap; // to the next position's player
		int32_t boredom = 0;
	};

	uint8_t viewnum = 0;
	bool active = false;
	int32_t cooldown = kCooldown;
	int32_t attacktimer = 0;
	int32_t attacker = 0;
	int32_t maxdist = -1;
	std::array<Position, kPositions> positions{};

	void update();
	void update_positions();
	void change(int32_t player, bool force);

private:
	int32_t watched() const;
	bool may_cut() const; // the watched player is not in a trick and the cooldown is over
	int32_t choose_position() const;
};

extern std::array<DirectorInfo, 4> g_directorinfo;

// Every view's director off, as at level load.
void K_ResetDirector();
