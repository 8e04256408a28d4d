// The software renderer's column and span drawers: the tables of them by
// kind, and the ones in use.
#pragma once

#include <cstddef>
#include <cstdint>

struct drawcolumndata_t;
struct drawspandata_t;
using colfunc_t = void (*)(const drawcolumndata_t *dc);
using spanfunc_t = void (*)(const drawspandata_t *ds);

// The column drawers by kind, plain and brightmapped (none for fog and drop
// shadows); the span drawers by kind: power-of-two sources, with brightmaps,
// any size, both, and the flat-colour drawers of highlighting, indexed by
// the kinds of render/r_draw.h. Empty until R_SetDrawFuncs fills them.
extern colfunc_t colfuncs[];
extern colfunc_t colfuncs_bm[];
extern spanfunc_t spanfuncs[];
extern spanfunc_t spanfuncs_bm[];
extern spanfunc_t spanfuncs_npo2[];
extern spanfunc_t spanfuncs_bm_npo2[];
extern spanfunc_t spanfuncs_flat[];
// The current drawers and column kind.
extern colfunc_t colfunc;
extern spanfunc_t spanfunc;
extern int32_t colfunctype;

// Fills the drawer tables; the current drawers become the base ones (the
// flat-colour ones while highlighting).
void R_SetDrawFuncs();
// Empty tables and no current drawer, as at start-up.
void R_ResetDrawFuncs();
// Makes kind the current column kind: its brightmapped drawer when asked and
// there is one, else its plain one; the flat-colour drawer while highlighting.
void R_SetColumnFunc(std::size_t kind, bool brightmapped);
// The current span drawer for a kind: the flat-colour one while highlighting
// (when the kind has one), else the brightmapped one when asked (for any size
// when asked and there is one), else the any-size one when asked, else the plain one.
void R_SetSpanFunc(std::size_t kind, bool npo2, bool brightmapped);
// Makes the kind's flat-colour drawer current; false, changing nothing, when it has none.
bool R_SetSpanFuncFlat(std::size_t kind);
// Whether the current column drawer is one of the kind's.
bool R_CheckColumnFunc(std::size_t kind);
