// Stand-ins (objects): each notes its call with the object's type and does nothing, and those with an answer give the
// least one; the object behaviours that damage, death and pickups hand over to come with their objects.
#include "objects/k_objects_inter.h"

#include "core/calltrace.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_map.h"

namespace
{
// Stand-ins (objects): their shared note, the routine with its object's type.
void Note(const char *name, const mobj_t *mo)
{
	CallTrace_Note(name, "%d", mo ? static_cast<int>(mo->type) : -1);
}
} // namespace

#define YRVO_INTER_STANDIN(name, first, ...) \
	void name(first mo, ##__VA_ARGS__) \
	{ \
		Note(#name, mo); \
	}
#define YRVO_INTER_ANSWER(name, answer, first, ...) \
	bool name(first mo, ##__VA_ARGS__) \
	{ \
		Note(#name, mo); \
		return answer; \
	}
YRVO_INTER_STANDIN(Obj_SSBumperTouchSpecial, mobj_t *, mobj_t *)
#undef YRVO_INTER_STANDIN
#undef YRVO_INTER_ANSWER
