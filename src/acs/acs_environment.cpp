#include "acs/acs_environment.h"

#include <cstring>
#include <memory>
#include <string>

#include "acs/vm/error.h"
#include "acs/vm/limits.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "resources/w_wad.h"

yrvo::acs::Environment ACSEnv;

namespace yrvo::acs
{

namespace
{
struct ZoneFree
{
	void operator()(void *block) const { Z_Free(block); }
};
using ZoneBytes = std::unique_ptr<uint8_t, ZoneFree>;

// The map's lumps, released on every way out.
struct MapLumps
{
	vres_t *vres;
	explicit MapLumps(lumpnum_t lump) : vres(vres_GetMap(lump)) {}
	~MapLumps() { vres_Free(vres); }
	MapLumps(const MapLumps &) = delete;
	MapLumps &operator=(const MapLumps &) = delete;
};
} // namespace

Environment::Environment()
{
	getGlobalScope(0).active = true;
}

void Environment::reset()
{
	vm::Environment::reset();
	getGlobalScope(0).active = true;
}

vm::ModuleName Environment::getModuleName(std::string_view text)
{
	vm::ModuleName name{strings.intern(text), LUMPERROR};
	// Only lump names of "ACS/": a longer name, or one with a zero in it, is not found.
	if (text.size() <= vm::kMaxNameLength && text.find('\0') == std::string_view::npos)
		name.lump = W_CheckNumForNameInFolder(std::string(text).c_str(), "ACS/");
	return name;
}

void Environment::loadModule(vm::Module &module)
{
	const std::string name(strings.text(module.name.name));
	const lumpnum_t lump = module.name.lump;
	if (lump == LUMPERROR)
	{
		CONS_Alert(ALERT_WARNING, "Could not find ACS module \"%s\"; scripts will not function properly!\n",
			name.c_str());
		return;
	}
	ZoneBytes bytes;
	std::size_t size = 0;
	const std::size_t length = W_LumpLength(lump);
	if (!W_IsLumpWad(lump) && length > 0)
	{
		CONS_Debug(DBG_SETUP, "Loading ACS module directly from lump '%s'...\n", name.c_str());
		bytes.reset(static_cast<uint8_t *>(Z_Malloc(length, ZT_STATIC, nullptr)));
		W_ReadLump(lump, bytes.get());
		size = length;
	}
	else
	{
		CONS_Debug(DBG_SETUP, "Attempting to load ACS module from the BEHAVIOR lump of map '%s'...\n", name.c_str());
		const MapLumps map(lump);
		const vreslump_t *behavior = vres_Find(map.vres, "BEHAVIOR");
		if (behavior && behavior->size > 0 && behavior->data)
		{
			bytes.reset(static_cast<uint8_t *>(Z_Malloc(behavior->size, ZT_STATIC, nullptr)));
			std::memcpy(bytes.get(), behavior->data, behavior->size);
			size = behavior->size;
			CONS_Debug(DBG_SETUP, "Successfully found BEHAVIOR lump.\n");
		}
		else
			CONS_Debug(DBG_SETUP, "No BEHAVIOR lump found.\n");
	}
	if (!bytes)
	{
		CONS_Debug(DBG_SETUP, "ACS module has no data, ignoring...\n");
		return;
	}
	try
	{
		module.readBytecode(bytes.get(), size);
	}
	catch (const vm::ReadError &error)
	{
		CONS_Alert(ALERT_ERROR, "Failed to load ACS module '%s': %s\n", name.c_str(), error.what());
		throw vm::ReadError("failed import");
	}
}

} // namespace yrvo::acs
