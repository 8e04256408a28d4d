// Snapshots of the network variables and the configuration writer, with every
// built-in setting registered.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cv_netvars.h"
#include "app/d_startup_settings.h"
#include "console/m_config.h"

namespace
{
// Benchmarks saving and loading a snapshot of the network variables, and writing the
// configuration, each beside a cheaper reference. Building the one shared Fixture registers the
// settings, moves the variables off their defaults and records three results: the snapshot bytes,
// the changed variables with their texts, and the configuration text. The benchmarks replay those
// records or size their buffers and rates from them, so the setup must finish before a timed loop
// starts.
struct Fixture
{
	std::vector<uint8_t> snapshot;
	std::vector<std::pair<consvar_t *, std::string>> changed;
	std::string config_text;

	Fixture()
	{
		D_RegisterBuiltinSettings();
		// Every network variable off its default, as in a heavily customised game.
		for (consvar_t *var = consvar_vars; var; var = var->next)
		{
			if (!(var->flags & CV_NETVAR) || (var->flags & CV_CHEAT))
				continue;
			CV_AddValue(var, 1);
			// A variable whose text still equals its default after the step is left out, so
			// changed.size() counts real differences.
			if (std::strcmp(var->string, var->defaultvalue))
				changed.emplace_back(var, var->string);
		}
		snapshot.resize(65536);
		uint8_t *p = snapshot.data();
		CV_SaveVars(&p, snapshot.data() + snapshot.size(), false);
		// CV_SaveVars moved p past the last byte written, so the distance from the start is the
		// snapshot's true length.
		snapshot.resize(static_cast<size_t>(p - snapshot.data()));

		char *text = nullptr;
		size_t size = 0;
		std::FILE *f = open_memstream(&text, &size);
		CV_SaveVariables(f);
		// The stream must be closed before text and size are read: open_memstream only brings them
		// up to date on a flush or close. The buffer is then the caller's to free.
		std::fclose(f);
		config_text.assign(text, size);
		std::free(text);
	}
};

Fixture &fixture()
{
	// Built on the first call and kept, so the settings are registered once however many
	// benchmarks run.
	static Fixture f;
	return f;
}

void BM_SnapshotSave(benchmark::State &state)
{
	Fixture &f = fixture();
	std::vector<uint8_t> buffer(f.snapshot.size() + 16);
	for (auto _ : state)
	{
		// Reset on each pass because saving advances it.
		uint8_t *p = buffer.data();
		CV_SaveVars(&p, buffer.data() + buffer.size(), false);
		benchmark::DoNotOptimize(p);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.snapshot.size()));
}

// Reference: copying the finished snapshot.
void BM_SnapshotCopy(benchmark::State &state)
{
	Fixture &f = fixture();
	std::vector<uint8_t> buffer(f.snapshot.size() + 16);
	for (auto _ : state)
	{
		std::memcpy(buffer.data(), f.snapshot.data(), f.snapshot.size());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.snapshot.size()));
}

void BM_SnapshotLoad(benchmark::State &state)
{
	Fixture &f = fixture();
	for (auto _ : state)
		benchmark::DoNotOptimize(CV_LoadNetVars(f.snapshot.data(), f.snapshot.size()));
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.changed.size()));
}

// Reference: committing the same values one by one, without the snapshot.
void BM_CommitEachValue(benchmark::State &state)
{
	Fixture &f = fixture();
	for (auto _ : state)
		for (auto &[var, text] : f.changed)
			Setvalue(var, text.c_str(), true);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.changed.size()));
}

void BM_ConfigWrite(benchmark::State &state)
{
	Fixture &f = fixture();
	// Twice the text's size leaves room for the null byte fmemopen adds when the stream is closed.
	std::vector<char> sink(f.config_text.size() * 2);
	for (auto _ : state)
	{
		std::FILE *out = fmemopen(sink.data(), sink.size(), "w");
		CV_SaveVariables(out);
		// Closing flushes the stream's buffer into sink, so that copy is part of the measured
		// time.
		std::fclose(out);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.config_text.size()));
}

// Reference: writing the same text in one piece.
void BM_ConfigWriteReference(benchmark::State &state)
{
	Fixture &f = fixture();
	std::vector<char> sink(f.config_text.size() * 2);
	for (auto _ : state)
	{
		std::FILE *out = fmemopen(sink.data(), sink.size(), "w");
		std::fwrite(f.config_text.data(), 1, f.config_text.size(), out);
		std::fclose(out);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.config_text.size()));
}
} // namespace

BENCHMARK(BM_SnapshotCopy);
BENCHMARK(BM_SnapshotSave);
BENCHMARK(BM_CommitEachValue);
BENCHMARK(BM_SnapshotLoad);
BENCHMARK(BM_ConfigWriteReference);
BENCHMARK(BM_ConfigWrite);
