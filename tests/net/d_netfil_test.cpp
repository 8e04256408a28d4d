#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/md5.h"
#include "game/d_main.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netfil.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "scoped_state.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_net_d_netfil_test
{

namespace
{
using yrvo::test::datagram_t;
using yrvo::test::FakeNetDriver;

std::string Md5Of(const std::string &text)
{
	std::string digest(MD5_DIGEST_SIZE, '\0');
	md5_buffer(text.data(), text.size(), digest.data());
	return digest;
}

const uint8_t *Bytes(const std::string &digest)
{
	return reinterpret_cast<const uint8_t *>(digest.data());
}

// Points the home and data folders somewhere for one test.
class ScopedSearchFolders
{
public:
	ScopedSearchFolders(const std::string &home, const std::string &data)
	{
		std::memcpy(saved_home_, yrvohome, sizeof yrvohome);
		std::memcpy(saved_path_, yrvopath, sizeof yrvopath);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home.c_str());
		std::snprintf(yrvopath, sizeof yrvopath, "%s", data.c_str());
	}
	~ScopedSearchFolders()
	{
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
		std::memcpy(yrvopath, saved_path_, sizeof yrvopath);
	}

private:
	char saved_home_[sizeof yrvohome];
	char saved_path_[sizeof yrvopath];
};

} // namespace

TEST(NetFiles, NameOnlyKeepsWhatFollowsTheLastSeparator)
{
	struct Case
	{
		const char *path;
		const char *name;
	};
	for (const Case &c : {Case{"addons/mod.pk3", "mod.pk3"}, Case{"C:\\games\\dl/x\\mod.pk3", "mod.pk3"},
			 Case{"disk:mod.wad", "mod.wad"}, Case{"plain.wad", "plain.wad"}, Case{"folder/", ""}, Case{"", ""}})
	{
		char buffer[64];
		std::strcpy(buffer, c.path);
		EXPECT_EQ(nameonlylength(c.path), std::strlen(c.name)) << c.path;
		nameonly(buffer);
		EXPECT_STREQ(buffer, c.name) << c.path;
	}
}

TEST(NetFiles, DigestCheck)
{
	TempDir dir;
	const std::string path = WriteFile(dir.path(), "file.pk3", "contents");
	EXPECT_EQ(checkfilemd5(path.c_str(), nullptr), FS_FOUND);
	EXPECT_EQ(checkfilemd5(path.c_str(), Bytes(Md5Of("contents"))), FS_FOUND);
	EXPECT_EQ(checkfilemd5(path.c_str(), Bytes(Md5Of("other"))), FS_MD5SUMBAD);
	// A copy that can't be read counts as a wrong one.
	EXPECT_EQ(checkfilemd5(dir.file("missing.pk3").c_str(), Bytes(Md5Of("contents"))), FS_MD5SUMBAD);
}

TEST(NetFiles, FindFileSearchesHomeDataAndCurrentFoldersByDigest)
{
	TempDir home, data, current;
	ScopedSearchFolders folders(home.path().string(), data.path().string());
	ScopedWorkingFolder working;
	std::filesystem::current_path(current.path());
	WriteFile(home.path(), "a/b/File.PK3", "old version");
	const std::string wanted = WriteFile(data.path(), "dl/file.pk3", "new version");
	WriteFile(current.path(), "here.wad", "here");

	char name[512] = "file.pk3";
	EXPECT_EQ(findfile(name, nullptr, true), FS_FOUND);
	EXPECT_STREQ(name, (home.path() / "a/b/File.PK3").c_str()); // the home folder comes first

	std::strcpy(name, "file.pk3");
	EXPECT_EQ(findfile(name, Bytes(Md5Of("new version")), true), FS_FOUND);
	EXPECT_STREQ(name, wanted.c_str());

	std::strcpy(name, "file.pk3");
	EXPECT_EQ(findfile(name, Bytes(Md5Of("another")), false), FS_MD5SUMBAD);
	EXPECT_STREQ(name, "file.pk3");

	std::strcpy(name, "HERE.WAD");
	EXPECT_EQ(findfile(name, nullptr, false), FS_FOUND);
	EXPECT_STREQ(name, "here.wad"); // as spelled on disk

	std::strcpy(name, "nowhere.pk3");
	EXPECT_EQ(findfile(name, nullptr, true), FS_NOTFOUND);
}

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

} // namespace unity_net_d_netfil_test
