// Swept box-versus-line tests.
#include "playsim/p_sweep.h"

#include <vector>

#include "world/r_defs.h"

namespace yrvo::sweep
{

namespace
{

const Fixed kOne(FRACUNIT);
const Fixed kMinusOne(-FRACUNIT);

// The time is the distance along divided by the move's length on its axis, the
// same divisor for every line and truncated: it never falls as the distance grows
// (for a divisor of 0 or more; it never rises for a negative one).
bool MayComeBefore(Fixed divisor, Fixed along, Fixed than)
{
	return divisor >= Fixed(0) ? along < than : along > than;
}

Fixed SignOf(Fixed v)
{
	return v >= Fixed(0) ? kOne : kMinusOne;
}

// Slopes are kept divided by 1024 (truncated toward zero) so that the line
// equations stay within 32 bits; heights taken back from them are multiples of 1024.
Fixed Down1024(Fixed v)
{
	return Fixed(v.value() / 1024);
}

Fixed Up1024(Fixed v)
{
	return Fixed(static_cast<fixed16_t>(static_cast<uint32_t>(v.value()) << 10));
}

// The terms of a tested segment that is not vertical.
struct SlopedLine
{
	Fixed dx, dy;
	Fixed mL, SL, sL, cL;
	Vec2 left, right; // the ends with the smaller and the larger x

	explicit SlopedLine(const Segment &line) : dx(line.b.x - line.a.x), dy(line.b.y - line.a.y)
	{
		mL = dy == Fixed(0) ? Fixed(0) : Down1024(dy / dx); // a level line (dx is not 0) needs no division
		SL = Up1024(mL);
		sL = SignOf(mL);
		cL = Down1024(line.a.y) - line.a.x * mL;
		const bool forward = line.a.x < line.b.x;
		left = forward ? line.a : line.b;
		right = forward ? line.b : line.a;
	}

	Fixed YL(Fixed x) const { return Up1024(mL * x + cL); }
	// The unit normal on the side of larger y, times sign; worked out only
	// for a contact along the segment, which most tested lines never give.
	Vec2 Normal(Fixed sign) const
	{
		const Fixed k = SignOf(dx) / Fixed(FixedHypot(dx.value(), dy.value()));
		return Vec2(-dy * k * sign, dx * k * sign);
	}
};

// The terms of a vertical tested segment.
struct VerticalLine
{
	Fixed xL, yLo, yHi;

	explicit VerticalLine(const Segment &line)
		: xL(line.a.x), yLo(line.b.y < line.a.y ? line.b.y : line.a.y), yHi(line.b.y < line.a.y ? line.a.y : line.b.y)
	{
	}
};

} // namespace

SlopeAABBvsLine::SlopeAABBvsLine(Fixed radius, const Segment &move)
	: r(radius), s(SignOf(move.b.x - move.a.x), SignOf(move.b.y - move.a.y)), x0(move.a.x), tdx(move.b.x - move.a.x),
	  d(move.b - move.a)
{
	m = Down1024(d.y / d.x);
	c = Down1024(move.a.y) - move.a.x * m;
	im = Down1024(d.x / d.y);
	ic = Down1024(move.a.x) - move.a.y * im;
}

Fixed SlopeAABBvsLine::Y(Fixed x) const
{
	return Up1024(m * x + c);
}

Fixed SlopeAABBvsLine::X(Fixed y) const
{
	return Up1024(im * y + ic);
}

Fixed SlopeAABBvsLine::Along(Fixed x) const
{
	return x - x0;
}

Fixed SlopeAABBvsLine::Time(Fixed along) const
{
	return along / tdx;
}

// The square's side facing n.x, or else its side facing n.y, meets the end v.
std::optional<Contact> SlopeAABBvsLine::Endpoint(const Vec2 &v, const Vec2 &n) const
{
	const Fixed sidex = v.x - r * n.x;
	const Fixed yc = Y(sidex);
	const Fixed vy = v.y * n.y, ycn = yc * n.y;
	if (vy < ycn - r)
		return std::nullopt;
	if (vy <= ycn + r)
		return Contact{Along(sidex), Vec2(-n.x, Fixed(0))};
	if (m == Fixed(0))
		return std::nullopt;
	const Fixed xc = X(v.y - r * n.y);
	const Fixed vx = v.x * n.x, xcn = xc * n.x;
	if (xcn - r <= vx && vx <= xcn + r)
		return Contact{Along(xc), Vec2(Fixed(0), -n.y)};
	return std::nullopt;
}

std::optional<Contact> SlopeAABBvsLine::vs_slope(const Segment &segment) const
{
	const SlopedLine line(segment);
	if (line.mL == m)
		return s.x > Fixed(0) ? Endpoint(line.left, Vec2(kOne, line.sL))
							  : Endpoint(line.right, Vec2(kMinusOne, -line.sL));
	const Fixed M = Up1024(m);
	const Fixed xI = Up1024((line.cL - c) / Up1024(m - line.mL));
	const Fixed sigma = M * s.x < line.SL * s.x ? kOne : kMinusOne;
	const Fixed e = r * -sigma;
	const Fixed a = e * line.sL;
	const Fixed u = (M * a + e) / Up1024(line.mL - m);
	const Fixed kx = xI + u; // the touching corner's x; its height is not needed
	if (kx < line.left.x)
		return Endpoint(line.left, Vec2(s.x, line.sL));
	if (kx > line.right.x)
		return Endpoint(line.right, Vec2(s.x, -line.sL));
	return Contact{Along(kx + a), line.Normal(sigma)};
}

std::optional<Contact> SlopeAABBvsLine::vs_vertical(const Segment &segment) const
{
	const VerticalLine line(segment);
	const Fixed H = Up1024(m) * r * s.x * s.y;
	const bool up = s.y > Fixed(0);
	const Fixed Yc = up ? Y(line.xL) - H : Y(line.xL) + H;
	if (Yc + r >= line.yLo && Yc - r <= line.yHi)
		return Contact{Along(line.xL - r * s.x), Vec2(-s.x, Fixed(0))};
	if ((up && Yc + r < line.yLo) || (!up && Yc - r > line.yHi))
	{
		if (m == Fixed(0))
			return std::nullopt;
		const Fixed Xh = X(up ? line.yLo - r : line.yHi + r);
		if (Xh * s.x - r <= line.xL * s.x)
			return Contact{Along(Xh), Vec2(Fixed(0), up ? kMinusOne : kOne)};
	}
	return std::nullopt;
}

VerticalAABBvsLine::VerticalAABBvsLine(Fixed radius, const Segment &move)
	: r(radius), s(kOne, SignOf(move.b.y - move.a.y)), y0(move.a.y), tdy(move.b.y - move.a.y), xs(move.a.x)
{
}

Fixed VerticalAABBvsLine::Along(Fixed y) const
{
	return y - y0;
}

Fixed VerticalAABBvsLine::Time(Fixed along) const
{
	return along / tdy;
}

std::optional<Contact> VerticalAABBvsLine::vs_slope(const Segment &segment) const
{
	const SlopedLine line(segment);
	const Fixed sy = s.y;
	const Fixed g = line.SL * sy;
	const bool rising = g >= Fixed(0);
	const Fixed k = rising ? sy : -sy;
	// The end toward which the segment comes nearest the approaching square.
	const Vec2 v = rising ? line.left : line.right;
	const Fixed xo = rising ? line.right.x : line.left.x;
	const Vec2 n = rising ? Vec2(kOne, k) : Vec2(kMinusOne, -k);
	const Fixed xsn = xs * n.x;
	if (xo * n.x < xsn - r)
		return std::nullopt;
	const Fixed vx = v.x * n.x;
	if (vx > xsn - r)
	{
		if (vx > xsn + r)
			return std::nullopt;
		return Contact{Along(v.y - r * n.y), Vec2(Fixed(0), -n.y)};
	}
	const Fixed yC = line.YL(xs) - line.SL * (r * n.x);
	return Contact{Along(yC - r * n.y), line.Normal(-n.y)};
}

std::optional<Contact> VerticalAABBvsLine::vs_vertical(const Segment &segment) const
{
	const VerticalLine line(segment);
	if (xs + r < line.xL || xs - r > line.xL)
		return std::nullopt;
	if (s.y > Fixed(0))
		return Contact{Along(line.yLo - r), Vec2(Fixed(0), kMinusOne)};
	return Contact{Along(line.yHi + r), Vec2(Fixed(0), kOne)};
}

namespace
{

std::variant<SlopeAABBvsLine, VerticalAABBvsLine> MakeForm(Fixed r, const Segment &move)
{
	if (move.b.x != move.a.x)
		return SlopeAABBvsLine(r, move);
	return VerticalAABBvsLine(r, move);
}

// The form's test for the kind of the tested segment.
template <typename Form>
std::optional<Contact> MeetWith(const Form &form, const Segment &line)
{
	return line.a.x == line.b.x ? form.vs_vertical(line) : form.vs_slope(line);
}

} // namespace

AABBvsLine::AABBvsLine(Fixed r, const Segment &move) : form_(MakeForm(r, move)) {}

std::optional<Contact> AABBvsLine::Meet(const Segment &line) const
{
	return std::visit([&](const auto &form) { return MeetWith(form, line); }, form_);
}

Fixed AABBvsLine::Time(Fixed along) const
{
	return std::visit([&](const auto &form) { return form.Time(along); }, form_);
}

bool AABBvsLine::MayBeBefore(Fixed along, Fixed than) const
{
	const Fixed divisor = std::visit([](const auto &form) { return form.Divisor(); }, form_);
	return MayComeBefore(divisor, along, than);
}

std::optional<Contact> AABBvsLine::operator()(const Segment &line) const
{
	std::optional<Contact> contact = Meet(line);
	if (contact)
		contact->time = Time(contact->time);
	return contact;
}

} // namespace yrvo::sweep

namespace
{

// The lines collected for the next swept test, in order of addition.
std::vector<line_t *> g_lines;

} // namespace

void P_TestLine(line_t *line)
{
	g_lines.push_back(line);
}

void P_ClearTestLines()
{
	g_lines.clear();
}

namespace
{

// The first contact among the collected lines, for the form of the move.
template <typename Form>
line_t *FirstMet(const Form &form, yrvo::sweep::Contact &first)
{
	using namespace yrvo::sweep;
	// Only a contact that may come first is divided into its time.
	line_t *met = nullptr;
	Fixed firstalong(0);
	for (line_t *line : g_lines)
	{
		const auto contact = MeetWith(form, Segment{Vec2{line->v1->x, line->v1->y}, Vec2{line->v2->x, line->v2->y}});
		if (!contact || (met && !MayComeBefore(form.Divisor(), contact->time, firstalong)))
			continue;
		const Fixed time = form.Time(contact->time);
		if (!met || time < first.time)
		{
			met = line;
			first = Contact{time, contact->normal};
			firstalong = contact->time;
		}
	}
	return met;
}

} // namespace

line_t *P_SweepTestLines(fixed16_t ax, fixed16_t ay, fixed16_t bx, fixed16_t by, fixed16_t r, fixed16_t normal[2])
{
	using namespace yrvo::sweep;
	const AABBvsLine test{Fixed(r), Segment{Vec2{Fixed(ax), Fixed(ay)}, Vec2{Fixed(bx), Fixed(by)}}};
	Contact first{};
	line_t *const met = test.WithForm([&first](const auto &form) { return FirstMet(form, first); });
	g_lines.clear();
	if (met)
	{
		normal[0] = first.normal.x.value();
		normal[1] = first.normal.y.value();
	}
	return met;
}
