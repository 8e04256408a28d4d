// Add-on downloads from a server's web mirror, over libcurl's multi interface,
// one file at a time; a file that fails falls back to the direct transfer.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "core/md5.h"
#include "net/d_net.h"
#include "net/d_netfil.h"
#include "resources/filesrch.h"
#include "sdl/i_curl.h"
#include "sdl/i_services.h"

// Runs one download at a time through libcurl: CURLPrepareFile opens the target file and starts
// the transfer, and repeated CURLGetFile calls drive it until Finished checks size and digest. The
// callbacks run inside multi_perform and find the current transfer through the variables below. A
// finished transfer leaves its record FS_FOUND, or FS_HTTPFAILED for the direct transfer to take
// over. curl_transfers must be lowered before EndHandles, as it decides whether the library is
// shut down too.
char http_source[256] = "";
int32_t curl_transfers = 0;
bool curl_running = false;
bool curl_failedwebdownload = false;

namespace
{
struct httplogin_t
{
	std::string url, credentials; // user:password
};
std::list<httplogin_t> curl_logins; // the newest first

CURLM *multi_handle = nullptr;
CURL *http_handle = nullptr;
std::FILE *curl_file = nullptr;
int32_t curl_curfile = -1;
std::string curl_realname;
uint32_t curl_origfilesize = 0, curl_origtotalfilesize = 0;
uint64_t curl_written = 0;
std::time_t curl_starttime = 0;
curl_off_t curl_dlnow = 0, curl_dltotal = 0;
constexpr long kMaxRedirects = 5;

// The library's calls, once CURLPrepareFile has found it (a handle is made of it).
const curl_calls_t &Curl()
{
	return *I_Curl();
}

// The URL must match by exact text: a login set with a trailing slash is not found for a base
// without one.
httplogin_t *CURLGetLogin(const char *url)
{
	for (httplogin_t &login : curl_logins)
		if (login.url == url)
			return &login;
	return nullptr;
}

// The listed size caps the body: a mirror sending more is cut off there.
size_t curlwrite_data(char *data, size_t size, size_t count, void *)
{
	const uint64_t bytes = static_cast<uint64_t>(size) * count;
	// Returning fewer bytes than offered makes libcurl abort with a write error. With 900 of 1000
	// bytes written, a chunk of 200 would make 1100 and is refused whole.
	if (curl_curfile < 0 || curl_written + bytes > fileneeded[curl_curfile].totalsize)
		return 0;
	curl_written += bytes;
	return std::fwrite(data, size, count, curl_file);
}

int curlprogress_callback(void *, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
	curl_dlnow = received;
	curl_dltotal = total;
	// The rate is an average since the start: 300000 bytes after 3 seconds give 100000. Until a
	// full second has passed it is 0, which avoids dividing by zero.
	const std::time_t seconds = std::time(nullptr) - curl_starttime;
	netstats.getbytes = seconds > 0 ? static_cast<uint32_t>(received / seconds) : 0;
	return 0;
}

void EndHandles()
{
	// The easy handle must leave the multi handle before it is freed. Removing one that was never
	// added is harmless, as when CURLPrepareFile can't create its file.
	if (http_handle)
	{
		Curl().multi_remove_handle(multi_handle, http_handle);
		Curl().easy_cleanup(http_handle);
		http_handle = nullptr;
	}
	// The multi handle is kept while files are left: of 3 transfers, the first to end lowers the
	// count to 2 and keeps it, the last frees it.
	if (curl_transfers <= 0 && multi_handle)
	{
		Curl().multi_cleanup(multi_handle);
		multi_handle = nullptr;
		Curl().global_cleanup();
	}
}

// written: the record names the partial download, which goes.
void Failed(fileneeded_t &f, const char *reason, bool written = true)
{
	f.status = FS_HTTPFAILED;
	// Progress updates may have overwritten both sizes, so the listed ones are put back for the
	// direct transfer. Lowering curl_transfers is left to the callers.
	f.currentsize = curl_origfilesize;
	f.totalsize = curl_origtotalfilesize;
	curl_failedwebdownload = true;
	if (curl_file)
		std::fclose(curl_file);
	curl_file = nullptr;
	if (written)
		std::remove(f.filename);
	CONS_Printf("Failed to download %s (%s)\n", curl_realname.c_str(), reason);
}

// For a record whose transfer never began: name and sizes are still as listed, so nothing needs
// restoring. Unlike Failed, it lowers the count itself.
void LeaveToDirectTransfer(fileneeded_t &f)
{
	f.status = FS_HTTPFAILED;
	curl_failedwebdownload = true;
	curl_transfers--;
}

void Finished(CURLcode result)
{
	fileneeded_t &f = fileneeded[curl_curfile];
	if (result != CURLE_OK)
	{
		long code = 0;
		char reason[64];
		// CURLOPT_FAILONERROR turns a response of 400 or above into this result. Other errors
		// leave code at 0 and use libcurl's own text.
		if (result == CURLE_HTTP_RETURNED_ERROR)
			Curl().easy_getinfo(http_handle, CURLINFO_RESPONSE_CODE, &code);
		if (code)
			std::snprintf(reason, sizeof reason, "HTTP reponse code %ld", code);
		else
			std::snprintf(reason, sizeof reason, "%s", Curl().easy_strerror(result));
		Failed(f, reason);
	}
	else
	{
		// Closing flushes the buffered tail, so the digest covers the whole file. The cleared
		// pointer keeps Failed from closing it twice.
		std::fclose(curl_file);
		curl_file = nullptr;
		if (curl_written != f.totalsize || checkfilemd5(f.filename, f.md5sum) != FS_FOUND)
		{
			CONS_Alert(ALERT_ERROR, "HTTP Download of %s finished but is corrupt or has been modified\n",
				curl_realname.c_str());
			Failed(f, "wrong digest");
		}
		else
		{
			CONS_Printf("Finished HTTP download of %s\n", curl_realname.c_str());
			downloadcompletednum++;
			downloadcompletedsize += f.totalsize;
			f.status = FS_FOUND;
		}
	}
	curl_running = false;
	curl_transfers--;
	curl_curfile = -1;
	EndHandles();
}
} // namespace

bool CURLPrepareFile(const char *base, int32_t index)
{
	// Handle, file and index are shared, so a second start during a transfer is refused, leaving
	// count and record unchanged.
	if (index < 0 || index >= fileneedednum || curl_running)
		return false;
	// Without the library, or with one that makes no handle, each file falls back to the direct transfer: it is
	// not asked of the mirror again.
	if (!I_Curl())
	{
		LeaveToDirectTransfer(fileneeded[index]);
		return false;
	}
	if (!multi_handle)
	{
		Curl().global_init(CURL_GLOBAL_ALL);
		multi_handle = Curl().multi_init();
		if (!multi_handle)
			Curl().global_cleanup();
	}
	http_handle = multi_handle ? Curl().easy_init() : nullptr;
	if (!http_handle)
	{
		CONS_Printf("Failed to download %s (the web library could not start a transfer)\n",
			fileneeded[index].filename + std::strlen(fileneeded[index].filename) -
				nameonlylength(fileneeded[index].filename));
		LeaveToDirectTransfer(fileneeded[index]);
		EndHandles();
		return false;
	}
	fileneeded_t &f = fileneeded[index];
	const char *folder = CL_DownloadFolder();
	// The parent is the folder's path without its last name: "home/downloads" is 14 characters,
	// less 9 leaves "home/". It is made first, since mkdir creates one level at a time.
	const std::string parent(folder, std::strlen(folder) - nameonlylength(folder));
	I_mkdir(parent.c_str(), 0755);
	I_mkdir(folder, 0755);
	curl_curfile = index;
	curl_realname.assign(f.filename + std::strlen(f.filename) - nameonlylength(f.filename));
	curl_origfilesize = f.currentsize;
	curl_origtotalfilesize = f.totalsize;
	curl_written = 0;
	curl_dlnow = curl_dltotal = 0;

	// The name is the list's, checked plain; escaped, it can only name a file below the base.
	char *escaped = Curl().easy_escape(http_handle, curl_realname.c_str(), 0);
	const std::string url = std::string(base) + "/" + (escaped ? escaped : "");
	Curl().free(escaped);
	Curl().easy_setopt(http_handle, CURLOPT_URL, url.c_str());
	Curl().easy_setopt(http_handle, CURLOPT_PROTOCOLS_STR, "http,https");
	Curl().easy_setopt(http_handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
	Curl().easy_setopt(http_handle, CURLOPT_USERAGENT, "Quelvarine/v" YRVO_VERSION_STRING);
	// Credentials go only to the base they were set for; libcurl keeps them from other hosts after a redirect.
	if (const httplogin_t *login = CURLGetLogin(base))
	{
		Curl().easy_setopt(http_handle, CURLOPT_USERPWD, login->credentials.c_str());
		Curl().easy_setopt(http_handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
	}
	Curl().easy_setopt(http_handle, CURLOPT_FOLLOWLOCATION, 1L);
	Curl().easy_setopt(http_handle, CURLOPT_MAXREDIRS, kMaxRedirects);
	// Without this, the body of an error page would be written as if it were the file.
	Curl().easy_setopt(http_handle, CURLOPT_FAILONERROR, 1L);
	// This refuses a body whose announced length is too large; where none is announced,
	// curlwrite_data does the capping.
	Curl().easy_setopt(http_handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(f.totalsize));
	Curl().easy_setopt(http_handle, CURLOPT_NOPROGRESS, 0L);
	Curl().easy_setopt(http_handle, CURLOPT_XFERINFOFUNCTION, curlprogress_callback);
	Curl().easy_setopt(http_handle, CURLOPT_WRITEFUNCTION, curlwrite_data);

	CONS_Printf("Downloading %s from %s\n", curl_realname.c_str(), base);
	int64_t freespace = 0;
	I_GetDiskFreeSpace(&freespace);
	char path[sizeof f.filename];
	const bool room = static_cast<int64_t>(f.totalsize) <= freespace;
	// The order matters: the file is created only once there is room and the whole path fits.
	// Failed is told nothing was written, because the record still holds the listed name and
	// removing that could delete another file.
	if (!room ||
		std::snprintf(path, sizeof path, "%s/%s", folder, curl_realname.c_str()) >= static_cast<int>(sizeof path) ||
		!(curl_file = std::fopen(path, "wb")))
	{
		Failed(f, room ? "can't create the file" : "not enough free space", false);
		curl_transfers--;
		curl_curfile = -1;
		EndHandles();
		return false;
	}
	std::memcpy(f.filename, path, sizeof path);
	f.status = FS_DOWNLOADING;
	Curl().multi_add_handle(multi_handle, http_handle);
	// This first call gets the transfer going; if it already ends here, its message waits for
	// CURLGetFile.
	int running = 0;
	Curl().multi_perform(multi_handle, &running);
	curl_starttime = std::time(nullptr);
	curl_running = true;
	return true;
}

void CURLGetFile()
{
	if (!multi_handle)
		return;
	int running = 0;
	Curl().multi_perform(multi_handle, &running);
	if (running)
	{
		const CURLMcode waited = Curl().multi_wait(multi_handle, nullptr, 0, 1000, nullptr);
		if (waited != CURLM_OK)
		{
			CONS_Alert(ALERT_WARNING, "curl_multi_wait() failed, code %d.\n", waited);
			return;
		}
		if (curl_curfile >= 0)
		{
			fileneeded[curl_curfile].currentsize = static_cast<uint32_t>(curl_dlnow);
			// A total of 0 means the length is not known, so the record's size stays.
			if (curl_dltotal > 0)
				fileneeded[curl_curfile].totalsize = static_cast<uint32_t>(curl_dltotal);
		}
	}
	int left = 0;
	// The result is passed by value because Finished removes the handle, which invalidates
	// libcurl's message.
	while (CURLMsg *message = Curl().multi_info_read(multi_handle, &left))
		if (message->msg == CURLMSG_DONE && curl_curfile >= 0)
			Finished(message->data.result);
}

void CURL_Reset()
{
	if (curl_file)
		std::fclose(curl_file);
	curl_file = nullptr;
	// Zeroed before EndHandles so that the multi handle goes too, however many files were left.
	curl_transfers = 0;
	EndHandles();
	curl_running = false;
	curl_failedwebdownload = false;
	curl_curfile = -1;
	http_source[0] = 0;
	curl_logins.clear();
	curl_realname.clear();
	curl_origfilesize = curl_origtotalfilesize = 0;
	curl_written = 0;
	curl_starttime = 0;
	curl_dlnow = curl_dltotal = 0;
}

void Command_set_http_login()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("set_http_login <URL> [user:password]: Set or remove a login to authenticate HTTP downloads.\n");
		return;
	}
	const char *url = COM_Argv(1);
	httplogin_t *login = CURLGetLogin(url);
	if (COM_Argc() < 3)
	{
		if (login)
		{
			CONS_Printf("Login for '%s' removed.\n", url);
			curl_logins.remove_if([&](const httplogin_t &l) { return &l == login; });
		}
		return;
	}
	// Replacing the credentials in place keeps the list to one entry per URL.
	if (login)
		login->credentials = COM_Argv(2);
	else
		curl_logins.push_front({url, COM_Argv(2)});
}

void Command_list_http_logins()
{
	for (const httplogin_t &login : curl_logins)
	{
		// "player:abc" is cut at index 6 and shows "player"; without a colon, find gives npos and
		// the whole string is shown.
		const std::string user = login.credentials.substr(0, login.credentials.find(':'));
		CONS_Printf("'%s' -> '%s'\n", login.url.c_str(), user.c_str());
	}
}
