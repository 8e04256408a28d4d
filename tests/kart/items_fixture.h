// The zuda fixture with the call trace on, and the live objects of a type, for
// the item tests.
#pragma once

#include <vector>

#include "core/calltrace.h"
#include "playsim/p_mobj.h"
#include "zuda_fixture.h"

class ItemTest : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		CallTrace_Start();
	}
	void TearDown() override
	{
		CallTrace_Stop();
		ZudaTest::TearDown();
	}
	// The live objects of a type, oldest first.
	static std::vector<mobj_t *> All(mobjtype_t type)
	{
		std::vector<mobj_t *> found;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function == P_MobjThinker && reinterpret_cast<mobj_t *>(th)->type == type)
				found.push_back(reinterpret_cast<mobj_t *>(th));
		return found;
	}
};
