// Easing curves in 16.16 fixed point: each takes a fraction t (0 to 1.0) and
// interpolates between start and end along its curve, identically everywhere.
#pragma once

#include <cstddef>

#include "math/m_fixed.h"

// The signature shared by the standard curves, which lets a caller pick one from easing_funclist
// and call it through a pointer. The Parameterized forms take a fourth argument, so they do not
// fit this type.
typedef fixed16_t (*easingfunc_t)(fixed16_t t, fixed16_t start, fixed16_t end);

// For this and the curves below, t is a raw 16.16 number: FRACUNIT (65536) is the end of the range
// and 32768 its middle, while a plain integer 1 is barely past the start.
fixed16_t Easing_Linear(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InSine(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_OutSine(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InOutSine(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InQuad(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_OutQuad(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InOutQuad(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InCubic(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_OutCubic(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InOutCubic(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InQuart(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_OutQuart(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InOutQuart(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InQuint(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_OutQuint(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InOutQuint(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InExpo(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_OutExpo(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InOutExpo(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InBack(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_OutBack(fixed16_t t, fixed16_t start, fixed16_t end);
fixed16_t Easing_InOutBack(fixed16_t t, fixed16_t start, fixed16_t end);

// The back curves with a caller-chosen overshoot c.
fixed16_t Easing_InBackParameterized(fixed16_t t, fixed16_t start, fixed16_t end, fixed16_t c);
fixed16_t Easing_OutBackParameterized(fixed16_t t, fixed16_t start, fixed16_t end, fixed16_t c);
fixed16_t Easing_InOutBackParameterized(fixed16_t t, fixed16_t start, fixed16_t end, fixed16_t c);

// One linear curve plus In, Out and InOut forms of seven families: 1 + 7 * 3 = 22. A new standard
// curve needs this count raised and an entry at the same position in both tables.
inline constexpr std::size_t EASE_MAX = 22;
// The standard curves and their names, in the same order.
extern const easingfunc_t easing_funclist[EASE_MAX];
// The index of a name here is the index of its curve in easing_funclist, from 0 to EASE_MAX - 1.
extern const char *const easing_funcnames[EASE_MAX];
