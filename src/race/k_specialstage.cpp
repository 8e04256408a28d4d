#include "race/k_specialstage.h"

#include "core/calltrace.h"

// Stand-in: the real one resets the special stage's state; this one only notes the call.
void K_ResetSpecialStage()
{
	CallTrace_Note("K_ResetSpecialStage");
}
