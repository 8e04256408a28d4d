#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/md5.h"
#include "fixtures/archive_builder.h"
#include "game/d_main.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netfil.h"
#include "net/d_packet.h"
#include "net/d_netxcmd.h"
#include "blua/lauxlib.h"
#include "lua/lua_files.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/fake_net_driver.h"
#include "net/scoped_search_folders.h"
#include "scoped_state.h"
#include "resources/w_wad.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "temp_dir.hpp"
#include "support/sent_netxcmds.h"

namespace unity_net_d_netfil_test
{

namespace
{
using yrvo::test::datagram_t;
using yrvo::test::FakeNetDriver;
using yrvo::test::ScopedSearchFolders;

std::string Md5Of(const std::string &text)
{
	std::string digest(MD5_DIGEST_SIZE, '\0');
	md5_buffer(text.data(), text.size(), digest.data());
	return digest;
}

} // namespace

// A memory block sent to node 2 by this machine as the server and received by
// this machine as that node's client, whose server is node 1.
class RamTransfer : public TestWorld
{
protected:
	static constexpr int32_t kReceiver = 2;
	void SetUp() override
	{
		TestWorld::SetUp();
		servernode = 1;
		path_ = home_.path().string() + "/$$$.sav";
	}
	// One network update of both sides: fragments out, acknowledgements back.
	void Exchange(std::size_t dropevery = 0)
	{
		FileSendTicker();
		for (const datagram_t &d : wire.TakeSent(kReceiver))
		{
			ASSERT_EQ(d.type(), PT_FILEFRAGMENT);
			if (dropevery && ++fragments_ % dropevery == 0)
				continue;
			PT_FileFragment(d.packet().payload, d.payloadlength());
			if (fragments_ % 5 == 0)
				PT_FileFragment(d.packet().payload, d.payloadlength()); // doubled on the wire
		}
		FakeNetDriver::Advance(1);
		FileReceiveTicker();
		for (const datagram_t &d : wire.TakeSent(servernode))
		{
			if (d.type() == PT_FILEACK)
				PT_FileAck(kReceiver, d.packet().payload, d.payloadlength());
			else if (d.type() == PT_FILERECEIVED)
			{
				received_++;
				PT_FileReceived(kReceiver, d.packet().payload, d.payloadlength());
			}
		}
	}
	std::vector<uint8_t> OnDisk() const
	{
		std::ifstream in(path_, std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
	}
	static std::vector<uint8_t> Block(std::size_t size)
	{
		std::vector<uint8_t> block(size);
		for (std::size_t i = 0; i < size; i++)
			block[i] = static_cast<uint8_t>(i * 7 + i / 251);
		return block;
	}

	FakeNetDriver wire;
	TempDir home_;
	std::string path_;
	int32_t received_ = 0;

private:
	std::size_t fragments_ = 0;
};

// Fragments lost and doubled on the way are sent again in later passes until
// the receiver has every byte once; its receipt ends the send.
TEST_F(RamTransfer, ABlockArrivesWholeThroughLostAndDoubledFragments)
{
	const uint32_t fragment = static_cast<uint32_t>(software_MAXPACKETLENGTH - 20);
	for (const std::size_t size : {std::size_t{1}, std::size_t{fragment}, std::size_t{fragment} * 5 + 17})
	{
		SCOPED_TRACE(size);
		received_ = 0;
		const std::vector<uint8_t> block = Block(size);
		CloseNetFile(); // the last one was loaded
		CL_PrepareDownloadSaveGame(path_.c_str());
		AddRamToSendQueue(kReceiver, block, 0);
		EXPECT_TRUE(SF_SendingTo(kReceiver));
		for (int32_t update = 0; update < 200 && (SF_SendingTo(kReceiver) || !CL_SaveGameDownloaded()); update++)
			Exchange(3);
		ASSERT_TRUE(CL_SaveGameDownloaded());
		EXPECT_FALSE(SF_SendingTo(kReceiver)) << "the receipt ends the send";
		EXPECT_EQ(received_, 1);
		EXPECT_EQ(CL_SaveGameDownloadReceived(), size) << "no byte counted twice";
		EXPECT_EQ(OnDisk(), block);
	}
}

std::vector<uint8_t> Fragment(uint32_t total, uint32_t position, uint16_t fragmentsize, std::size_t datalength,
	uint8_t fileid = 0)
{
	std::vector<uint8_t> payload(12 + datalength, 0xAB);
	ByteWriter out(payload.data(), 12);
	out.u8(fileid);
	out.u32(total);
	out.u8(1);
	out.u32(position);
	out.u16(fragmentsize);
	return payload;
}

// A server is not trusted: a fragment that leaves the transfer it announced is
// dropped and nothing is written outside the file's bytes.
TEST_F(RamTransfer, FragmentsOutsideTheAnnouncedTransferAreDropped)
{
	struct Case
	{
		const char *what;
		std::vector<uint8_t> payload;
	} cases[] = {
		{"another file", Fragment(100, 0, 1000, 100, 3)},
		{"a position past the end", Fragment(100, 1000, 1000, 10)},
		{"a position between fragments", Fragment(2000, 10, 1000, 10)},
		{"more data than the fragment size", Fragment(2000, 1000, 1000, 1001)},
		{"data past the end", Fragment(1500, 1000, 1000, 600)},
		{"another total", Fragment(9000, 1000, 1000, 10)},
		{"another fragment size", Fragment(2000, 1000, 500, 10)},
		{"cut inside the header", std::vector<uint8_t>(11, 0)},
	};
	CL_PrepareDownloadSaveGame(path_.c_str());
	const std::vector<uint8_t> first = Fragment(2000, 0, 1000, 1000);
	PT_FileFragment(first.data(), first.size());
	for (const Case &c : cases)
	{
		PT_FileFragment(c.payload.data(), c.payload.size());
		EXPECT_EQ(CL_SaveGameDownloadReceived(), 1000u) << c.what;
	}
	EXPECT_FALSE(CL_SaveGameDownloaded());
	CL_PrepareDownloadSaveGame(path_.c_str());
	EXPECT_EQ(CL_SaveGameDownloadReceived(), 1000u) << "asked again, the download keeps what arrived";

	CloseNetFile();
	CL_PrepareDownloadSaveGame(path_.c_str());
	const std::vector<uint8_t> huge = Fragment(0x7FFFFFFF, 0, 1000, 1000);
	PT_FileFragment(huge.data(), huge.size());
	EXPECT_EQ(CL_SaveGameDownloadSize(), 0u) << "no transfer larger than a game state starts";
}

// An acknowledgement whose length disagrees with its segment count, or whose
// bits reach past the last fragment, closes the sender's connection to the node.
TEST_F(RamTransfer, AMalformedAcknowledgementClosesTheConnection)
{
	const std::vector<uint8_t> acks[] = {
		{0, 1, 1, 0, 0, 0, 0, 1, 0, 0},       // one segment announced, nine bytes short of it
		{0, 1, 1, 0, 0, 0, 0, 0x04, 0, 0, 0}, // fragment 2 of a one-fragment block
	};
	for (const std::vector<uint8_t> &ack : acks)
	{
		AddRamToSendQueue(kReceiver, Block(100), 0);
		FileSendTicker();
		wire.TakeSent(kReceiver);
		wire.Deliver(kReceiver, PT_BASICKEEPALIVE, 1, 0, {0}); // the node's transport opens
		HGetPacket();
		ASSERT_TRUE(Net_IsNodeOpen(kReceiver));
		PT_FileAck(kReceiver, ack.data(), ack.size());
		EXPECT_FALSE(Net_IsNodeOpen(kReceiver)) << ack.size();
		SV_AbortSendFiles(kReceiver);
	}
}

// A needed-file list entry as a server writes it.
void PutEntry(std::vector<uint8_t> &list, const std::string &name, uint32_t size, const std::string &md5,
	uint8_t willsend = 1)
{
	list.push_back(static_cast<uint8_t>(willsend << 4 | 1));
	for (int32_t i = 0; i < 4; i++)
		list.push_back(static_cast<uint8_t>(size >> (8 * i)));
	list.insert(list.end(), name.begin(), name.end());
	list.push_back(0);
	list.insert(list.end(), md5.begin(), md5.end());
}

// An add-on of the server (this machine as node 1) fetched by its client (this
// machine as node 2) into the client's "downloads" in the home folder.
class AddonTransfer : public RamTransfer
{
protected:
	void SetUp() override
	{
		RamTransfer::SetUp();
		folders_ = std::make_unique<ScopedSearchFolders>(home_.path().string(), home_.path().string());
		cl_mode = CL_DOWNLOADFILES;
	}
	void TearDown() override
	{
		CL_AbortDownloadResume();
		folders_.reset();
		RamTransfer::TearDown();
	}
	// The server's file; the client's list names it with the digest of listed.
	std::string Offer(const std::string &name, const std::string &contents, const std::string &listed)
	{
		served_ = server_.path().string() + "/" + name;
		std::ofstream(served_, std::ios::binary) << contents;
		std::vector<uint8_t> list;
		PutEntry(list, name, static_cast<uint32_t>(contents.size()), Md5Of(listed));
		EXPECT_TRUE(D_ParseFileneeded(1, list.data(), list.size(), 0));
		fileneeded[0].status = FS_NOTFOUND;
		return std::string(CL_DownloadFolder()) + "/" + name;
	}
	// The client asks; the server queues what the request names.
	void Request()
	{
		ASSERT_TRUE(CL_SendFileRequest());
		const std::vector<datagram_t> sent = wire.TakeSent(servernode);
		ASSERT_EQ(sent.size(), 1u);
		ASSERT_EQ(sent[0].type(), PT_REQUESTFILE);
		const uint8_t *payload = sent[0].packet().payload;
		ASSERT_EQ(payload[0], 0) << "the record's index";
		ASSERT_EQ(payload[sent[0].payloadlength() - 1], 0xFF);
		AddFileToSendQueue(kReceiver, served_.c_str(), payload[0]);
	}
	void Run(std::size_t dropevery, int32_t updates = 3000)
	{
		for (int32_t update = 0;
			 update < updates && (fileneeded[0].status == FS_DOWNLOADING || fileneeded[0].status == FS_REQUESTED);
			 update++)
			Exchange(dropevery);
	}
	static std::string Contents(std::size_t size)
	{
		std::string text(size, '\0');
		for (std::size_t i = 0; i < size; i++)
			text[i] = static_cast<char>(i * 13 + i / 977);
		return text;
	}
	static std::string Read(const std::string &path)
	{
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	TempDir server_;
	std::string served_;
	std::unique_ptr<ScopedSearchFolders> folders_;
};

// Files of every awkward size arrive whole, with and without lost and doubled
// fragments, and are checked against the list's digest.
TEST_F(AddonTransfer, AddonsOfEveryAwkwardSizeArriveWhole)
{
	const std::size_t fragment = static_cast<std::size_t>(software_MAXPACKETLENGTH - 20);
	for (const std::size_t size : {std::size_t{0}, fragment, fragment + 1, std::size_t{3} << 20})
		for (const std::size_t dropevery : {std::size_t{0}, std::size_t{4}})
		{
			SCOPED_TRACE(testing::Message() << size << " bytes, losing every " << dropevery);
			CloseNetFile();
			const std::string contents = Contents(size);
			const std::string path = Offer("track.pk3", contents, contents);
			Request();
			Run(dropevery);
			ASSERT_EQ(fileneeded[0].status, FS_FOUND);
			EXPECT_STREQ(fileneeded[0].filename, path.c_str());
			EXPECT_EQ(Read(path), contents);
			EXPECT_FALSE(SF_SendingTo(kReceiver));
			EXPECT_EQ(cl_mode, CL_DOWNLOADFILES);
		}
}

// A copy that does not match the list's digest is deleted and never loaded.
TEST_F(AddonTransfer, ADamagedCopyIsDeletedAndEndsTheConnection)
{
	const std::string path = Offer("track.pk3", Contents(5000), "the listed contents");
	Request();
	std::string text = yrvo::test::Captured([&] { Run(0); });
	EXPECT_EQ(fileneeded[0].status, FS_MD5SUMBAD);
	EXPECT_FALSE(std::filesystem::exists(path));
	EXPECT_EQ(cl_mode, CL_ABORTED);
	EXPECT_NE(text.find("damaged copy"), std::string::npos) << text;
}

// A download cut off by leaving resumes on the next try from what arrived.
TEST_F(AddonTransfer, AnInterruptedDownloadResumes)
{
	const std::string contents = Contents(200000);
	const std::string path = Offer("track.pk3", contents, contents);
	// Record 0 is never kept, so the add-on is the second record.
	std::vector<uint8_t> list;
	PutEntry(list, "other.pk3", 1, Md5Of("x"));
	PutEntry(list, "track.pk3", static_cast<uint32_t>(contents.size()), Md5Of(contents));
	ASSERT_TRUE(D_ParseFileneeded(2, list.data(), list.size(), 0));
	fileneeded[1].status = FS_NOTFOUND;
	ASSERT_TRUE(CL_SendFileRequest());
	wire.TakeSent(servernode);
	AddFileToSendQueue(kReceiver, served_.c_str(), 1);
	for (int32_t update = 0; update < 2; update++)
		Exchange();
	const uint32_t before = fileneeded[1].currentsize;
	ASSERT_GT(before, 0u);
	ASSERT_LT(before, contents.size());
	CloseNetFile();
	ASSERT_TRUE(CL_HasPausedDownload());
	EXPECT_TRUE(std::filesystem::exists(path)) << "the partial file waits";

	ASSERT_TRUE(D_ParseFileneeded(2, list.data(), list.size(), 0));
	fileneeded[1].status = FS_NOTFOUND;
	ASSERT_TRUE(CL_SendFileRequest());
	wire.TakeSent(servernode);
	AddFileToSendQueue(kReceiver, served_.c_str(), 1);
	std::string text = yrvo::test::Captured([&] {
		for (int32_t update = 0; update < 500 && fileneeded[1].status != FS_FOUND; update++)
			Exchange();
	});
	EXPECT_NE(text.find("Resuming download..."), std::string::npos) << text;
	ASSERT_EQ(fileneeded[1].status, FS_FOUND);
	EXPECT_EQ(Read(path), contents);
	EXPECT_FALSE(CL_HasPausedDownload());
}

// A server is not trusted: a fragment that leaves the listed file ends the
// download and the connection attempt, and leaves no partial file.
TEST_F(AddonTransfer, AFragmentOutsideTheListedFileEndsTheDownload)
{
	struct Case
	{
		const char *what;
		std::vector<uint8_t> payload;
	} cases[] = {
		{"another size than listed", Fragment(5001, 0, 1000, 1000)},
		{"a position at the end", Fragment(5000, 5000, 1000, 10)},
		{"an end past the file's", Fragment(5000, 4000, 1000, 1001)},
		{"a file id beyond the list", Fragment(5000, 0, 1000, 10, 7)},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		CloseNetFile();
		cl_mode = CL_DOWNLOADFILES;
		const std::string path = Offer("track.pk3", Contents(5000), Contents(5000));
		ASSERT_TRUE(CL_SendFileRequest());
		wire.TakeSent(servernode);
		if (std::string(c.what) != "another size than listed")
		{
			const std::vector<uint8_t> first = Fragment(5000, 0, 1000, 1000);
			PT_FileFragment(first.data(), first.size());
			ASSERT_EQ(fileneeded[0].status, FS_DOWNLOADING);
		}
		yrvo::test::Captured([&] { PT_FileFragment(c.payload.data(), c.payload.size()); });
		EXPECT_EQ(cl_mode, CL_ABORTED);
		EXPECT_EQ(fileneeded[0].status, FS_NOTFOUND);
		EXPECT_FALSE(std::filesystem::exists(path));
	}
}

// The host goes on when an add-on it sends disappears or shrinks: only that
// node's transfers stop.
TEST_F(AddonTransfer, AnAddonGoneFromTheHostStopsOnlyThatNodesTransfer)
{
	const std::string contents = Contents(100000);
	Offer("track.pk3", contents, contents);
	AddFileToSendQueue(kReceiver, (server_.path() / "gone.pk3").c_str(), 0);
	AddFileToSendQueue(3, served_.c_str(), 0);
	yrvo::test::Captured([&] { FileSendTicker(); });
	EXPECT_FALSE(SF_SendingTo(kReceiver));
	EXPECT_TRUE(SF_SendingTo(3));

	std::filesystem::resize_file(served_, 10);
	std::string text = yrvo::test::Captured([&] {
		for (int32_t update = 0; update < 5; update++)
			FileSendTicker();
	});
	EXPECT_FALSE(SF_SendingTo(3));
	EXPECT_NE(text.find("its file transfers are stopped"), std::string::npos) << text;
}

// The client's list and its matching against what is loaded and on disk.
TEST_F(AddonTransfer, TheListIsMatchedAgainstLoadedAndSearchedFiles)
{
	const std::string onDisk = "on disk", stale = "stale";
	std::ofstream(home_.path() / "found.pk3", std::ios::binary) << onDisk;
	std::ofstream(home_.path() / "old.pk3", std::ios::binary) << stale;
	std::vector<uint8_t> list;
	PutEntry(list, "found.pk3", 7, Md5Of(onDisk));
	PutEntry(list, "missing.pk3", 3000, Md5Of("a"));
	PutEntry(list, "old.pk3", 2048, Md5Of("new"));
	ASSERT_TRUE(D_ParseFileneeded(3, list.data(), list.size(), 0));
	int32_t result = 4;
	for (int32_t step = 0; step < 10 && result == 4; step++)
		result = CL_CheckFiles();
	EXPECT_EQ(result, 0) << "files are missing";
	EXPECT_EQ(fileneeded[0].status, FS_FOUND);
	EXPECT_EQ(fileneeded[1].status, FS_NOTFOUND);
	EXPECT_EQ(fileneeded[2].status, FS_MD5SUMBAD);
	EXPECT_TRUE(CL_CheckDownloadable());

	list.clear();
	PutEntry(list, "huge.pk3", 90000000, Md5Of("b"), 0);
	ASSERT_TRUE(D_ParseFileneeded(1, list.data(), list.size(), 3));
	EXPECT_EQ(fileneedednum, 4);
	fileneeded[3].status = FS_NOTFOUND;
	std::string text = yrvo::test::Captured([&] { EXPECT_FALSE(CL_CheckDownloadable()); });
	EXPECT_NE(text.find("You need additional files to connect to this server:\n"), std::string::npos) << text;
	EXPECT_NE(text.find(" * \"old.pk3\" (2K) wrong version, md5: " + std::string("22af645d1859cb5ca6da0c484f1f37ea")),
		std::string::npos)
		<< text;
	EXPECT_NE(text.find("Some files are larger than the server is willing to send.\n"), std::string::npos) << text;

	struct Case
	{
		const char *what;
		std::string name;
		int32_t count, first;
		bool parses;
	};
	for (const Case &c : {Case{"a name with a folder", "../../evil.pk3", 1, 0, false},
			 Case{"a name with a backslash", "dl\\evil.pk3", 1, 0, false}, Case{"an empty name", "", 1, 0, false},
			 Case{"255 records", "ok.pk3", 1, 254, true}, Case{"a 256th record", "ok.pk3", 1, 255, false}})
	{
		list.clear();
		PutEntry(list, c.name, 1, Md5Of("c"));
		EXPECT_EQ(D_ParseFileneeded(c.count, list.data(), list.size(), c.first), c.parses) << c.what;
	}
	list.clear();
	PutEntry(list, "cut.pk3", 1, Md5Of("c"));
	EXPECT_FALSE(D_ParseFileneeded(1, list.data(), list.size() - 1, 0)) << "an entry cut short";
	EXPECT_FALSE(D_ParseFileneeded(2, list.data(), list.size(), 0)) << "fewer entries than counted";
	EXPECT_LE(fileneedednum, MAXFILENEEDED);
}

// The server sends only its listed add-ons, within "maxsend".
TEST_F(AddonTransfer, ARequestNamesOnlyListedAddonsWithinMaxsend)
{
	AddArchive("base.wad", yrvo::fixtures::WadBuilder().Lump("BASE", "x").Build());
	yrvo::test::CountBaseArchives(0);
	const uint16_t addon = AddArchive("Track.WAD", yrvo::fixtures::WadBuilder().Lump("THINGS", "0123456789").Build());
	ASSERT_NE(addon, INT16_MAX);
	ASSERT_TRUE(wadfiles[addon]->gameplay);

	uint8_t listed[1000];
	std::size_t used = 0;
	bool more = false;
	ASSERT_EQ(PutFileNeeded(0, listed, sizeof listed, &used, &more), 1);
	ASSERT_TRUE(D_ParseFileneeded(1, listed, used, 0)) << "what a server lists, a client takes";
	EXPECT_STREQ(fileneeded[0].filename, "Track.WAD");
	std::vector<uint8_t> base;
	PutEntry(base, "BASE.WAD", 1, Md5Of("x"));
	EXPECT_FALSE(D_ParseFileneeded(1, base.data(), base.size(), 0)) << "no list names a base archive";

	struct Case
	{
		const char *what;
		std::vector<uint8_t> payload;
		bool good;
	};
	auto request = [](const std::string &name, bool terminated = true) {
		std::vector<uint8_t> payload{4};
		payload.insert(payload.end(), name.begin(), name.end());
		if (terminated)
			payload.insert(payload.end(), {0, 0xFF});
		return payload;
	};
	for (const Case &c :
		{Case{"a listed add-on", request("track.wad"), true}, Case{"a path to it", request("../x/track.wad"), true},
			Case{"a base archive", request("base.wad"), false}, Case{"an unknown name", request("other.wad"), false},
			Case{"a name running off the packet", request("track.wad", false), false}})
	{
		SV_AbortSendFiles(kReceiver);
		EXPECT_EQ(PT_RequestFile(kReceiver, c.payload.data(), c.payload.size()), c.good) << c.what;
		EXPECT_EQ(SF_SendingTo(kReceiver), c.good) << c.what;
	}
	CV_StealthSet(&cv_maxsend, "0");
	const std::vector<uint8_t> payload = request("track.wad");
	EXPECT_FALSE(PT_RequestFile(kReceiver, payload.data(), payload.size())) << "too big for maxsend";
	CV_StealthSet(&cv_maxsend, cv_maxsend.defaultvalue);
}

// A file a script opens for every player, handed from this machine as the
// server to its clients in turn, or received as a client of node 1.
class ScriptFiles : public AddonTransfer
{
protected:
	void SetUp() override
	{
		AddonTransfer::SetUp();
		std::snprintf(luafiledir, sizeof luafiledir, "%s/luafiles", home_.path().c_str());
		std::filesystem::create_directories(luafiledir);
		std::ofstream(std::string(luafiledir) + "/data.txt", std::ios::binary) << "shared contents";
		yrvo::test::ForgetSentNetXCmds();
	}
	void TearDown() override
	{
		luafiledir[0] = 0;
		AddonTransfer::TearDown();
	}
	// The script's callback notes what it read on this machine.
	void Open(const char *name)
	{
		if (!gL)
			LUA_ClearState();
		lua_pushstring(gL, "note");
		lua_pushlightuserdata(gL, &read_);
		lua_pushcclosure(
			gL,
			[](lua_State *L) {
				*static_cast<std::string *>(lua_touserdata(L, lua_upvalueindex(1))) += luaL_checkstring(L, 1);
				return 0;
			},
			1);
		lua_rawset(gL, LUA_GLOBALSINDEX);
		LUA_RunScriptText(std::string("io.open(\"") + name +
				"\", \"r\", function(f, n) note(n .. \":\" .. (f and f:read(\"*a\") or \"-\")) end)",
			"open.lua");
	}
	std::vector<uint8_t> TypesTo(int32_t node)
	{
		std::vector<uint8_t> types;
		for (const datagram_t &d : wire.TakeSent(node))
			types.push_back(d.type());
		return types;
	}
	bool LuaFileQueued(uint8_t readable) const
	{
		return std::ranges::any_of(yrvo::test::SentNetXCmds(),
			[&](const sentnetxcmd_t &c) { return c.id == XD_LUAFILE && c.payload == std::vector<uint8_t>{readable}; });
	}
	void RunLuaFile(uint8_t readable)
	{
		const uint8_t *p = &readable;
		Got_LuaFile(&p, p + 1, serverplayer);
	}
	std::string read_;
};

// The server asks one client after the other; only when the last has the file
// does LUAFILE go out, and its callback reads the file.
TEST_F(ScriptFiles, TheServerHandsTheFileToEachClientInTurn)
{
	server = true;
	yrvo::test::UsePlaying(true);
	nodeingame[2] = nodeingame[3] = true;
	Open("data.txt");
	for (const int32_t node : {2, 3})
	{
		SCOPED_TRACE(node);
		EXPECT_EQ(TypesTo(node), std::vector<uint8_t>{PT_SENDINGLUAFILE});
		EXPECT_TRUE(TypesTo(node == 2 ? 3 : 2).empty()) << "one node at a time";
		AddLuaFileToSendQueue(node);
		FileSendTicker();
		EXPECT_EQ(TypesTo(node), std::vector<uint8_t>{PT_FILEFRAGMENT});
		EXPECT_FALSE(LuaFileQueued(1));
		PT_FileReceived(node, std::vector<uint8_t>{0}.data(), 1);
		SV_HandleLuaFileSent(node);
	}
	EXPECT_TRUE(LuaFileQueued(1));
	RunLuaFile(1);
	EXPECT_EQ(read_, "data.txt:shared contents");
	EXPECT_EQ(LuaFileTransfer(), nullptr);

	// A node that leaves while it is asked passes the turn on; with no node left LUAFILE follows at once.
	yrvo::test::ForgetSentNetXCmds();
	Open("data.txt");
	EXPECT_EQ(TypesTo(2), std::vector<uint8_t>{PT_SENDINGLUAFILE});
	SV_AbortLuaFileTransfer(2);
	EXPECT_EQ(TypesTo(3), std::vector<uint8_t>{PT_SENDINGLUAFILE});
	SV_AbortLuaFileTransfer(3);
	EXPECT_TRUE(LuaFileQueued(1));
	RunLuaFile(1);

	yrvo::test::ForgetSentNetXCmds();
	Open("missing.txt");
	EXPECT_TRUE(LuaFileQueued(0)) << "a file the server can't read is told to everyone";
	read_.clear();
	RunLuaFile(0);
	EXPECT_EQ(read_, "missing.txt:-");

	uint32_t id;
	EXPECT_FALSE(AddLuaFileTransfer("../quelvarine.cfg", "r", &id));
	EXPECT_FALSE(AddLuaFileTransfer("sub/../../x", "r", &id));
	EXPECT_EQ(LuaFileTransfer(), nullptr);
}

// A request made before the server's session (a start-up add-on's) waits for it, and one whose result went with
// an ended session's net commands begins again in the next; the requests behind it follow in turn.
TEST_F(ScriptFiles, ARequestWaitsForTheServersSessionAndBeginsAgainInTheNext)
{
	server = true;
	nodeingame[2] = true;
	Open("data.txt");
	Open("data.txt");
	FileSendTicker();
	EXPECT_TRUE(TypesTo(2).empty()) << "no session yet";
	EXPECT_FALSE(LuaFileQueued(1));

	yrvo::test::UsePlaying(true);
	FileSendTicker();
	EXPECT_EQ(TypesTo(2), std::vector<uint8_t>{PT_SENDINGLUAFILE});
	nodeingame[2] = false;
	SV_AbortLuaFileTransfer(2);
	EXPECT_TRUE(LuaFileQueued(1));

	SV_StopServer(); // the result goes with the session's net commands
	yrvo::test::ForgetSentNetXCmds();
	FileSendTicker();
	EXPECT_FALSE(LuaFileQueued(1)) << "no session";
	yrvo::test::UsePlaying(true);
	FileSendTicker();
	ASSERT_TRUE(LuaFileQueued(1));
	yrvo::test::ForgetSentNetXCmds();
	RunLuaFile(1);
	EXPECT_EQ(read_, "data.txt:shared contents");
	EXPECT_TRUE(LuaFileQueued(1)) << "the second follows";
	RunLuaFile(1);
	EXPECT_EQ(read_, "data.txt:shared contentsdata.txt:shared contents");
	EXPECT_EQ(LuaFileTransfer(), nullptr);
}

// A client takes the file when both its script and the server are ready, in
// either order, and a second request waits for the first one's LUAFILE.
TEST_F(ScriptFiles, AClientReceivesTheFileAndRunsTheCallback)
{
	server = false;
	CL_PrepareDownloadLuaFile(); // the server's word came before the script asked
	EXPECT_TRUE(TypesTo(servernode).empty());
	Open("data.txt");
	Open("data.txt");
	EXPECT_EQ(TypesTo(servernode), std::vector<uint8_t>{PT_ASKLUAFILE});
	const std::string temporary = LuaFileTransfer()->realfilename;

	AddRamToSendQueue(kReceiver, std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, 0);
	FileSendTicker();
	for (const datagram_t &d : wire.TakeSent(kReceiver))
		PT_FileFragment(d.packet().payload, d.payloadlength());
	const std::vector<uint8_t> sent = TypesTo(servernode);
	EXPECT_NE(std::find(sent.begin(), sent.end(), PT_HASLUAFILE), sent.end());

	CL_PrepareDownloadLuaFile(); // the second request's turn is announced before the first has run
	EXPECT_TRUE(TypesTo(servernode).empty());
	RunLuaFile(1);
	EXPECT_EQ(read_, "data.txt:hello");
	EXPECT_FALSE(std::filesystem::exists(temporary)) << "the temporary copy is removed";
	EXPECT_EQ(TypesTo(servernode), std::vector<uint8_t>{PT_ASKLUAFILE}) << "the waiting request starts";
}

} // namespace unity_net_d_netfil_test
