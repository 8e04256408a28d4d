// Value types over the 16.16 fixed-point number for the newer modules. They
// wrap the functions of m_fixed.h and convert to and from the vectors of
// m_vector.h, so both styles compute with the same arithmetic.
#pragma once

#include <compare>

#include "math/m_fixed.h"
#include "math/m_vector.h"

namespace yrvo::math
{

// One fixed16_t: multiplication is FixedMul, division the saturating FixedDiv,
// addition and subtraction wrap at 32 bits.
class Fixed
{
public:
	constexpr Fixed() = default;
	// From a raw 16.16 value.
	constexpr Fixed(fixed16_t raw) : value_(raw) {}

	static constexpr Fixed from_int(int32_t whole)
	{
		return Fixed(static_cast<fixed16_t>(static_cast<uint32_t>(whole) << FRACBITS));
	}

	constexpr fixed16_t value() const { return value_; }
	constexpr explicit operator fixed16_t() const { return value_; }

	constexpr Fixed operator-() const { return Fixed(FixedWrapSub(0, value_)); }
	constexpr Fixed operator+() const { return *this; }

	friend constexpr Fixed operator+(Fixed a, Fixed b) { return Fixed(FixedWrapAdd(a.value_, b.value_)); }
	friend constexpr Fixed operator-(Fixed a, Fixed b) { return Fixed(FixedWrapSub(a.value_, b.value_)); }
	friend constexpr Fixed operator*(Fixed a, Fixed b) { return Fixed(FixedMul(a.value_, b.value_)); }
	friend inline Fixed operator/(Fixed a, Fixed b) { return Fixed(FixedDiv(a.value_, b.value_)); }

	constexpr Fixed &operator+=(Fixed b) { return *this = *this + b; }
	constexpr Fixed &operator-=(Fixed b) { return *this = *this - b; }
	constexpr Fixed &operator*=(Fixed b) { return *this = *this * b; }
	Fixed &operator/=(Fixed b) { return *this = *this / b; }

	friend constexpr bool operator==(Fixed a, Fixed b) = default;
	friend constexpr auto operator<=>(Fixed a, Fixed b) = default;

private:
	fixed16_t value_ = 0;
};

// A pair (x, y): a vector or a point.
template <typename T>
struct Vec2
{
	T x{};
	T y{};

	constexpr Vec2() = default;
	constexpr Vec2(T x_, T y_) : x(x_), y(y_) {}

	constexpr Vec2 operator-() const { return {-x, -y}; }
	friend constexpr Vec2 operator+(const Vec2 &a, const Vec2 &b) { return {a.x + b.x, a.y + b.y}; }
	friend constexpr Vec2 operator-(const Vec2 &a, const Vec2 &b) { return {a.x - b.x, a.y - b.y}; }
	friend constexpr Vec2 operator*(const Vec2 &a, const T &k) { return {a.x * k, a.y * k}; }
	friend constexpr Vec2 operator/(const Vec2 &a, const T &k) { return {a.x / k, a.y / k}; }
	constexpr Vec2 &operator+=(const Vec2 &b) { return *this = *this + b; }
	constexpr Vec2 &operator-=(const Vec2 &b) { return *this = *this - b; }
	friend constexpr bool operator==(const Vec2 &a, const Vec2 &b) = default;
};

// The simulation's plain vector and the value type hold the same numbers.
constexpr Vec2<Fixed> to_vec2(const vector2_t &v)
{
	return {Fixed(v.x), Fixed(v.y)};
}

constexpr vector2_t to_vector2(const Vec2<Fixed> &v)
{
	return {v.x.value(), v.y.value()};
}

// Two points a and b.
template <typename T>
struct LineSegment
{
	Vec2<T> a;
	Vec2<T> b;

	constexpr LineSegment() = default;
	constexpr LineSegment(Vec2<T> a_, Vec2<T> b_) : a(a_), b(b_) {}

	friend constexpr bool operator==(const LineSegment &l, const LineSegment &r) = default;
};

} // namespace yrvo::math
