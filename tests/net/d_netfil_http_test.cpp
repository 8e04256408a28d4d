#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/command.h"
#include "core/md5.h"
#include "game/d_main.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_netfil.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "net/python_double.h"
#include "net/scoped_search_folders.h"
#include "sdl/i_curl.h"
#include "support/test_world.h"
#include "temp_dir.hpp"
#include "test_args.h"

namespace unity_net_d_netfil_http_test
{

namespace
{
// The web mirror double (tools/httpdouble) serving a folder on 127.0.0.1.
class Mirror
{
public:
	explicit Mirror(const std::string &folder)
		: folder_(folder), process_("tools/httpdouble/http_double.py", {folder, "user:secret"})
	{
	}
	const std::string &base() const { return process_.base(); }
	std::string Requests() const
	{
		std::ifstream in(folder_ + "/requests.log");
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

private:
	std::string folder_;
	yrvo::test::PythonDouble process_;
};

std::string Md5Of(const std::string &text)
{
	std::string digest(MD5_DIGEST_SIZE, '\0');
	md5_buffer(text.data(), text.size(), digest.data());
	return digest;
}

std::string Contents(std::size_t size)
{
	std::string text(size, '\0');
	for (std::size_t i = 0; i < size; i++)
		text[i] = static_cast<char>(i * 31 + i / 1013);
	return text;
}

std::string Read(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

class HttpDownloads : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		folders_ = std::make_unique<yrvo::test::ScopedSearchFolders>(home_.path().string(), home_.path().string());
		mirror_ = std::make_unique<Mirror>(served_.path().string());
		ASSERT_FALSE(mirror_->base().empty()) << "the mirror double did not start";
	}
	void TearDown() override
	{
		mirror_.reset();
		folders_.reset();
		TestWorld::TearDown();
	}
	// The mirror serves contents under name; the list wants listed's digest and size.
	void Offer(const std::string &name, const std::string &contents, const std::string &listed)
	{
		std::ofstream(served_.path() / name, std::ios::binary) << contents;
		fileneedednum = 1;
		fileneeded[0] = fileneeded_t{};
		std::snprintf(fileneeded[0].filename, sizeof fileneeded[0].filename, "%s", name.c_str());
		std::memcpy(fileneeded[0].md5sum, Md5Of(listed).data(), MD5_DIGEST_SIZE);
		fileneeded[0].totalsize = static_cast<uint32_t>(listed.size());
		fileneeded[0].listed = true;
		fileneeded[0].status = FS_NOTFOUND;
	}
	// Fetches record 0 from the mirror's path; the printed text.
	std::string Fetch(const std::string &path)
	{
		return yrvo::test::Captured([&] {
			curl_transfers = 1;
			if (!CURLPrepareFile((mirror_->base() + path).c_str(), 0))
				return;
			const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
			while (curl_running && std::chrono::steady_clock::now() < deadline)
				CURLGetFile();
		});
	}

	TempDir home_, served_;
	std::unique_ptr<Mirror> mirror_;
	std::unique_ptr<yrvo::test::ScopedSearchFolders> folders_;
};
} // namespace

// Every size arrives whole into the downloads folder, directly or through a redirect.
TEST_F(HttpDownloads, AddonsArriveWholeThroughRedirects)
{
	const std::size_t fragment = static_cast<std::size_t>(software_MAXPACKETLENGTH - 20);
	for (const std::size_t size : {std::size_t{0}, fragment, fragment + 1, std::size_t{3} << 20})
		for (const char *path : {"/files", "/redirect"})
		{
			SCOPED_TRACE(testing::Message() << size << " bytes from " << path);
			const std::string contents = Contents(size);
			Offer("track.pk3", contents, contents);
			const std::string text = Fetch(path);
			ASSERT_EQ(fileneeded[0].status, FS_FOUND) << text;
			EXPECT_EQ(fileneeded[0].filename, std::string(CL_DownloadFolder()) + "/track.pk3");
			EXPECT_EQ(Read(fileneeded[0].filename), contents);
			EXPECT_NE(text.find("Finished HTTP download of track.pk3"), std::string::npos) << text;
			EXPECT_FALSE(curl_running);
		}
}

// A file the mirror lacks, damages, pads or loops on is left for the direct
// transfer, with no partial file.
TEST_F(HttpDownloads, FailuresFallBackToTheDirectTransfer)
{
	struct Case
	{
		const char *path, *said;
	};
	const std::string contents = Contents(5000);
	for (const Case &c : {Case{"/nowhere", "HTTP reponse code 404"}, Case{"/corrupt", "corrupt or has been modified"},
			 Case{"/big", "Failed to download track.pk3"}, Case{"/loop", "Failed to download track.pk3"},
			 Case{"/auth", "HTTP reponse code 401"}})
	{
		SCOPED_TRACE(c.path);
		curl_failedwebdownload = false;
		Offer("track.pk3", contents, contents);
		const std::string text = Fetch(c.path);
		EXPECT_EQ(fileneeded[0].status, FS_HTTPFAILED);
		EXPECT_TRUE(curl_failedwebdownload);
		EXPECT_NE(text.find(c.said), std::string::npos) << text;
		EXPECT_FALSE(std::filesystem::exists(std::string(CL_DownloadFolder()) + "/track.pk3"));
		EXPECT_EQ(fileneeded[0].totalsize, contents.size()) << "the listed size is kept";
	}
	const std::string requests = mirror_->Requests();
	EXPECT_EQ(std::count(requests.begin(), requests.end(), '\n'), 4 + 6) << "the loop is left after five redirects";
}

// The server's list as a joining client holds it before checking: two
// add-ons of contents, sent on request.
void ListAddons(const std::string &contents)
{
	D_ResetNetFiles();
	fileneedednum = 2;
	const char *names[] = {"track.pk3", "absent.pk3"};
	for (int32_t i = 0; i < 2; i++)
	{
		std::snprintf(fileneeded[i].filename, sizeof fileneeded[i].filename, "%s", names[i]);
		std::memcpy(fileneeded[i].md5sum, Md5Of(contents).data(), MD5_DIGEST_SIZE);
		fileneeded[i].totalsize = static_cast<uint32_t>(contents.size());
		fileneeded[i].listed = true;
		fileneeded[i].willsend = 1;
	}
	cl_mode = CL_CHECKFILES;
}

// The connection steps until the downloads from the server start or the attempt ends; the printed text.
std::string StepUntilDirectOrEnded()
{
	return yrvo::test::Captured([] {
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (cl_mode != CL_DOWNLOADFILES && cl_mode != CL_ABORTED && std::chrono::steady_clock::now() < deadline)
			if (cl_mode == CL_CONFIRMCONNECT)
				M_ConfirmConnect(1); // the player chooses Continue
			else
				CL_ConnectionStep();
	});
}

// A joining client takes what the mirror has from it and asks the server
// directly for the rest: one add-on arrives over HTTP, the one the mirror
// lacks is requested from the server. With "-nodownload" the mirror is not
// asked either.
TEST_F(HttpDownloads, AJoiningClientFallsBackToTheServerForWhatTheMirrorLacks)
{
	yrvo::test::FakeNetDriver wire;
	server = false;
	servernode = 1;
	const std::string contents = Contents(4000);
	std::ofstream(served_.path() / "track.pk3", std::ios::binary) << contents;
	std::snprintf(http_source, sizeof http_source, "%s/files", mirror_->base().c_str());
	{
		ScopedArgs args{"quelvarine", "-nodownload"};
		ListAddons(contents);
		const std::string text = StepUntilDirectOrEnded();
		EXPECT_EQ(cl_mode, CL_ABORTED) << text;
		EXPECT_EQ(mirror_->Requests().find("track.pk3"), std::string::npos) << "the mirror was asked";
	}
	ListAddons(contents);
	const std::string text = StepUntilDirectOrEnded();
	ASSERT_EQ(cl_mode, CL_DOWNLOADFILES) << text;
	EXPECT_EQ(fileneeded[0].status, FS_FOUND);
	EXPECT_EQ(Read(fileneeded[0].filename), contents);
	EXPECT_EQ(fileneeded[1].status, FS_REQUESTED);
	EXPECT_NE(text.find("falling back to internal downloader"), std::string::npos) << text;
	bool asked = false;
	for (const yrvo::test::datagram_t &d : wire.TakeSent(1))
		asked = asked ||
			(d.type() == PT_REQUESTFILE && d.packet().payload[0] == 1 &&
				std::strcmp(reinterpret_cast<const char *>(d.packet().payload + 1), "absent.pk3") == 0);
	EXPECT_TRUE(asked) << "the server is asked for the file the mirror lacks";
	cl_mode = CL_ABORTED;
}

// A web library that cannot make its handles is met as a missing one: a joining client asks the server for both
// add-ons at once, says why, and asks the library no more than once a file.
TEST_F(HttpDownloads, ALibraryThatMakesNoHandleLeavesTheFilesToTheServer)
{
	const curl_calls_t *library = I_Curl();
	ASSERT_NE(library, nullptr);
	static int handles_asked;
	curl_calls_t no_multi = *library, no_easy = *library;
	no_multi.multi_init = []() -> CURLM * {
		handles_asked++;
		return nullptr;
	};
	no_easy.easy_init = []() -> CURL * {
		handles_asked++;
		return nullptr;
	};
	yrvo::test::FakeNetDriver wire;
	server = false;
	servernode = 1;
	const std::string contents = Contents(3000);
	std::ofstream(served_.path() / "track.pk3", std::ios::binary) << contents;
	std::snprintf(http_source, sizeof http_source, "%s/files", mirror_->base().c_str());
	for (const curl_calls_t *calls : {&no_multi, &no_easy})
	{
		SCOPED_TRACE(calls == &no_multi ? "no multi handle" : "no easy handle");
		ScopedCurlCalls failing(*calls);
		handles_asked = 0;
		curl_failedwebdownload = false;
		ListAddons(contents);
		const std::string text = StepUntilDirectOrEnded();
		ASSERT_EQ(cl_mode, CL_DOWNLOADFILES) << text;
		EXPECT_EQ(handles_asked, 2) << "once for each add-on";
		EXPECT_NE(text.find("Failed to download track.pk3 (the web library could not start a transfer)"),
			std::string::npos)
			<< text;
		EXPECT_EQ(fileneeded[0].status, FS_REQUESTED);
		EXPECT_EQ(fileneeded[1].status, FS_REQUESTED);
		EXPECT_EQ(mirror_->Requests().find("track.pk3"), std::string::npos) << "the mirror was asked";
		wire.TakeSent(1);
	}
	cl_mode = CL_ABORTED;
}

// A login goes to the base it was set for and to no other; its password is never shown.
TEST_F(HttpDownloads, LoginsGoOnlyToTheirBase)
{
	const std::string contents = Contents(3000);
	Offer("track.pk3", contents, contents);
	COM_ImmedExecute(("set_http_login " + mirror_->base() + "/auth/ user:secret").c_str());
	Fetch("/auth");
	EXPECT_EQ(fileneeded[0].status, FS_HTTPFAILED) << "a base with a trailing slash is another base";

	COM_ImmedExecute(("set_http_login " + mirror_->base() + "/auth user:secret").c_str());
	Offer("track.pk3", contents, contents);
	Fetch("/auth");
	EXPECT_EQ(fileneeded[0].status, FS_FOUND);
	Offer("other.pk3", contents, contents);
	Fetch("/files");
	EXPECT_EQ(fileneeded[0].status, FS_FOUND);
	const std::string requests = mirror_->Requests();
	EXPECT_NE(requests.find("/auth/track.pk3 auth"), std::string::npos) << requests;
	EXPECT_NE(requests.find("/files/other.pk3 none"), std::string::npos) << requests;

	const std::string listed = yrvo::test::Captured([] { COM_ImmedExecute("list_http_logins"); });
	EXPECT_NE(listed.find("/auth' -> 'user'"), std::string::npos) << listed;
	EXPECT_EQ(listed.find("secret"), std::string::npos) << listed;
	const std::string removed = yrvo::test::Captured(
		[&] { COM_ImmedExecute(("set_http_login " + mirror_->base() + "/auth").c_str()); });
	EXPECT_NE(removed.find("removed"), std::string::npos) << removed;
}

} // namespace unity_net_d_netfil_http_test
