#include "objects/k_objects_think.h"

#include "core/calltrace.h"

// Stand-in: the per-type behaviours come with the object behaviours; until
// then each notes the object's type and does nothing, and the deciding ones
// let the tic go on.
#define YRVO_OBJ_THINKER_STANDIN(name) \
	void name(mobj_t *mo) \
	{ \
		CallTrace_Note(#name, "%p", static_cast<void *>(mo)); \
	}
YRVO_OBJ_THINKERS(YRVO_OBJ_THINKER_STANDIN)
#undef YRVO_OBJ_THINKER_STANDIN
#define YRVO_OBJ_BOOL_THINKER_STANDIN(name) \
	bool name(mobj_t *mo) \
	{ \
		CallTrace_Note(#name, "%p", static_cast<void *>(mo)); \
		return true; \
	}
YRVO_OBJ_BOOL_THINKERS(YRVO_OBJ_BOOL_THINKER_STANDIN)
#undef YRVO_OBJ_BOOL_THINKER_STANDIN

// Stand-in: as above.
void Obj_AudienceThink(mobj_t *mo, bool, bool)
{
	CallTrace_Note("Obj_AudienceThink", "%p", static_cast<void *>(mo));
}
