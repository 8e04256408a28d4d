// Swept box-versus-line tests: which collected line an axis-aligned square
// meets first when it slides along the infinite line of a move, and from
// which side. Closed-form 16.16 fixed point, equal on every machine.
#pragma once

#include <optional>
#include <variant>

#include "math/fixed.hpp"

struct line_t;

namespace yrvo::sweep
{

using math::Fixed;
using Vec2 = math::Vec2<Fixed>;
using Segment = math::LineSegment<Fixed>;

// A contact: the time along the move (0 at its start, FRACUNIT at its end,
// any value beyond) and the normal pointing from the segment back at the square.
// The forms' own contacts carry the distance along their time base instead,
// which Time turns into the time.
struct Contact
{
	Fixed time;
	Vec2 normal;
};

// A move that is not vertical: the move line y = (m x + c) * 1024 and its
// inverse x = (im y + ic) * 1024, with slopes kept scaled down by 1024.
struct SlopeAABBvsLine
{
	Fixed r;
	Vec2 s;        // signs of the move, +FRACUNIT or -FRACUNIT
	Fixed x0, tdx; // time base
	Vec2 d;        // the move
	Fixed m, c;
	Fixed im, ic;

	SlopeAABBvsLine(Fixed radius, const Segment &move);

	std::optional<Contact> vs_slope(const Segment &line) const;
	std::optional<Contact> vs_vertical(const Segment &line) const;
	Fixed Time(Fixed along) const;
	Fixed Divisor() const { return tdx; }

private:
	Fixed Y(Fixed x) const;
	Fixed X(Fixed y) const;
	Fixed Along(Fixed x) const;
	std::optional<Contact> Endpoint(const Vec2 &v, const Vec2 &n) const;
};

// A vertical move (also one of length 0).
struct VerticalAABBvsLine
{
	Fixed r;
	Vec2 s;        // (+FRACUNIT, sign of the move)
	Fixed y0, tdy; // time base
	Fixed xs;

	VerticalAABBvsLine(Fixed radius, const Segment &move);

	std::optional<Contact> vs_slope(const Segment &line) const;
	std::optional<Contact> vs_vertical(const Segment &line) const;
	Fixed Time(Fixed along) const;
	Fixed Divisor() const { return tdy; }

private:
	Fixed Along(Fixed y) const;
};

// The test of a square of half-size r sliding along a move: holds the form
// that fits the move and dispatches on the tested segment.
class AABBvsLine
{
public:
	AABBvsLine(Fixed r, const Segment &move);
	std::optional<Contact> operator()(const Segment &line) const;
	// The contact with the distance along the move in place of the time.
	std::optional<Contact> Meet(const Segment &line) const;
	Fixed Time(Fixed along) const;
	// Whether a contact at the distance along may come strictly before one at
	// the other distance (false: its time is at least the other's).
	bool MayBeBefore(Fixed along, Fixed than) const;
	// Calls visit with the form that fits the move: a loop over many lines
	// chooses it once.
	template <typename Visit>
	decltype(auto) WithForm(Visit &&visit) const
	{
		return std::visit(visit, form_);
	}

private:
	std::variant<SlopeAABBvsLine, VerticalAABBvsLine> form_;
};

} // namespace yrvo::sweep

// Collects a line for the next swept test (duplicates allowed).
void P_TestLine(line_t *line);
// Empties the collection, keeping its storage.
void P_ClearTestLines();
// Sweeps a square of half-size r from (ax, ay) toward (bx, by) against every
// collected line and empties the collection. The line met first (the earlier
// collected on a tie), with its contact normal written to normal; none, with
// normal untouched, when no line is met.
line_t *P_SweepTestLines(fixed16_t ax, fixed16_t ay, fixed16_t bx, fixed16_t by, fixed16_t r, fixed16_t normal[2]);
