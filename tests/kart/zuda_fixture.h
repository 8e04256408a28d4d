// A middle character (speed and weight 5) spawned in a row of rooms, with
// no boosts summed yet (boost power 1.0), for the zuda model's tests.
#pragma once

#include "kart/k_zuda.h"
#include "playsim/player_fixture.h"

class ZudaTest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(2);
		kart = AddPlayer(0, 64, 64);
		kart->kartspeed = kart->kartweight = 5;
		K_UpdateZudaBoosts(kart);
	}
	// The kart rolling east at speed on the ground.
	void Roll(fixed16_t speed)
	{
		kart->mo->momx = kart->rmomx = kart->speed = speed;
		kart->mo->momy = kart->rmomy = 0;
	}
	player_t *kart = nullptr;
};
