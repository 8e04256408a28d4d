// The master-server connection: every request runs on a worker thread, so the
// game never waits for the network; the listing's state lives under MSMutex.
#include "net/mserv.h"

#include <condition_variable>
#include <cstring>
#include <ctime>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "net/i_tcp.h"
#include "sdl/i_threads.h"

std::mutex ms_QueryId_mutex;
int32_t ms_QueryId;

namespace
{
int64_t WallSeconds()
{
	return static_cast<int64_t>(std::time(nullptr));
}
} // namespace

int64_t (*msclock)() = WallSeconds;

namespace
{
constexpr std::size_t RULES_SIZE = 256;

std::mutex MSMutex;
std::condition_variable MSCond;
// Every new registration or removal advances MSId: threads started for an older one do nothing.
int32_t MSId, MSRegisteredId;
bool MSRegistered, MSInProgress, MSUpdateAgain;
int64_t MSLastPing;
std::string MSRules;
bool ms_rules_shown;
// Requests under way, removals under way, and master-server changes not yet applied (the newest wins).
int32_t ms_workers, ms_removals, ms_api_changes, ms_api_generation;

using worker_fn = void (*)(int32_t id, const std::string &text);
struct Job
{
	worker_fn run;
	int32_t id;
	std::string text;
};

void Worker(void *context)
{
	Job *job = static_cast<Job *>(context);
	job->run(job->id, job->text);
	delete job;
	std::lock_guard<std::mutex> lock(MSMutex);
	ms_workers--;
	MSCond.notify_all();
}

// Main thread: the requests read the settings as they are now.
void Spawn(const char *name, worker_fn run, int32_t id, std::string text = {})
{
	if (I_thread_is_stopped())
		return;
	MS_RefreshParams();
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		ms_workers++;
	}
	I_spawn_thread(name, Worker, new Job{run, id, std::move(text)});
}

bool Hosting()
{
	return serverrunning && netgame && server;
}

void PrintRules(const std::string &rules)
{
	if (!rules.empty())
		CONS_Printf("\n"
					"\x82"
					"%s\n",
			rules.c_str());
}

// Lists the server for registration id. A removal asked for while the request
// ran makes the new listing outdated at once: it goes again.
void Finish_registration(int32_t id)
{
	CONS_Printf("Registering this server on the master server...\n");
	const bool registered = HMS_register();
	std::string rules;
	bool outdated;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		MSRegistered = registered;
		MSRegisteredId = id;
		MSLastPing = msclock();
		rules = MSRules;
		outdated = registered && id != MSId;
	}
	if (outdated)
	{
		HMS_unlist();
		std::lock_guard<std::mutex> lock(MSMutex);
		MSRegistered = false;
		MSCond.notify_all();
		return;
	}
	PrintRules(rules);
	if (registered)
		CONS_Printf("Master server registration successful.\n");
	std::lock_guard<std::mutex> lock(MSMutex);
	MSCond.notify_all();
}

void Register_server_thread(int32_t id, const std::string &)
{
	{
		std::unique_lock<std::mutex> lock(MSMutex);
		// A removal, or a change of master server, is under way: register after it.
		MSCond.wait(lock, [id] { return id != MSId || (ms_removals == 0 && ms_api_changes == 0); });
		if (id != MSId)
			return;
		if (MSRegistered)
		{
			// Still listed: the listing carries on for this registration.
			MSRegisteredId = id;
			return;
		}
	}
	Finish_registration(id);
}

void Update_server_thread(int32_t id, const std::string &)
{
	std::unique_lock<std::mutex> lock(MSMutex);
	if (id != MSRegisteredId)
	{
		MSInProgress = false;
		return;
	}
	do
	{
		MSUpdateAgain = false;
		const bool listed = MSRegistered;
		lock.unlock();
		if (listed && HMS_update())
		{
			lock.lock();
			MSLastPing = msclock();
			lock.unlock();
			CONS_Printf("Updated master server listing.\n");
		}
		else
		{
			// A removal asked for meanwhile: no registration for an outdated listing.
			lock.lock();
			if (id != MSId)
				break;
			lock.unlock();
			Finish_registration(id);
		}
		lock.lock();
	} while (MSUpdateAgain && id == MSRegisteredId);
	MSInProgress = false;
}

void Unlist_server_thread(int32_t id, const std::string &)
{
	bool listed;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		if (id != MSRegisteredId)
		{
			ms_removals--;
			MSCond.notify_all();
			return;
		}
		listed = MSRegistered;
		if (MSId == MSRegisteredId)
			MSId++;
	}
	if (listed)
	{
		CONS_Printf("Removing this server from the master server...\n");
		if (HMS_unlist())
			CONS_Printf("Server deregistration request successfully sent.\n");
	}
	std::lock_guard<std::mutex> lock(MSMutex);
	MSRegistered = false;
	ms_removals--;
	MSCond.notify_all();
}

// Main thread: takes the listing of registration id off the master server.
void SpawnUnlist(int32_t id)
{
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		ms_removals++;
	}
	Spawn("unlist-server", Unlist_server_thread, id);
}

// force: fetch even when the rules are known.
void Get_masterserver_rules(bool force)
{
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		if (!force && !MSRules.empty())
			return;
	}
	char rules[RULES_SIZE];
	if (!HMS_fetch_rules(rules, sizeof rules))
		return;
	bool listed;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		MSRules = rules;
		listed = MSRegistered;
	}
	if (listed)
		PrintRules(rules);
}

void Get_masterserver_rules_thread(int32_t, const std::string &)
{
	Get_masterserver_rules(false);
}

void Change_masterserver_thread(int32_t generation, const std::string &address)
{
	bool refetch;
	{
		std::unique_lock<std::mutex> lock(MSMutex);
		MSCond.wait(lock, [] { return !MSRegistered; });
		if (generation == ms_api_generation)
			HMS_set_api(address.c_str());
		ms_api_changes--;
		refetch = generation == ms_api_generation && !MSRules.empty();
		MSCond.notify_all();
	}
	// Rules known from the old master server are fetched again from the new one.
	if (refetch)
		Get_masterserver_rules(true);
}

void List_servers_thread(int32_t, const std::string &)
{
	HMS_list_servers();
}

void MasterServer_OnChange()
{
	bool idle;
	int32_t generation;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		idle = !MSRegistered && ms_workers == 0;
		generation = ++ms_api_generation;
		if (idle)
		{
			// Nothing to take off the old master server: switch at once.
			HMS_set_api(cv_masterserver.string);
			MSRules.clear();
		}
		else
			ms_api_changes++;
	}
	if (!idle)
	{
		SpawnUnlist(MS_Listing().registeredid);
		Spawn("change-masterserver", Change_masterserver_thread, generation, cv_masterserver.string);
	}
	if (Hosting() && cv_advertise.value)
		RegisterServer();
}

void MasterServer_Debug_OnChange()
{
	if (cv_masterserver_debug.value)
		CONS_Printf("Master server debug messages will appear in log.txt\n");
}

void Update_parameters()
{
	if (!Hosting() || !cv_advertise.value)
		return;
	MS_RefreshParams();
	int32_t id;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		if (MSInProgress)
		{
			// The running update sends the new parameters once more.
			MSUpdateAgain = true;
			return;
		}
		if (!MSRegistered)
			return;
		MSInProgress = true;
		id = MSRegisteredId;
	}
	Spawn("update-server", Update_server_thread, id);
}

// A running server's new name or contact is what it tells those who ask and join, and what its listing shows.
void ServerIdentity_OnChange()
{
	if (serverrunning)
		SV_TakeServerIdentity();
	Update_parameters();
}

// The rules once, the first time advertising is switched on after they are known.
void PopupMasterServerRules()
{
	std::string rules;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		if (ms_rules_shown || MSRules.empty())
			return;
		ms_rules_shown = true;
		rules = MSRules;
	}
	if (ticrunnerhooks.message_box)
		ticrunnerhooks.message_box("Server Browser Rules", rules.c_str(), "OK");
}

void Advertise_OnChange()
{
	if (server)
	{
		if (!cv_advertise.value)
			UnregisterServer();
		else if (Hosting())
		{
			// A server that started unadvertised has never registered: list it now.
			const ms_listing_t listing = MS_Listing();
			if (!listing.registered || listing.id != listing.registeredid)
				RegisterServer();
		}
	}
	DRPC_UpdatePresence();
	if (cv_advertise.value)
		PopupMasterServerRules();
}

void Command_Listserv_f()
{
	CONS_Printf("Retrieving server list...\n");
	Spawn("list-servers", List_servers_thread, 0);
}

void Command_MasterserverUpdate_f()
{
	Update_parameters();
}

bool QueryIsCurrent(int32_t query)
{
	std::lock_guard<std::mutex> lock(ms_QueryId_mutex);
	return query == ms_QueryId;
}

void ConnectionProblemBox()
{
	if (ticrunnerhooks.message_box)
		ticrunnerhooks.message_box("Online Play",
			"There was a problem connecting to\nthe Master Server\n\nCheck the console for details.\n", "OK");
}
} // namespace

void MS_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_masterserver, MasterServer_OnChange);
	CV_SetChangeHandler(cv_masterserver_debug, MasterServer_Debug_OnChange);
	CV_SetChangeHandler(cv_masterserver_update_rate, MasterClient_Ticker);
	CV_SetChangeHandler(cv_server_contact, ServerIdentity_OnChange);
	CV_SetChangeHandler(cv_servername, ServerIdentity_OnChange);
	CV_SetChangeHandler(cv_advertise, Advertise_OnChange);
}

void AddMServCommands()
{
	COM_AddCommand("listserv", Command_Listserv_f);
	COM_AddCommand("masterserver_update", Command_MasterserverUpdate_f);
}

void MS_RefreshParams()
{
	hms_params_t params;
	params.token = cv_masterserver_token.string ? cv_masterserver_token.string : "";
	params.timeout = cv_masterserver_timeout.value;
	params.debug = cv_masterserver_debug.value != 0;
	params.contact = cv_server_contact.string ? cv_server_contact.string : "";
	params.title = cv_servername.string ? cv_servername.string : "";
	params.port = SOCK_CurrentPort();
	if (M_CheckParm("-bindaddr") && M_IsNextParm())
		params.bindaddr = M_GetNextParm();
	HMS_set_params(params);
}

void MasterClient_Ticker()
{
	if (!Hosting() || !cv_advertise.value)
		return;
	int32_t id;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		const int64_t due = MSLastPing + static_cast<int64_t>(cv_masterserver_update_rate.value) * 60;
		if (MSRegisteredId != MSId || MSInProgress || msclock() < due)
			return;
		MSInProgress = true;
		id = MSRegisteredId;
	}
	Spawn("update-server", Update_server_thread, id);
}

void RegisterServer()
{
	int32_t id;
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		id = ++MSId;
		MSCond.notify_all();
	}
	Spawn("register-server", Register_server_thread, id);
}

void UnregisterServer()
{
	int32_t id;
	{
		// A registration still under way is outdated now: it must not list the server after its removal.
		std::lock_guard<std::mutex> lock(MSMutex);
		MSId++;
		id = MSRegisteredId;
		MSCond.notify_all();
		// Never listed, and no worker that could list it: there is nothing to take off the master server.
		if (!MSRegistered && !MSInProgress && ms_workers == 0)
			return;
	}
	SpawnUnlist(id);
}

void Get_rules()
{
	Spawn("get-masterserver-rules", Get_masterserver_rules_thread, 0);
}

std::string GetMasterServerRules()
{
	std::lock_guard<std::mutex> lock(MSMutex);
	return MSRules;
}

msg_server_t *GetShortServersList(int32_t query)
{
	auto *list = new msg_server_t[MS_MAXSERVERS + 1]();
	if (HMS_fetch_servers(list, query, QueryIsCurrent))
		return list;
	delete[] list;
	ConnectionProblemBox();
	return nullptr;
}

char *GetMODVersion(int32_t query)
{
	char version[16];
	const int result = HMS_compare_mod_version(version, sizeof version);
	if (!QueryIsCurrent(query) || result < 0)
		return nullptr;
	if (result == 0)
	{
		ConnectionProblemBox();
		return nullptr;
	}
	char *text = new char[sizeof version];
	std::memcpy(text, version, sizeof version);
	return text;
}

ms_listing_t MS_Listing()
{
	std::lock_guard<std::mutex> lock(MSMutex);
	return {MSId, MSRegisteredId, MSRegistered, MSInProgress};
}

void MS_WaitForRequests()
{
	std::unique_lock<std::mutex> lock(MSMutex);
	MSCond.wait(lock, [] { return ms_workers == 0; });
}

void MS_Reset()
{
	MS_WaitForRequests();
	{
		std::lock_guard<std::mutex> lock(MSMutex);
		MSId = MSRegisteredId = 0;
		MSRegistered = MSInProgress = MSUpdateAgain = false;
		MSLastPing = 0;
		MSRules.clear();
		ms_rules_shown = false;
		ms_removals = ms_api_changes = ms_api_generation = 0;
	}
	msclock = WallSeconds;
	{
		std::lock_guard<std::mutex> lock(ms_QueryId_mutex);
		ms_QueryId = 0;
	}
	HMS_reset();
}
