// One player's command for one tic: what the network carries and the player logic executes.
#pragma once

#include <cstddef>
#include <cstdint>

// Button bits.
enum buttoncode_t : uint16_t
{
	BT_ACCELERATE = 0x0001,
	BT_DRIFT = 0x0004,
	BT_BRAKE = 0x0008,
	BT_ATTACK = 0x0010,
	BT_REARVIEW = 0x0020,
	BT_RESPAWNPRESS = 0x0040,
	BT_DIALOGUE = 0x0080,
	BT_LUAA = 0x2000,
	BT_LUAB = 0x4000,
	BT_LUAC = 0x8000,
};

// Command flags.
enum ticcmdflag_t : uint8_t
{
	TCF_ARRIVED = 0x01,   // built locally, or received from its player
	TCF_TYPING = 0x02,    // a menu, the chat line or the console was open
	TCF_KEYSTROKE = 0x04, // as TCF_TYPING, and a key was typed
	TCF_BOT = 0x80,       // built by the bot driver: the bot bytes count
};

#pragma pack(push, 1)
struct ticcmd_t
{
	int8_t forwardmove; // -50 to 50
	int16_t turning;    // -800 (full right) to 800
	uint16_t angle;     // upper half of the view's facing
	int16_t throwdir;
	int16_t aiming;
	uint16_t buttons;
	uint8_t latency; // low byte of leveltime when built; the latency in tics once run
	uint8_t flags;
	int8_t botturnstep;
	int8_t botspindashstep;
	uint8_t botitemstep;
};
#pragma pack(pop)
static_assert(sizeof(ticcmd_t) == 16, "the network sends commands as 16-byte records");
static_assert(offsetof(ticcmd_t, buttons) == 9 && offsetof(ticcmd_t, flags) == 12);
