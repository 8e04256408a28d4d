// Loads arbitrary bytes as the script machine's saved state into an
// environment holding the saving machine's module, then runs what loaded for
// 20 tics and saves it again. Nothing may crash, read outside the modules or
// the threads' stacks and locals, or take memory the data does not hold.
// With YRVO_FUZZ_SEEDS this file is the seed writer instead: the states the
// save tests make, saved at tics where the threads stand in a delay inside a
// function, a print buffer and the waits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "acs/script_save_machine.h"

using yrvo::test::acssave::Machine;

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::vector<uint8_t> module = yrvo::acsasm::Assemble(yrvo::test::acssave::kSource);
	Machine m("", false);
	m.env.files["MAP"] = module;
	m.env.busyTag = size & 1 ? 9 : -1;
	if (!m.Load(std::string(reinterpret_cast<const char *>(data), size)).empty())
		return 0;
	m.Tics(20);
	(void)m.Save();
	return 0;
}

#else

#include <filesystem>

#include "fixtures/archive_builder.h"
#include "seed_main.h"

void WriteSeeds(const std::filesystem::path &folder)
{
	Machine m;
	m.env.busyTag = 9;
	int tic = 0;
	for (const int at : {0, 1, 3, 5, 8, 20, 45, 90, 200})
	{
		for (; tic < at; tic++)
			m.Tics(1);
		if (tic == 45)
			m.env.busyTag = -1;
		const std::string saved = m.Save();
		yrvo::fixtures::WriteBytes((folder / ("tic" + std::to_string(at) + ".sav")).string(),
			yrvo::fixtures::Bytes(saved.begin(), saved.end()));
	}
	const std::string empty = Machine("", false).Save();
	yrvo::fixtures::WriteBytes((folder / "empty.sav").string(), yrvo::fixtures::Bytes(empty.begin(), empty.end()));
}

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
