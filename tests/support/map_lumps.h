// A map's lumps in memory, made the current map (curmapvirt) for one scope;
// the level they fed is unloaded with them.
#pragma once

#include <cstring>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/node_writer.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

// Keeps named byte blocks and points the engine's current map at a lump table built over them.
// Each change to the set goes through Publish, which rebuilds the table and makes this set
// current, so a default-constructed one becomes current only with its first Add, Remove or Clear.
// The destructor's body runs before the members go, so the level is unloaded while its bytes still
// exist.
class ScopedMapLumps
{
public:
	using Bytes = yrvo::fixtures::Bytes;

	ScopedMapLumps() = default;
	explicit ScopedMapLumps(const yrvo::fixtures::RoomMap &map)
	{
		Add("TEXTMAP", yrvo::fixtures::ToBytes(map.text.Text()));
		Add("ZNODES", map.nodes.Build());
	}
	~ScopedMapLumps()
	{
		// When another set was published later, curmapvirt points there and the level is left
		// alone.
		if (curmapvirt == &vres_)
			P_UnloadLevel();
	}
	ScopedMapLumps(const ScopedMapLumps &) = delete;
	ScopedMapLumps &operator=(const ScopedMapLumps &) = delete;

	// Adds or replaces a lump and makes the set current.
	ScopedMapLumps &Add(const std::string &name, Bytes data)
	{
		for (auto &[n, d] : store_)
			if (n == name)
			{
				d = std::move(data);
				return Publish();
			}
		store_.emplace_back(name, std::move(data));
		return Publish();
	}
	ScopedMapLumps &Remove(const std::string &name)
	{
		store_.remove_if([&](const auto &entry) { return entry.first == name; });
		return Publish();
	}
	ScopedMapLumps &Clear()
	{
		store_.clear();
		return Publish();
	}
	const Bytes &Data(const std::string &name) const
	{
		for (const auto &[n, d] : store_)
			if (n == name)
				return d;
		static const Bytes none;
		return none;
	}

private:
	ScopedMapLumps &Publish()
	{
		lumps_.clear();
		for (auto &[name, data] : store_)
		{
			vreslump_t lump{};
			// The table's names are cut at eight characters; Data and Remove compare the full
			// name.
			std::strncpy(lump.name, name.c_str(), 8);
			lump.data = data.data();
			lump.size = data.size();
			lumps_.push_back(lump);
		}
		// Set after the loop, since push_back may move the table.
		vres_.numlumps = lumps_.size();
		vres_.lumps = lumps_.data();
		curmapvirt = &vres_;
		return *this;
	}

	std::list<std::pair<std::string, Bytes>> store_;
	std::vector<vreslump_t> lumps_;
	vres_t vres_{};
};
