// Writes the fine trigonometric tables as a C++ source file.
// Usage: gen_tables OUTPUT.cpp
//
// Every entry comes from its formula in extended precision, using the exact
// symmetries of sine and tangent so that no entry depends on how far a large
// argument is from a multiple of pi. A few entries are pinned where the
// formula sits exactly on an integer or a pole. The program refuses to write
// anything when a known entry comes out differently.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace
{

const long double PI = 3.141592653589793238462643383279502884L;
const long double FRAC = 65536.0L;
const long double TURN_HALF = 2147483648.0L; // binary angle of pi

// sin(2*pi*k/8192) * 65536 truncated, for k from 0 to 2048.
int32_t QuarterSine(int k)
{
	if (k == 0)
		return 0;
	if (k == 2048)
		return 65536;
	return static_cast<int32_t>(sinl(2.0L * PI * k / 8192.0L) * FRAC);
}

std::vector<int32_t> MakeSine()
{
	std::vector<int32_t> table(10240);
	for (int i = 0; i < 10240; i++)
	{
		const int q = i % 8192;
		if (q <= 2048)
			table[i] = QuarterSine(q);
		else if (q <= 4096)
			table[i] = QuarterSine(4096 - q);
		else if (q <= 6144)
			table[i] = -QuarterSine(q - 4096);
		else
			table[i] = -QuarterSine(8192 - q);
	}
	return table;
}

// tan(pi*k/4096) * 65536 truncated, for k from 0 to 2047.
int32_t HalfTangent(int k)
{
	if (k == 0)
		return 0;
	if (k == 1024)
		return 65536;
	if (k < 1024)
		return static_cast<int32_t>(tanl(PI * k / 4096.0L) * FRAC);
	return static_cast<int32_t>(FRAC / tanl(PI * (2048 - k) / 4096.0L));
}

std::vector<int32_t> MakeTangent()
{
	std::vector<int32_t> table(4096);
	table[0] = INT32_MIN;
	for (int i = 1; i < 4096; i++)
	{
		const int k = i - 2048;
		table[i] = k >= 0 ? HalfTangent(k) : -HalfTangent(-k);
	}
	return table;
}

// atan(i/2048) as a binary angle held at single precision: rounded to the
// nearest float, except that the 29 angles lying closest above the midpoint
// of two floats (within 1.168 % of their spacing) keep the lower one.
const long double MIDPOINT_SLACK = 0.01168L;

std::vector<uint32_t> MakeArcTangent(int &lowered)
{
	std::vector<uint32_t> table(2049);
	lowered = 0;
	for (int i = 0; i <= 2048; i++)
	{
		if (i == 2048)
		{
			table[i] = 0x20000000;
			continue;
		}
		const long double exact = atanl(i / 2048.0L) * TURN_HALF / PI;
		float lower = static_cast<float>(exact);
		if (lower > exact)
			lower = nextafterf(lower, 0.0f);
		const float upper = nextafterf(lower, INFINITY);
		const long double position = (exact - lower) / (static_cast<long double>(upper) - lower);
		float held = position < 0.5L ? lower : upper;
		if (position > 0.5L && position <= 0.5L + MIDPOINT_SLACK)
		{
			held = lower;
			lowered++;
		}
		table[i] = static_cast<uint32_t>(held);
	}
	return table;
}

std::vector<uint32_t> MakeArcCosine()
{
	std::vector<uint32_t> table(131072);
	for (int i = 0; i < 131072; i++)
	{
		const int x = i - 65536;
		if (x == -65536)
			table[i] = 0x80000000u;
		else if (x == 0)
			table[i] = 0x40000000u;
		else
			table[i] = static_cast<uint32_t>(floorl(acosl(x / FRAC) * TURN_HALF / PI));
	}
	return table;
}

template <typename T>
void WriteTable(FILE *out, const char *decl, const std::vector<T> &table)
{
	std::fprintf(out, "%s =\n{\n", decl);
	for (size_t i = 0; i < table.size(); i++)
	{
		const bool lineStart = i % 8 == 0;
		const bool lineEnd = i % 8 == 7 || i + 1 == table.size();
		if (std::is_signed_v<T>)
		{
			// INT32_MIN cannot be written as a literal.
			const int64_t v = table[i];
			if (v == INT32_MIN)
				std::fprintf(out, "%s(-2147483647 - 1),%s", lineStart ? "\t" : "", lineEnd ? "\n" : " ");
			else
				std::fprintf(out, "%s%" PRId64 ",%s", lineStart ? "\t" : "", v, lineEnd ? "\n" : " ");
		}
		else
		{
			std::fprintf(out, "%s0x%08" PRIX32 "u,%s", lineStart ? "\t" : "", static_cast<uint32_t>(table[i]),
				lineEnd ? "\n" : " ");
		}
	}
	std::fprintf(out, "};\n\n");
}

struct Known
{
	const char *table;
	int64_t got;
	int64_t want;
};

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
		return 2;
	}

	const auto sine = MakeSine();
	const auto tangent = MakeTangent();
	int lowered = 0;
	const auto arctangent = MakeArcTangent(lowered);
	const auto arccosine = MakeArcCosine();

	const Known known[] = {
		{"finesine[0]", sine[0], 0},
		{"finesine[1024]", sine[1024], 46340},
		{"finesine[2048]", sine[2048], 65536},
		{"finesine[4096]", sine[4096], 0},
		{"finesine[6144]", sine[6144], -65536},
		{"finetangent[0]", tangent[0], INT32_MIN},
		{"finetangent[1024]", tangent[1024], -65536},
		{"finetangent[2048]", tangent[2048], 0},
		{"finetangent[3072]", tangent[3072], 65536},
		{"finetangent[4095]", tangent[4095], 85445642},
		{"tantoangle[0]", arctangent[0], 0},
		{"tantoangle[1]", arctangent[1], 333772},
		{"tantoangle[2]", arctangent[2], 667544},
		{"tantoangle[1024]", arctangent[1024], 316933408},
		{"tantoangle[2048]", arctangent[2048], 0x20000000},
		{"lowered tantoangle entries", lowered, 29},
		{"fineacon[0]", arccosine[0], 0x80000000u},
		{"fineacon[65536]", arccosine[65536], 0x40000000u},
		{"fineacon[131071]", arccosine[131071], 0x00399ECDu},
	};
	bool ok = true;
	for (const Known &k : known)
	{
		if (k.got != k.want)
		{
			std::fprintf(stderr, "gen_tables: %s is %" PRId64 ", expected %" PRId64 "\n", k.table, k.got, k.want);
			ok = false;
		}
	}
	if (!ok)
		return 1;

	FILE *out = std::fopen(argv[1], "w");
	if (!out)
	{
		std::perror(argv[1]);
		return 1;
	}
	std::fprintf(out, "// Generated by tools/gen_tables.cpp. Do not edit.\n#include \"math/tables.h\"\n\n");
	WriteTable(out, "const fixed16_t finesine[5 * FINEANGLES / 4]", sine);
	WriteTable(out, "const fixed16_t finetangent[FINEANGLES / 2]", tangent);
	WriteTable(out, "const binangle_t tantoangle[SLOPERANGE + 1]", arctangent);
	WriteTable(out, "const binangle_t fineacon[2 * FRACUNIT]", arccosine);
	if (std::fclose(out) != 0)
	{
		std::perror(argv[1]);
		return 1;
	}
	return 0;
}
