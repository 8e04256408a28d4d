#include "objects/k_objects_think.h"

#include "core/calltrace.h"

// Stand-in (objects): each notes the object's type and does nothing, and the deciding ones let the tic go
// on; the per-type behaviours come with the object behaviours.
#define YRVO_OBJ_THINKER_STANDIN(name) \
	void name(mobj_t *mo) \
	{ \
		CallTrace_Note(#name, "%p", static_cast<void *>(mo)); \
	}
YRVO_OBJ_THINKERS(YRVO_OBJ_THINKER_STANDIN)
#undef YRVO_OBJ_THINKER_STANDIN
