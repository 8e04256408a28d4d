// The arithmetic library: the game's fixed-point and angle arithmetic, the
// fine tables, rounding to whole units and the easing curves, as scripts see them.
#include <climits>
#include <cstdint>

#include "blua/lauxlib.h"
#include "kart/k_color.h"
#include "lua/lua_script.h"
#include "math/m_easing.h"
#include "math/m_fixed.h"
#include "math/tables.h"

namespace
{
constexpr fixed16_t kUnit = FRACUNIT;
constexpr int32_t kLastWhole = 0x7FFEFFFF; // above it, rounding up overflows

fixed16_t Arg(lua_State *L, int n)
{
	// A value that can't be read as a number raises a Lua error here and never returns, so the
	// callers use the result unchecked.
	return luaL_checknumber(L, n);
}

binangle_t AngleArg(lua_State *L, int n)
{
	// Scripts hold angles as signed numbers; the cast keeps the bits, so -0x40000000 becomes
	// 0xC0000000, three quarters of a turn.
	return static_cast<binangle_t>(luaL_checknumber(L, n));
}

// The returned 1 is the count of results Lua takes from the stack, so a library function can end
// with this call.
int Push(lua_State *L, int32_t value)
{
	lua_pushnumber(L, value);
	return 1;
}

// Negation and subtraction wrap as the script's 32-bit numbers do.
int32_t Wrap(int64_t value)
{
	return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int lib_abs(lua_State *L)
{
	const int32_t x = Arg(L, 1);
	// INT32_MIN has no positive counterpart: its negation, 2147483648, wraps back to INT32_MIN.
	return Push(L, x >= 0 ? x : Wrap(-int64_t(x)));
}

int lib_min(lua_State *L)
{
	const int32_t a = Arg(L, 1), b = Arg(L, 2);
	return Push(L, a < b ? a : b);
}

int lib_max(lua_State *L)
{
	const int32_t a = Arg(L, 1), b = Arg(L, 2);
	return Push(L, b < a ? a : b);
}

int lib_sin(lua_State *L)
{
	// The angle has to be unsigned here, so that the shift gives an index from the start of the
	// table even for the upper half of the turn.
	return Push(L, finesine[AngleArg(L, 1) >> ANGLETOFINESHIFT]);
}

int lib_cos(lua_State *L)
{
	return Push(L, finecosine[AngleArg(L, 1) >> ANGLETOFINESHIFT]);
}

int lib_tan(lua_State *L)
{
	// The tangent table spans half a turn, from -90 to 90 degrees. Adding a quarter turn puts
	// angle 0 at its middle, index 2048, and the mask folds the other half turn onto the same
	// entries, as the tangent repeats.
	return Push(L, finetangent[((AngleArg(L, 1) + ANGLE_90) >> ANGLETOFINESHIFT) & 4095]);
}

int lib_asin(lua_State *L)
{
	return Push(L, static_cast<int32_t>(ANGLE_90 - FixedAcos(Arg(L, 1))));
}

int lib_acos(lua_State *L)
{
	return Push(L, static_cast<int32_t>(FixedAcos(Arg(L, 1))));
}

int lib_FixedAngle(lua_State *L)
{
	return Push(L, static_cast<int32_t>(FixedAngle(Arg(L, 1))));
}

int lib_AngleFixed(lua_State *L)
{
	return Push(L, AngleFixed(AngleArg(L, 1)));
}

int lib_InvAngle(lua_State *L)
{
	// Unsigned subtraction wraps within the turn: 0x40000000 gives 0xC0000000, and 0 stays 0.
	return Push(L, static_cast<int32_t>(0u - AngleArg(L, 1)));
}

int lib_FixedMul(lua_State *L)
{
	return Push(L, FixedMul(Arg(L, 1), Arg(L, 2)));
}

int lib_FixedInt(lua_State *L)
{
	// The 1 is a raw value, one 65536th, so the product is the count of whole units as a plain
	// integer: 3 * FRACUNIT gives 3.
	return Push(L, FixedMul(Arg(L, 1), 1));
}

int lib_FixedDiv(lua_State *L)
{
	const fixed16_t a = Arg(L, 1), b = Arg(L, 2);
	if (b == 0)
		return luaL_error(L, "divide by zero");
	// Quotients of 16384 units or more in magnitude saturate by sign before the division is tried.
	// With a = 20000.0 and b = 1.0, q is 80000 against a magnitude of 65536, so the result is
	// INT32_MAX.
	const int64_t q = a / 16384; // toward zero
	// Negating as unsigned gives INT32_MIN its true magnitude, 2147483648, which a signed negation
	// couldn't hold.
	const uint32_t magnitude = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
	if (static_cast<uint32_t>(q < 0 ? -q : q) >= magnitude)
		return Push(L, (a ^ b) < 0 ? INT32_MIN : INT32_MAX);
	return Push(L, FixedDiv2(a, b));
}

int lib_FixedSqrt(lua_State *L)
{
	const fixed16_t a = Arg(L, 1);
	if (a < 0)
		return luaL_error(L, "square root domain error");
	return Push(L, FixedSqrt(a));
}

int lib_FixedHypot(lua_State *L)
{
	return Push(L, FixedHypot(Arg(L, 1), Arg(L, 2)));
}

// The fraction of the value's magnitude.
int32_t Fraction(int32_t a)
{
	// Working on the magnitude makes the fraction mirror around zero: 1.25 and -1.25 both give
	// 0.25. The callers add or subtract it according to the sign.
	const uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
	return static_cast<int32_t>(magnitude & (kUnit - 1));
}

int lib_FixedFloor(lua_State *L)
{
	const int32_t a = Arg(L, 1), f = Fraction(a);
	if (f == 0 || a == INT32_MIN)
		return Push(L, a);
	// A negative value goes down by what its fraction lacks of a unit: -1.25 - (1 - 0.25) is -2.0.
	return Push(L, a > 0 ? a - f : a - (kUnit - f));
}

int lib_FixedTrunc(lua_State *L)
{
	const int32_t a = Arg(L, 1), f = Fraction(a);
	if (a == INT32_MIN)
		return Push(L, a);
	// Both branches move toward zero: 1.25 gives 1.0 and -1.25 gives -1.0.
	return Push(L, a > 0 ? a - f : a + f);
}

int lib_FixedCeil(lua_State *L)
{
	const int32_t a = Arg(L, 1), f = Fraction(a);
	// Whole values must leave before the limit test below, or 32767.0 would come back as
	// INT32_MAX.
	if (f == 0 || a == INT32_MIN)
		return Push(L, a);
	// Only values between 32767.0 and 32768.0 get here, and the next whole unit doesn't fit in 32
	// bits.
	if (a > kLastWhole)
		return Push(L, INT32_MAX);
	return Push(L, a > 0 ? a - f + kUnit : a + f);
}

int lib_FixedRound(lua_State *L)
{
	const int32_t a = Arg(L, 1), f = Fraction(a);
	if (f == 0 || a == INT32_MIN)
		return Push(L, a);
	if (a > kLastWhole)
		return Push(L, INT32_MAX);
	// Any fraction moves the value away from zero: 1.25 gives 2.0 and -1.25 gives -2.0.
	return Push(L, a > 0 ? a - f + kUnit : a - (kUnit - f));
}

int lib_GetSecSpecial(lua_State *L)
{
	const int32_t special = Arg(L, 1), section = Arg(L, 2);
	// Sections count from 1 and are four bits wide: section 2 of 0x321 shifts by 4 and yields 2.
	// The mask keeps the shift within 0 to 31 for any section number, so section 9 reads the same
	// bits as section 1.
	const int32_t shift = static_cast<int32_t>((4u * static_cast<uint32_t>(section) - 4u) & 31u);
	return Push(L, (special >> shift) & 15);
}

int lib_All7Emeralds(lua_State *L)
{
	// All seven low bits must be set; higher bits are ignored.
	lua_pushboolean(L, (Arg(L, 1) & 0x7F) == 0x7F);
	return 1;
}

int lib_ColorOpposite(lua_State *L)
{
	// The check below must precede the table lookups, since it keeps the index within skincolors;
	// color 0 is refused too.
	const uint16_t color = static_cast<uint16_t>(Arg(L, 1));
	if (color == 0 || color >= numskincolors)
		return luaL_error(L, "skincolor %d out of range (1 - %d).", color, numskincolors - 1);
	lua_pushnumber(L, skincolors[color].invcolor);
	lua_pushnumber(L, skincolors[color].invshade);
	return 2;
}

// Several functions are listed under two names. The null pair ends the list for luaL_register, so
// new entries go above it.
const luaL_Reg lib_math[] = {
	{"abs", lib_abs},
	{"min", lib_min},
	{"max", lib_max},
	{"sin", lib_sin},
	{"cos", lib_cos},
	{"tan", lib_tan},
	{"asin", lib_asin},
	{"acos", lib_acos},
	{"FixedAngle", lib_FixedAngle},
	{"fixangle", lib_FixedAngle},
	{"AngleFixed", lib_AngleFixed},
	{"anglefix", lib_AngleFixed},
	{"InvAngle", lib_InvAngle},
	{"FixedMul", lib_FixedMul},
	{"fixmul", lib_FixedMul},
	{"FixedInt", lib_FixedInt},
	{"fixint", lib_FixedInt},
	{"FixedDiv", lib_FixedDiv},
	{"fixdiv", lib_FixedDiv},
	{"FixedSqrt", lib_FixedSqrt},
	{"fixsqrt", lib_FixedSqrt},
	{"FixedHypot", lib_FixedHypot},
	{"fixhypot", lib_FixedHypot},
	{"FixedFloor", lib_FixedFloor},
	{"fixfloor", lib_FixedFloor},
	{"FixedTrunc", lib_FixedTrunc},
	{"fixtrunc", lib_FixedTrunc},
	{"FixedCeil", lib_FixedCeil},
	{"fixceil", lib_FixedCeil},
	{"FixedRound", lib_FixedRound},
	{"fixround", lib_FixedRound},
	{"GetSecSpecial", lib_GetSecSpecial},
	{"All7Emeralds", lib_All7Emeralds},
	{"ColorOpposite", lib_ColorOpposite},
	{nullptr, nullptr},
};

using curve_t = fixed16_t (*)(fixed16_t, fixed16_t, fixed16_t);
using backcurve_t = fixed16_t (*)(fixed16_t, fixed16_t, fixed16_t, fixed16_t);

// (t), (t, end) or (t, start, end), start 0 and end one unit by default.
// The curve's ends from the arguments after t; the back curves take nil for either.
void Ends(lua_State *L, bool nilable, fixed16_t *start, fixed16_t *end)
{
	// This counts passed arguments, explicit nils included, so it must run before anything else is
	// pushed on the stack.
	const int n = lua_gettop(L);
	*start = 0;
	*end = kUnit;
	// A lone bound is the end, so (t, 10) runs from 0 to 10.
	if (n == 2)
		*end = Arg(L, 2);
	else if (n >= 3)
	{
		*start = nilable ? luaL_optnumber(L, 2, 0) : Arg(L, 2);
		*end = nilable ? luaL_optnumber(L, 3, kUnit) : Arg(L, 3);
	}
}

// Taking the curve as a template argument gives each one its own plain C function, which is what
// the registration list needs.
template <curve_t curve>
int lib_ease(lua_State *L)
{
	const fixed16_t t = Arg(L, 1);
	fixed16_t start, end;
	Ends(L, false, &start, &end);
	return Push(L, curve(t, start, end));
}

// The back curves also take nil for start and end, and an overshoot fourth.
template <curve_t curve, backcurve_t parameterized>
int lib_easeback(lua_State *L)
{
	const fixed16_t t = Arg(L, 1);
	fixed16_t start, end;
	Ends(L, true, &start, &end);
	// An absent or nil overshoot selects the plain curve, which is called without one.
	if (lua_gettop(L) >= 4 && !lua_isnil(L, 4))
		return Push(L, parameterized(t, start, end, Arg(L, 4)));
	return Push(L, curve(t, start, end));
}

const luaL_Reg lib_easing[] = {
	{"linear", lib_ease<Easing_Linear>},
	{"insine", lib_ease<Easing_InSine>},
	{"outsine", lib_ease<Easing_OutSine>},
	{"inoutsine", lib_ease<Easing_InOutSine>},
	{"inquad", lib_ease<Easing_InQuad>},
	{"outquad", lib_ease<Easing_OutQuad>},
	{"inoutquad", lib_ease<Easing_InOutQuad>},
	{"incubic", lib_ease<Easing_InCubic>},
	{"outcubic", lib_ease<Easing_OutCubic>},
	{"inoutcubic", lib_ease<Easing_InOutCubic>},
	{"inquart", lib_ease<Easing_InQuart>},
	{"outquart", lib_ease<Easing_OutQuart>},
	{"inoutquart", lib_ease<Easing_InOutQuart>},
	{"inquint", lib_ease<Easing_InQuint>},
	{"outquint", lib_ease<Easing_OutQuint>},
	{"inoutquint", lib_ease<Easing_InOutQuint>},
	{"inexpo", lib_ease<Easing_InExpo>},
	{"outexpo", lib_ease<Easing_OutExpo>},
	{"inoutexpo", lib_ease<Easing_InOutExpo>},
	{"inback", lib_easeback<Easing_InBack, Easing_InBackParameterized>},
	{"outback", lib_easeback<Easing_OutBack, Easing_OutBackParameterized>},
	{"inoutback", lib_easeback<Easing_InOutBack, Easing_InOutBackParameterized>},
	{nullptr, nullptr},
};
} // namespace

int LUA_MathLib(lua_State *L)
{
	// With a null name, luaL_register fills the table on top of the stack, here the globals, so
	// these functions are called without a prefix.
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	luaL_register(L, nullptr, lib_math);
	lua_pop(L, 1);
	// Given a name, it fills a global table called ease and leaves that table on the stack, hence
	// the second pop.
	luaL_register(L, "ease", lib_easing);
	lua_pop(L, 1);
	return 0;
}
