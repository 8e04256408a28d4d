// The master-server client and presence: reading a list of 1,000 servers
// (the list keeps 126) against splitting the same body into lines with
// std::string_view (target: within 2 times), and one presence update of a race
// against formatting the same fields with one snprintf each (target: within 3 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "console/cvar_table.h"
#include "game/m_cond.h"
#include "net/discord.h"
#include "net/http_mserv.h"
#include "state/g_state.h"

namespace
{
std::string ListBody()
{
	std::string body;
	for (int i = 0; i < 1000; i++)
		body += "198.51." + std::to_string(i / 250) + "." + std::to_string(i % 250) + " " + std::to_string(5029 + i) +
			" Racing server number " + std::to_string(i) + "\n";
	return body;
}

void BM_ParseServerList(benchmark::State &state)
{
	const std::string body = ListBody();
	msg_server_t list[MS_MAXSERVERS + 1];
	for (auto _ : state)
		benchmark::DoNotOptimize(HMS_ParseServerList(body, list, MS_MAXSERVERS));
}
BENCHMARK(BM_ParseServerList);

// The reference: the same body cut into lines, each line into its three fields.
void BM_SplitLines(benchmark::State &state)
{
	const std::string body = ListBody();
	for (auto _ : state)
	{
		std::string_view rest(body);
		std::size_t fields = 0;
		for (std::size_t lines = 0; !rest.empty() && lines < MS_MAXSERVERS; lines++)
		{
			const std::size_t end = rest.find('\n');
			const std::string_view line = rest.substr(0, end);
			fields += line.find(' ') + line.find(' ', line.find(' ') + 1);
			rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
		}
		benchmark::DoNotOptimize(fields);
	}
}
BENCHMARK(BM_SplitLines);

DiscordRichPresence last;
const drpc_backend_t keeping = {[](const char *, const DiscordEventHandlers *, bool) {}, [] {},
	[](const DiscordRichPresence *p) {
		if (p)
			last = *p;
	},
	[](const char *, int32_t) {}, [] {}};

void BM_UpdatePresence(benchmark::State &state)
{
	M_NewGameDataStruct();
	gamedata->gonerlevel = GDGONER_DONE;
	drpc_backend = &keeping;
	gamestate = GS_LEVEL;
	cv_discordrp.value = 1; // the settings are not registered here
	for (auto _ : state)
	{
		DRPC_UpdatePresence();
		benchmark::DoNotOptimize(last.details.data());
	}
	drpc_backend = DRPC_UnavailableBackend();
}
BENCHMARK(BM_UpdatePresence);

// The reference: the same record's texts, each formatted by one snprintf into a string.
void BM_FormatPresence(benchmark::State &state)
{
	for (auto _ : state)
	{
		DiscordRichPresence p;
		char text[128];
		std::snprintf(text, sizeof text, "Local (%dP)", 1);
		p.state = text;
		std::snprintf(text, sizeof text, "%s%s%s%s", "Race", " | ", "Gear 2", "");
		p.details = text;
		std::snprintf(text, sizeof text, "%s", "gs_race");
		p.largeImageKey = text;
		std::snprintf(text, sizeof text, "%s", "Race");
		p.largeImageText = text;
		p.startTimestamp = static_cast<int64_t>(std::time(nullptr));
		last = p;
		benchmark::DoNotOptimize(last.details.data());
	}
}
BENCHMARK(BM_FormatPresence);
} // namespace
