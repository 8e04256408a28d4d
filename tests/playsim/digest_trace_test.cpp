// The per-tic traces behind the determinism digests: a run that leaves its
// stored trace is reported by the first tic, object and field that differ,
// and every trace stored in the tree gives back the digest it was recorded
// with.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "playsim/p_map.h"
#include "playsim_fixture.h"
#include "support/digest_trace.h"

namespace unity_playsim_digest_trace_test
{

namespace
{

using yrvo::test::DigestTrace;
using yrvo::test::StoredTrace;
using yrvo::test::TraceFrame;

constexpr int kTics = 20;

// A hook run after each tic, which may push the world off its course.
using Hook = std::function<void(int tic)>;

class DigestTraceReport : public PlaysimTest
{
protected:
	// Six objects of two types sliding along a row of rooms; the trace
	// records or checks every tic and, when recorded, the end state.
	void Run(DigestTrace &trace, const Hook &hook = {})
	{
		Restart();
		LoadRow(4);
		P_MapStart();
		for (int i = 0; i < 6; i++)
		{
			mobj_t *mo = Spawn(40 + 80 * i, 64, 8 + 4 * (i % 2), static_cast<mobjtype_t>(MT_FIRSTFREESLOT + i % 2));
			mo->momx = (i + 1) * FRACUNIT / 2;
			mo->momy = (i % 3 - 1) * FRACUNIT / 4;
		}
		P_MapEnd();
		for (int tic = 0; tic < kTics; tic++)
		{
			P_Ticker(true);
			if (hook)
				hook(tic);
			trace.Tic(AddObjects);
		}
		trace.End(AddObjects);
	}

	// Records the plain run's trace; returns its digest.
	uint64_t Record(std::size_t budget = 96 * 1024)
	{
		DigestTrace trace(path_, true);
		trace.KeepWithin(budget);
		Run(trace);
		const uint64_t digest = trace.digest();
		trace.Check(digest);
		return digest;
	}

	static mobj_t *Object(int n) { return LiveObjects().at(static_cast<std::size_t>(n)); }

	const std::filesystem::path path_ = scratch_.path() / "digests" / "Run.trace";
};

struct perturbation_t
{
	const char *name;
	int tic;           // after which tic (from 0) the hook changes the world
	int object;        // the object it changes
	const char *field; // the field it changes
	std::function<void(mobj_t *)> change;
};

class Perturbed : public DigestTraceReport, public testing::WithParamInterface<perturbation_t>
{
};

TEST_P(Perturbed, TheReportNamesTheTicObjectAndFieldThatMoved)
{
	const perturbation_t &p = GetParam();
	const uint64_t recorded = Record();
	DigestTrace trace(path_, false);
	uint32_t before = 0, after = 0;
	Run(trace, [&](int tic) {
		if (tic != p.tic)
			return;
		mobj_t *mo = Object(p.object);
		TraceFrame frame;
		yrvo::test::Digest d(yrvo::test::kDigestBasis, &frame);
		AddObjects(d);
		p.change(mo);
		TraceFrame changed;
		yrvo::test::Digest e(yrvo::test::kDigestBasis, &changed);
		AddObjects(e);
		for (std::size_t w = 0; w < frame.values.size(); w++)
			if (frame.values[w] != changed.values[w])
			{
				before = frame.values[w];
				after = changed.values[w];
				break;
			}
	});
	EXPECT_NE(trace.digest(), recorded) << "the change carried through to the end";
	EXPECT_NONFATAL_FAILURE(trace.Check(recorded), std::string("field ") + p.field);
	ASSERT_TRUE(trace.difference().has_value());
	const yrvo::test::TraceDifference &d = *trace.difference();
	EXPECT_EQ(d.frame, static_cast<std::size_t>(p.tic));
	EXPECT_EQ(d.compared, d.frame) << "the trace keeps every tic";
	EXPECT_EQ(d.frames, static_cast<std::size_t>(kTics + 1));
	EXPECT_EQ(d.record.rfind("object " + std::to_string(p.object) + " (type ", 0), 0u) << d.record;
	EXPECT_EQ(d.field, p.field);
	EXPECT_EQ(d.stored, before);
	EXPECT_EQ(d.now, after);
	EXPECT_NE(d.Describe().find("first difference at tic " + std::to_string(p.tic + 1) + " of 21"), std::string::npos)
		<< d.Describe();
}

INSTANTIATE_TEST_SUITE_P(Changes, Perturbed,
	testing::Values(perturbation_t{"Momentum", 7, 2, "momx", [](mobj_t *mo) { mo->momx += 1; }},
		perturbation_t{"HealthOnTheFirstTic", 0, 4, "health", [](mobj_t *mo) { mo->health -= 3; }},
		perturbation_t{"AngleOnTheLastTic", kTics - 1, 5, "angle", [](mobj_t *mo) { mo->angle += ANGLE_90; }}),
	[](const testing::TestParamInfo<perturbation_t> &info) { return std::string(info.param.name); });

TEST_F(DigestTraceReport, ATraceKeepingEveryFewTicsNamesTheFirstTicAndTheNextKeptOne)
{
	const uint64_t recorded = Record(0); // no room for words: only the first and the last frame
	StoredTrace stored;
	ASSERT_TRUE(StoredTrace::Read(path_, stored));
	ASSERT_GT(stored.stride, static_cast<uint32_t>(kTics));
	DigestTrace trace(path_, false);
	Run(trace, [](int tic) {
		if (tic == 9)
			Object(3)->momy += FRACUNIT;
	});
	EXPECT_NONFATAL_FAILURE(trace.Check(recorded), "first difference at tic 10 of 21");
	ASSERT_TRUE(trace.difference().has_value());
	EXPECT_EQ(trace.difference()->frame, 9u);
	EXPECT_EQ(trace.difference()->compared, std::size_t{kTics}) << "the end state, the next frame kept";
	EXPECT_TRUE(trace.difference()->end);
	EXPECT_EQ(trace.difference()->record.rfind("object 3 ", 0), 0u) << trace.difference()->record;
}

TEST_F(DigestTraceReport, ATraceOfAnotherRunFailsEvenWhenTheDigestIsTheRecordedOne)
{
	{
		DigestTrace trace(path_, true);
		Run(trace, [](int tic) {
			if (tic == 4)
				Object(1)->momx = 0;
		});
		trace.Check(trace.digest());
	}
	DigestTrace trace(path_, false);
	Run(trace);
	EXPECT_NONFATAL_FAILURE(trace.Check(trace.digest()), "is not that of this run");
	ASSERT_TRUE(trace.difference().has_value());
	EXPECT_EQ(trace.difference()->frame, 4u);
}

TEST_F(DigestTraceReport, AMissingTraceFailsTheCheck)
{
	DigestTrace trace(path_, false);
	Run(trace);
	EXPECT_NONFATAL_FAILURE(trace.Check(trace.digest()), "no trace is stored");
}

TEST_F(DigestTraceReport, ADamagedTraceIsRefusedWhole)
{
	Record();
	std::ifstream in(path_, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	for (std::size_t keep : {std::size_t{5}, std::size_t{30}, bytes.size() - 10})
	{
		std::ofstream(path_, std::ios::binary | std::ios::trunc)
			.write(bytes.data(), static_cast<std::streamsize>(keep));
		StoredTrace stored;
		const bool read = StoredTrace::Read(path_, stored);
		EXPECT_FALSE(read && stored.ForEachFrame([](std::size_t, const TraceFrame &) {})) << keep << " bytes";
	}
}

// Every trace in the tree decodes, each kept frame's words hash to the stored
// hash of its tic, and the last one's is the digest the test was recorded with
// (which each digest test compares with its constant).
TEST(StoredDigestTraces, EveryKeptFrameHashesToItsStoredHash)
{
	int traces = 0;
	for (const auto &folder : std::filesystem::directory_iterator(std::filesystem::path(YRVO_SOURCE_ROOT) / "tests"))
	{
		const std::filesystem::path digests = folder.path() / "digests";
		if (!std::filesystem::is_directory(digests))
			continue;
		for (const auto &file : std::filesystem::directory_iterator(digests))
		{
			SCOPED_TRACE(file.path().string());
			traces++;
			StoredTrace stored;
			ASSERT_TRUE(StoredTrace::Read(file.path(), stored));
			ASSERT_FALSE(stored.hashes.empty());
			std::size_t kept = 0;
			EXPECT_TRUE(stored.ForEachFrame([&](std::size_t f, const TraceFrame &frame) {
				const bool chained = stored.chain == DigestTrace::Chain::kEveryTic && f > 0;
				EXPECT_EQ(yrvo::test::HashFrame(frame, chained ? stored.hashes[f - 1] : yrvo::test::kDigestBasis),
					stored.hashes[f])
					<< "frame " << f;
				kept++;
			}));
			EXPECT_GE(kept, 2u) << "the first frame and the last at least";
		}
	}
	EXPECT_GE(traces, 15);
}

} // namespace

} // namespace unity_playsim_digest_trace_test
