// A module of map scripts for the benchmarks, loaded into the map scope alone
// as a level's scripts are, and taken out again with its threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acsasm/acsasm.h"

class BenchMapScripts
{
public:
	explicit BenchMapScripts(const std::string &source)
	{
		ACSEnv.hubScope().reset();
		ACSEnv.mapScope().reset();
		ACSEnv.hubScope().active = true;
		ACSEnv.mapScope().active = true;
		module_ = std::make_unique<yrvo::acs::vm::Module>(ACSEnv,
			yrvo::acs::vm::ModuleName{ACSEnv.strings.intern("BENCH"), 0});
		const std::vector<uint8_t> bytes = yrvo::acsasm::Assemble(source);
		module_->readBytecode(bytes.data(), bytes.size());
		yrvo::acs::vm::Module *module = module_.get();
		ACSEnv.mapScope().addModules({&module, 1});
	}
	~BenchMapScripts()
	{
		ACSEnv.mapScope().reset();
		ACSEnv.hubScope().reset();
	}
	BenchMapScripts(const BenchMapScripts &) = delete;
	BenchMapScripts &operator=(const BenchMapScripts &) = delete;

private:
	std::unique_ptr<yrvo::acs::vm::Module> module_;
};
