// Joining a game: the signature scheme, the challenges and what a server
// answers to keys and join requests over the fake driver.
#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/version.h"
#include "core/savebuffer.h"
#include "game/k_profiles.h"
#include "game/d_main.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "net/fake_net_driver.h"
#include "math/m_random.h"
#include "net/k_eddsa.h"
#include "net/netcmd_test_util.h"
#include "net/p_saveg.h"
#include "net/scoped_search_folders.h"
#include "playsim/d_player.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "temp_dir.hpp"
#include "support/sent_netxcmds.h"

namespace unity_net_join_test
{

namespace
{
using yrvo::test::datagram_t;
using yrvo::test::FakeNetDriver;

struct keypair_t
{
	uint8_t secret[64];
	uint8_t pub[32];
};
keypair_t Pair(uint8_t seedbyte)
{
	uint8_t seed[32];
	std::memset(seed, seedbyte, sizeof seed);
	keypair_t pair{};
	EXPECT_TRUE(crypto_eddsa_key_pair(pair.secret, pair.pub, seed));
	return pair;
}

// The scheme --------------------------------------------------------------------

TEST(Eddsa, ASignatureIsTheSchemeComputedStepByStep)
{
	ASSERT_GE(sodium_init(), 0);
	uint8_t seed[32];
	for (int i = 0; i < 32; i++)
		seed[i] = static_cast<uint8_t>(i * 7 + 1);
	keypair_t pair{};
	ASSERT_TRUE(crypto_eddsa_key_pair(pair.secret, pair.pub, seed));
	EXPECT_EQ(std::memcmp(pair.secret, seed, 32), 0);
	EXPECT_EQ(std::memcmp(pair.secret + 32, pair.pub, 32), 0);

	// a = clamp(BLAKE2b-512(seed)[0..32]); A = a·B.
	uint8_t h[64];
	crypto_generichash(h, 64, seed, 32, nullptr, 0);
	uint8_t a[32];
	std::memcpy(a, h, 32);
	a[0] &= 248;
	a[31] = static_cast<uint8_t>((a[31] & 127) | 64);
	uint8_t expectedpub[32];
	ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(expectedpub, a), 0);
	EXPECT_EQ(std::memcmp(expectedpub, pair.pub, 32), 0);

	const std::string message = "a challenge of sixty-four bytes, or whatever the caller hands in";
	const auto *m = reinterpret_cast<const uint8_t *>(message.data());
	uint8_t sig[64];
	crypto_eddsa_sign(sig, pair.secret, m, message.size());

	// r = BLAKE2b-512(prefix || M) mod L; R = r·B.
	std::vector<uint8_t> buffer(h + 32, h + 64);
	buffer.insert(buffer.end(), m, m + message.size());
	uint8_t wide[64], r[32], rpoint[32];
	crypto_generichash(wide, 64, buffer.data(), buffer.size(), nullptr, 0);
	crypto_core_ed25519_scalar_reduce(r, wide);
	ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(rpoint, r), 0);
	EXPECT_EQ(std::memcmp(sig, rpoint, 32), 0);
	// S·B = R + k·A with k = BLAKE2b-512(R || A || M) mod L.
	buffer.assign(rpoint, rpoint + 32);
	buffer.insert(buffer.end(), pair.pub, pair.pub + 32);
	buffer.insert(buffer.end(), m, m + message.size());
	uint8_t k[32], sb[32], ka[32], sum[32];
	crypto_generichash(wide, 64, buffer.data(), buffer.size(), nullptr, 0);
	crypto_core_ed25519_scalar_reduce(k, wide);
	ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(sb, sig + 32), 0);
	ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(ka, k, pair.pub), 0);
	ASSERT_EQ(crypto_core_ed25519_add(sum, rpoint, ka), 0);
	EXPECT_EQ(std::memcmp(sb, sum, 32), 0);
	EXPECT_TRUE(crypto_eddsa_check(sig, pair.pub, m, message.size()));

	// libsodium's own signatures hash with SHA-512: the schemes differ.
	uint8_t sodiumpk[32], sodiumsk[64], sodiumsig[64];
	crypto_sign_seed_keypair(sodiumpk, sodiumsk, seed);
	crypto_sign_detached(sodiumsig, nullptr, m, message.size(), sodiumsk);
	EXPECT_FALSE(crypto_eddsa_check(sodiumsig, sodiumpk, m, message.size()));
}

TEST(Eddsa, AnyFlippedBitOrAForgedFormFails)
{
	const keypair_t pair = Pair(3), other = Pair(4);
	uint8_t message[64];
	for (int i = 0; i < 64; i++)
		message[i] = static_cast<uint8_t>(i);
	uint8_t sig[64];
	crypto_eddsa_sign(sig, pair.secret, message, sizeof message);
	ASSERT_TRUE(crypto_eddsa_check(sig, pair.pub, message, sizeof message));
	for (int bit = 0; bit < 512; bit += 13)
	{
		uint8_t flipped[64];
		std::memcpy(flipped, sig, 64);
		flipped[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
		EXPECT_FALSE(crypto_eddsa_check(flipped, pair.pub, message, sizeof message)) << "signature bit " << bit;
	}
	for (int bit = 0; bit < 512; bit += 29)
	{
		uint8_t flipped[64];
		std::memcpy(flipped, message, 64);
		flipped[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
		EXPECT_FALSE(crypto_eddsa_check(sig, pair.pub, flipped, sizeof flipped)) << "message bit " << bit;
	}
	EXPECT_FALSE(crypto_eddsa_check(sig, other.pub, message, sizeof message)) << "another key";

	// S + L verifies under the group law but is not canonical.
	static constexpr uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde,
		0xf9, 0xde, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
	uint8_t malleable[64];
	std::memcpy(malleable, sig, 64);
	unsigned carry = 0;
	for (int i = 0; i < 32; i++)
	{
		carry += malleable[32 + i] + order[i];
		malleable[32 + i] = static_cast<uint8_t>(carry);
		carry >>= 8;
	}
	if (!carry && !(malleable[63] & 0xE0))
	{
		EXPECT_FALSE(crypto_eddsa_check(malleable, pair.pub, message, sizeof message)) << "S + L";
	}

	// The guest's zero key and a small-order key never verify anything.
	const uint8_t zero[64] = {};
	EXPECT_FALSE(crypto_eddsa_check(zero, zero, message, sizeof message));
	uint8_t identity[32] = {1};
	EXPECT_FALSE(crypto_eddsa_check(sig, identity, message, sizeof message));
}

// Signatures the plain group law s·B = R + k·A accepts, refused by the strict
// rules: a key carrying a point of order 8 (whose part vanishes when k is a
// multiple of 8) and the identity as R (s = k·a for a known a).
TEST(Eddsa, ForgeriesTheGroupLawAllowsAreRefused)
{
	ASSERT_GE(sodium_init(), 0);
	const keypair_t pair = Pair(9);
	// The secret scalar a, clamped, then reduced for the product below.
	uint8_t h[64], wide[64] = {}, a[32];
	crypto_generichash(h, 64, pair.secret, 32, nullptr, 0);
	std::memcpy(wide, h, 32);
	wide[0] &= 248;
	wide[31] = static_cast<uint8_t>((wide[31] & 127) | 64);
	crypto_core_ed25519_scalar_reduce(a, wide);
	const auto challenge = [](const uint8_t *r, const uint8_t *key, uint8_t m, uint8_t k[32]) {
		uint8_t bytes[65], wide[64];
		std::memcpy(bytes, r, 32);
		std::memcpy(bytes + 32, key, 32);
		bytes[64] = m;
		crypto_generichash(wide, 64, bytes, sizeof bytes, nullptr, 0);
		crypto_core_ed25519_scalar_reduce(k, wide);
	};
	// The group law holds: s·B = R + k·A.
	const auto lawholds = [](const uint8_t sig[64], const uint8_t *key, const uint8_t k[32]) {
		uint8_t sb[32], ka[32], sum[32];
		return crypto_scalarmult_ed25519_base_noclamp(sb, sig + 32) == 0 &&
			crypto_scalarmult_ed25519_noclamp(ka, k, key) == 0 && crypto_core_ed25519_add(sum, sig, ka) == 0 &&
			std::memcmp(sb, sum, 32) == 0;
	};

	// A + T, T of order 8, as the signer's public key.
	static constexpr uint8_t kOrder8[32] = {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76,
		0x0d, 0x10, 0x67, 0x0f, 0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac,
		0x03, 0x7a};
	uint8_t mixed[64];
	std::memcpy(mixed, pair.secret, 32);
	ASSERT_EQ(crypto_core_ed25519_add(mixed + 32, pair.pub, kOrder8), 0);
	int found = 0;
	for (int m = 0; m < 256 && !found; m++)
	{
		const uint8_t message = static_cast<uint8_t>(m);
		uint8_t sig[64], k[32];
		crypto_eddsa_sign(sig, mixed, &message, 1);
		challenge(sig, mixed + 32, message, k);
		if (k[0] % 8 != 0)
			continue; // k·T is not the identity: no rule accepts it
		found++;
		EXPECT_TRUE(lawholds(sig, pair.pub, k)) << "k·(A + T) = k·A here";
		EXPECT_FALSE(crypto_eddsa_check(sig, mixed + 32, &message, 1)) << "a key outside the main subgroup";
	}
	EXPECT_EQ(found, 1) << "no message gave a multiple of 8";

	// R the identity, s = k·a.
	const uint8_t message = 1;
	uint8_t sig[64] = {1}, k[32];
	challenge(sig, pair.pub, message, k);
	crypto_core_ed25519_scalar_mul(sig + 32, k, a);
	EXPECT_TRUE(lawholds(sig, pair.pub, k));
	EXPECT_FALSE(crypto_eddsa_check(sig, pair.pub, &message, 1)) << "R of small order";
}

// Challenges --------------------------------------------------------------------

uint32_t nodeaddress = 0;
uint32_t NodeAddress(int32_t)
{
	return nodeaddress;
}
bool External(const void *address)
{
	uint8_t b[4];
	std::memcpy(b, address, 4);
	return !(b[0] == 10 || b[0] == 127 || (b[0] == 192 && b[1] == 168) || b[0] == 0);
}
uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
	const uint8_t bytes[4] = {a, b, c, d};
	uint32_t v;
	std::memcpy(&v, bytes, 4);
	return v;
}
int64_t FixedClock()
{
	return 1'800'000'000;
}

class Challenges : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		savedint_ = I_GetNodeAddressInt;
		savedext_ = I_IsExternalAddress;
		I_GetNodeAddressInt = NodeAddress;
		I_IsExternalAddress = External;
		joinclock = FixedClock;
	}
	void TearDown() override
	{
		I_GetNodeAddressInt = savedint_;
		I_IsExternalAddress = savedext_;
		TestWorld::TearDown();
	}
	static std::vector<uint8_t> Challenge(int64_t offset, uint32_t address)
	{
		std::vector<uint8_t> c(64, 0x5A);
		const uint64_t t = static_cast<uint64_t>(FixedClock() + offset);
		for (int i = 0; i < 8; i++)
			c[i] = static_cast<uint8_t>(t >> (8 * i));
		std::memcpy(c.data() + 8, &address, 4);
		return c;
	}
	uint32_t (*savedint_)(int32_t) = nullptr;
	bool (*savedext_)(const void *) = nullptr;
};

TEST_F(Challenges, AChallengeIsSignedOnlyInTimeAndForTheServerItNames)
{
	const uint32_t publicserver = Ip(203, 0, 113, 9), otherpublic = Ip(198, 51, 100, 1);
	const uint32_t lan = Ip(192, 168, 1, 4), loopback = Ip(127, 0, 0, 1);
	struct Case
	{
		const char *what;
		int64_t offset;
		uint32_t inchallenge, server;
		int expected;
	} cases[] = {
		{"900 s ahead", 900, 0, loopback, 0},
		{"901 s ahead", 901, 0, loopback, 1},
		{"901 s behind", -901, publicserver, publicserver, 1},
		{"the public server's own address", 0, publicserver, publicserver, 0},
		{"another public address", 0, otherpublic, publicserver, 2},
		{"no address, a private server", 0, 0, lan, 0},
		{"no address, a loopback server", 0, 0, loopback, 0},
		{"no address, a public server", 0, 0, publicserver, 2},
		{"a private address, a public server", 0, lan, publicserver, 2},
		{"a private address, a private server", 0, Ip(10, 0, 0, 1), lan, 0},
		{"no address, an IPv6 server", 0, 0, 0, 0},
	};
	for (const Case &c : cases)
	{
		nodeaddress = c.server;
		EXPECT_EQ(ShouldSignChallenge(Challenge(c.offset, c.inchallenge).data()), c.expected) << c.what;
	}
}

TEST_F(Challenges, AFreshChallengeCarriesTheClockAndTheAddress)
{
	ourIP = Ip(203, 0, 113, 9);
	uint8_t a[64], b[64];
	GenerateChallenge(a);
	GenerateChallenge(b);
	EXPECT_EQ(ByteReader(a, 8).u32(), static_cast<uint32_t>(FixedClock()));
	EXPECT_EQ(std::memcmp(a + 8, &ourIP, 4), 0);
	EXPECT_NE(std::memcmp(a + 12, b + 12, 52), 0) << "the rest is random";
}

// The server's join checks -------------------------------------------------------

struct joinrequest_t
{
	uint8_t marker = 255, packetversion = 0;
	std::string application = "Quelvarine";
	uint8_t version = NETVERSION, subversion = NETSUBVERSION;
	uint8_t localplayers = 1;
	std::vector<std::string> names = {"Alpha", "Beta", "Gamma", "Delta"};
	const keypair_t *signers[4] = {};
	std::vector<uint8_t> Bytes(const uint8_t *challenge) const
	{
		std::vector<uint8_t> b(CLIENTJOIN_LENGTH, 0);
		b[0] = marker;
		b[1] = packetversion;
		std::memcpy(b.data() + 2, application.data(), std::min<std::size_t>(application.size(), 16));
		b[18] = version;
		b[19] = subversion;
		b[20] = localplayers;
		for (int i = 0; i < 4; i++)
			std::memcpy(b.data() + 22 + 21 * i, names[i].data(), std::min<std::size_t>(names[i].size(), 21));
		std::memset(b.data() + 106, 0xFF, 32);
		for (int i = 0; i < 4; i++)
			if (signers[i])
				crypto_eddsa_sign(b.data() + 138 + 64 * i, signers[i]->secret, challenge, 64);
		return b;
	}
};

class JoinChecks : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		D_ClientServerInit();
		yrvo::test::UseDedicatedServer();
		SV_SpawnServer();
	}

	// The node sends its keys; the challenge the server answers with.
	static std::vector<uint8_t> SendKeys(FakeNetDriver &driver, int32_t node, std::vector<const keypair_t *> keys)
	{
		std::vector<uint8_t> payload(128, 0);
		for (std::size_t i = 0; i < keys.size(); i++)
			if (keys[i])
				std::memcpy(payload.data() + 32 * i, keys[i]->pub, 32);
		driver.Deliver(node, PT_CLIENTKEY, 0, 0, payload);
		GetPackets();
		const std::vector<datagram_t> sent = driver.TakeSent(node);
		if (sent.size() != 1 || sent[0].type() != PT_SERVERCHALLENGE || sent[0].payloadlength() != 64)
			return {};
		return std::vector<uint8_t>(sent[0].packet().payload, sent[0].packet().payload + 64);
	}
	// The server's answer to the request: the refusal text, or "accepted".
	static std::string Join(FakeNetDriver &driver, int32_t node, const std::vector<uint8_t> &bytes)
	{
		driver.Deliver(node, PT_CLIENTJOIN, 0, 0, bytes);
		GetPackets();
		std::string answer = "nothing";
		for (const datagram_t &d : driver.TakeSent(node))
		{
			if (d.type() == PT_SERVERREFUSE)
				answer = std::string(reinterpret_cast<const char *>(d.packet().payload),
					strnlen(reinterpret_cast<const char *>(d.packet().payload), d.payloadlength()));
			else if (d.type() == PT_SERVERCFG && d.payloadlength() == SERVERCFG_LENGTH)
				answer = "accepted";
		}
		return answer;
	}
};

TEST_F(JoinChecks, EachRuleRefusesWithItsText)
{
	static const keypair_t one = Pair(11), two = Pair(12);
	struct Case
	{
		const char *expected;
		void (*prepare)(joinrequest_t &);
		bool signwithother = false;
	} cases[] = {
		{"Incompatible packet formats.", [](joinrequest_t &r) { r.marker = 254; }},
		{"Incompatible packet formats.", [](joinrequest_t &r) { r.packetversion = 1; }},
		{"Different Quelvarine modifications\nare not compatible.",
			[](joinrequest_t &r) { r.application = "Quelvarine Plus"; }},
		{"Different Quelvarine versions cannot\nplay a netgame!\n(server version 2.4)",
			[](joinrequest_t &r) { r.subversion = NETSUBVERSION + 1; }},
		{"Too many players from\nthis node.", [](joinrequest_t &r) { r.localplayers = 5; }},
		{"No players from\nthis node.", [](joinrequest_t &r) { r.localplayers = 0; }},
		{"Bad player name", [](joinrequest_t &r) { r.names[0] = ""; }},
		{"Bad player name",
			[](joinrequest_t &r) {
				r.names[0] = "\x07"
							 "bell";
			}},
		{"Signature verification failed.", [](joinrequest_t &) {}, true},
		{"accepted", [](joinrequest_t &) {}},
	};
	int32_t node = 1;
	for (const Case &c : cases)
	{
		FakeNetDriver driver;
		const std::vector<uint8_t> challenge = SendKeys(driver, node, {&one});
		ASSERT_EQ(challenge.size(), 64u);
		joinrequest_t request;
		request.signers[0] = c.signwithother ? &two : &one;
		c.prepare(request);
		EXPECT_EQ(Join(driver, node, request.Bytes(challenge.data())), c.expected);
		node++;
	}
	EXPECT_EQ(nodewaiting[node - 1] + playerpernode[node - 1], 1) << "the good join waits for its slot";
}

TEST_F(JoinChecks, TheServerSettingsAndThePlayersPresentLimitJoins)
{
	static const keypair_t one = Pair(21), two = Pair(22), three = Pair(23);
	{
		FakeNetDriver driver;
		yrvo::test::Scoped<int32_t> guests(cv_allowguests.value, 0);
		const std::vector<uint8_t> challenge = SendKeys(driver, 1, {nullptr});
		EXPECT_EQ(Join(driver, 1, joinrequest_t{}.Bytes(challenge.data())),
			"The server doesn't allow GUESTs.\nCreate a profile to join!");
	}
	{
		FakeNetDriver driver;
		yrvo::test::Scoped<int32_t> guests(cv_allowguests.value, 1);
		const std::vector<uint8_t> challenge = SendKeys(driver, 2, {nullptr});
		EXPECT_EQ(Join(driver, 2, joinrequest_t{}.Bytes(challenge.data())), "accepted") << "a guest signs nothing";
	}
	{
		FakeNetDriver driver;
		yrvo::test::Scoped<int32_t> open(cv_allownewplayer.value, 0);
		const std::vector<uint8_t> challenge = SendKeys(driver, 3, {&one});
		joinrequest_t request;
		request.signers[0] = &one;
		EXPECT_EQ(Join(driver, 3, request.Bytes(challenge.data())),
			"The server is not accepting\njoins for the moment.");
	}
	{
		FakeNetDriver driver;
		const std::vector<uint8_t> challenge = SendKeys(driver, 4, {&two, &two});
		joinrequest_t request;
		request.localplayers = 2;
		request.signers[0] = request.signers[1] = &two;
		EXPECT_EQ(Join(driver, 4, request.Bytes(challenge.data())),
			"Duplicate pubkey in local party.\n(How did you even do this?)");
	}
	{
		FakeNetDriver driver;
		yrvo::test::Scoped<int32_t> most(cv_maxconnections.value, 3);
		const std::vector<uint8_t> challenge = SendKeys(driver, 5, {&three, &one, &two});
		joinrequest_t request;
		request.localplayers = 3;
		request.signers[0] = &three;
		request.signers[1] = &one;
		request.signers[2] = &two;
		EXPECT_EQ(Join(driver, 5, request.Bytes(challenge.data())), "Number of local players\nwould exceed maximum: 3")
			<< "the guest of node 2 holds a place";
	}
}

// A refusal goes once, unacknowledged (a prober that never acknowledges gets one
// answer), and the refused node is freed at once rather than held while it is resent.
TEST_F(JoinChecks, ARefusalGoesOnceUnacknowledgedAndFreesTheNode)
{
	static const keypair_t one = Pair(24);
	FakeNetDriver driver;
	yrvo::test::Scoped<int32_t> open(cv_allownewplayer.value, 0);
	const std::vector<uint8_t> challenge = SendKeys(driver, 1, {&one});
	joinrequest_t request;
	request.signers[0] = &one;
	driver.Deliver(1, PT_CLIENTJOIN, 0, 0, request.Bytes(challenge.data()));
	GetPackets();
	const std::vector<datagram_t> sent = driver.TakeSent(1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type(), PT_SERVERREFUSE);
	EXPECT_EQ(sent[0].packet().ack, 0) << "sent unreliably";
	EXPECT_FALSE(Net_IsNodeOpen(1)) << "the refused node is freed";
	for (int i = 0; i < 5; i++)
	{
		FakeNetDriver::Advance(TICRATE);
		Net_AckTicker();
	}
	EXPECT_TRUE(driver.TakeSent(1).empty()) << "nothing is resent";
}

TEST_F(JoinChecks, AKeyInTheGameTheJoinDelayAndAShortRequest)
{
	static const keypair_t one = Pair(31), two = Pair(32);
	FakeNetDriver driver;
	yrvo::test::JoinPlayer(3);
	std::memcpy(players[3].public_key, one.pub, 32);
	std::vector<uint8_t> challenge = SendKeys(driver, 1, {&one});
	joinrequest_t request;
	request.signers[0] = &one;
	EXPECT_EQ(Join(driver, 1, request.Bytes(challenge.data())),
		"Duplicate pubkey already on server.\n(Did you share your profile?)");

	// Joins add to the delay; past twice the setting the next is held back.
	yrvo::test::Scoped<int32_t> delay(cv_joindelay.value, 1);
	joindelay = 2 * TICRATE + 35;
	challenge = SendKeys(driver, 2, {&two});
	request.signers[0] = &two;
	EXPECT_EQ(Join(driver, 2, request.Bytes(challenge.data())),
		"Too many people are connecting.\nPlease wait 1 seconds and then\ntry rejoining.");
	joindelay = 0;
	challenge = SendKeys(driver, 3, {&two});
	EXPECT_EQ(Join(driver, 3, request.Bytes(challenge.data())), "accepted");
	EXPECT_EQ(joindelay, static_cast<uint32_t>(TICRATE));

	// A request cut short is dropped without an answer.
	std::vector<uint8_t> cut = request.Bytes(challenge.data());
	cut.resize(CLIENTJOIN_LENGTH - 1);
	challenge = SendKeys(driver, 4, {&two});
	EXPECT_EQ(Join(driver, 4, cut), "nothing");
}

TEST_F(JoinChecks, KeysSentTwiceGetTheSameChallengeAndOtherKeysANewOne)
{
	static const keypair_t one = Pair(51), two = Pair(52);
	FakeNetDriver driver;
	const std::vector<uint8_t> first = SendKeys(driver, 1, {&one});
	EXPECT_EQ(SendKeys(driver, 1, {&one}), first);
	joinrequest_t request;
	request.signers[0] = &one;
	const std::vector<uint8_t> signedfirst = request.Bytes(first.data());
	EXPECT_NE(SendKeys(driver, 1, {&two}), first);
	EXPECT_EQ(Join(driver, 1, signedfirst), "Signature verification failed.") << "the keys changed since";
	EXPECT_EQ(SendKeys(driver, 2, {&one}).size(), 64u);
	const std::vector<uint8_t> again = SendKeys(driver, 2, {&one});
	EXPECT_EQ(Join(driver, 2, request.Bytes(again.data())), "accepted");
}

// A node that sent its keys is kept for its join, but only for the join time-out.
TEST_F(JoinChecks, ANodeThatSentItsKeysButNeverJoinsIsTimedOut)
{
	static const keypair_t one = Pair(61);
	FakeNetDriver driver;
	ASSERT_EQ(SendKeys(driver, 3, {&one}).size(), 64u);
	EXPECT_TRUE(SV_NodeAwaitingAuth(3));
	FakeNetDriver::Advance(jointimeout + 2);
	NetUpdate(); // the time-out is reported
	FakeNetDriver::Advance(1);
	NetUpdate(); // and handled
	EXPECT_FALSE(SV_NodeAwaitingAuth(3));
	EXPECT_FALSE(Net_IsNodeOpen(3));
}

// Within a level the server challenges every node at 175: a player who signs
// is in the results at 525, one who signs wrongly is kicked at once (and, its
// kick not run yet here, at 350 again), one who stops signing at 350; a guest owes nothing.
TEST_F(JoinChecks, InALevelEveryPlayerSignsTheServersChallengeOrIsKicked)
{
	static const keypair_t one = Pair(71);
	enum answer_t
	{
		SIGNS,
		SIGNS_WRONGLY,
		STAYS_SILENT,
		GUEST_SILENT,
	};
	struct Case
	{
		answer_t answer;
		bool kickedatonce, kickedat350;
	};
	for (const Case &c : {Case{SIGNS, false, false}, Case{SIGNS_WRONGLY, true, true}, Case{STAYS_SILENT, false, true},
			 Case{GUEST_SILENT, false, false}})
	{
		SCOPED_TRACE(c.answer);
		FakeNetDriver driver;
		yrvo::test::JoinPlayer(1);
		nodeingame[1] = true;
		nodetoplayer[0][1] = 1;
		playernode[1] = 1;
		std::memset(players[1].public_key, 0, 32);
		if (c.answer != GUEST_SILENT)
			std::memcpy(players[1].public_key, one.pub, 32);
		gamestate = GS_LEVEL;
		yrvo::test::ForgetSentNetXCmds();

		leveltime = 175;
		UpdateChallenges();
		std::vector<datagram_t> sent = driver.TakeSent(1);
		ASSERT_EQ(sent.size(), 1u);
		ASSERT_EQ(sent[0].type(), PT_CHALLENGEALL);
		ASSERT_EQ(sent[0].payloadlength(), 64u);
		const uint8_t *challenge = sent[0].packet().payload;
		std::vector<uint8_t> response(256, 0);
		crypto_eddsa_sign(response.data(), one.secret, challenge, 64);
		if (c.answer == SIGNS_WRONGLY)
			response[5] ^= 1;
		if (c.answer == SIGNS || c.answer == SIGNS_WRONGLY)
		{
			driver.Deliver(1, PT_RESPONSEALL, 0, 0, response);
			GetPackets();
		}
		EXPECT_EQ(yrvo::test::SentNetXCmds().size(), c.kickedatonce ? 1u : 0u);
		yrvo::test::ForgetSentNetXCmds();
		leveltime = 350;
		UpdateChallenges();
		ASSERT_EQ(yrvo::test::SentNetXCmds().size(), c.kickedat350 ? 1u : 0u);
		if (c.kickedat350)
		{
			EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (std::vector<uint8_t>{1, KICK_MSG_SIGFAIL}));
		}

		leveltime = 525;
		UpdateChallenges();
		sent = driver.TakeSent(1);
		ASSERT_EQ(sent.size(), 1u);
		ASSERT_EQ(sent[0].type(), PT_RESULTSALL);
		ASSERT_EQ(sent[0].payloadlength(), 1024u);
		const uint8_t *result = sent[0].packet().payload + 64;
		EXPECT_EQ(std::memcmp(result, response.data(), 64) == 0, c.answer == SIGNS) << "player 1's signature";
		yrvo::test::RemovePlayer(1);
		gamestate = GS_DEDICATEDSERVER;
	}
}

TEST_F(JoinChecks, AServerWithoutItsPublicAddressLetsPlayersInAndSignsWithItOnceKnown)
{
	static const keypair_t one = Pair(41);
	FakeNetDriver driver;
	ourIP = 0; // no answer from the address server (a network with no route out)
	std::vector<uint8_t> challenge = SendKeys(driver, 1, {&one});
	EXPECT_EQ(ByteReader(challenge.data() + 8, 4).u32(), 0u) << "the challenge carries no address";
	joinrequest_t request;
	request.signers[0] = &one;
	EXPECT_EQ(Join(driver, 1, request.Bytes(challenge.data())), "accepted");
	GotOurIP(Ip(203, 0, 113, 9));
	challenge = SendKeys(driver, 2, {&one});
	EXPECT_EQ(std::memcmp(challenge.data() + 8, &ourIP, 4), 0);
}

// The client's side ----------------------------------------------------------------

struct messagebox_t
{
	std::string header, text, button;
};
std::vector<messagebox_t> boxes;
// The download and full-server boxes that asked the player, and the routine that takes the answer.
std::vector<messagebox_t> questions;
void (*answer)(int32_t) = nullptr;

// A client of a one-map game on node 1, its home a folder of its own; the
// boxes it would show are kept.
class ClientJoin : public RaceArchiveTest
{
protected:
	void SetUp() override
	{
		RaceArchiveTest::SetUp();
		gamemap = 1;
		yrvo::test::Captured([] {
			PR_LoadProfiles();
			PR_InitNewProfile();
		});
		CV_StealthSetValue(&cv_lastprofile[0], 1);
		std::memcpy(savedhome_, yrvohome, sizeof yrvohome);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home_.path().c_str());
		savedint_ = I_GetNodeAddressInt;
		I_GetNodeAddressInt = [](int32_t) { return uint32_t{0x0100007F}; }; // 127.0.0.1
		boxes.clear();
		savedbox_ = ticrunnerhooks.message_box;
		ticrunnerhooks.message_box = [](const char *header, const char *text, const char *button) {
			boxes.push_back({header, text, button});
		};
		questions.clear();
		answer = nullptr;
		savedquestion_ = ticrunnerhooks.confirm_box;
		ticrunnerhooks.confirm_box = [](const char *header, const char *text, void (*routine)(int32_t)) {
			questions.push_back({header, text, "Continue"});
			answer = routine;
			return true;
		};
		server = false;
		servernode = 1;
	}
	void TearDown() override
	{
		I_GetNodeAddressInt = savedint_;
		ticrunnerhooks.message_box = savedbox_;
		ticrunnerhooks.confirm_box = savedquestion_;
		RaceArchiveTest::TearDown();
		std::memcpy(yrvohome, savedhome_, sizeof yrvohome);
	}
	// This machine a client in a level of the server on node 1, with player 0 its own.
	static void EnterALevelAsClient()
	{
		server = false;
		servernode = 1;
		nodeingame[1] = true;
		cl_mode = CL_CONNECTED;
		yrvo::test::JoinPlayer(0);
		gamestate = GS_LEVEL;
	}
	// The game state as the server (node 1) sends it, in fragments onto the wire.
	static void SendGameState(FakeNetDriver &driver, const std::vector<uint8_t> &payload)
	{
		constexpr int32_t kAside = 9; // sent here, then delivered as from the server
		AddRamToSendQueue(kAside, payload, 0);
		for (int32_t pass = 0; pass < 3 && SF_SendingTo(kAside); pass++)
		{
			FileSendTicker();
			for (const datagram_t &d : driver.TakeSent(kAside))
				driver.Deliver(1, d.bytes);
			SV_AbortSendFiles(kAside);
		}
		GetPackets();
		Acknowledge(driver, driver.TakeSent(1));
	}
	// The server acknowledges what was sent to it, so that nothing waits for it.
	static std::vector<datagram_t> Acknowledge(FakeNetDriver &driver, std::vector<datagram_t> sent)
	{
		uint8_t last = 0;
		for (const datagram_t &d : sent)
			last = std::max(last, d.packet().ack);
		driver.Deliver(1, PT_BASICKEEPALIVE, 0, last);
		GetPackets();
		return sent;
	}
	// The world's game state, packed as the server packs it.
	static std::vector<uint8_t> PackedGameState(bool resending = false)
	{
		std::vector<uint8_t> body(SAVEGAMESIZE);
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, body.data(), body.size());
		EXPECT_TRUE(P_SaveNetGame(&save, resending));
		body.resize(static_cast<std::size_t>(save.p - save.buffer));
		return SV_PackSaveGame(body.data(), body.size());
	}
	static bool SaveFileExists() { return std::filesystem::exists(std::string(yrvohome) + "/$$$.sav"); }
	// The client past the server's configuration, waiting for the game state.
	static void AcceptedByServer(FakeNetDriver &driver)
	{
		uint8_t challenge[64];
		GenerateChallenge(challenge);
		Challenge(driver, challenge);
		std::vector<uint8_t> config(SERVERCFG_LENGTH, 0);
		config[0] = NETVERSION;
		config[1] = NETSUBVERSION;
		config[3] = 3;
		config[8] = 5;
		driver.Deliver(1, PT_SERVERCFG, 0, 0, config);
		GetPackets();
		ASSERT_EQ(cl_mode, CL_DOWNLOADSAVEGAME);
		driver.TakeSent(1);
	}
	TempDir home_;
	char savedhome_[sizeof yrvohome];
	// The server's challenge, taken in the waiting state; then the step that answers it.
	static std::vector<datagram_t> Challenge(FakeNetDriver &driver, const uint8_t challenge[64])
	{
		cl_mode = CL_SETUPFILES; // the server's add-ons are set up: the attempt's clock starts
		CL_ConnectionStep();
		EXPECT_EQ(cl_mode, CL_SENDKEY);
		driver.TakeSent(1);
		cl_mode = CL_WAITCHALLENGE;
		driver.Deliver(1, PT_SERVERCHALLENGE, 0, 0, std::vector<uint8_t>(challenge, challenge + 64));
		GetPackets();
		EXPECT_EQ(cl_mode, CL_ASKJOIN);
		CL_ConnectionStep();
		return driver.TakeSent(1);
	}
	uint32_t (*savedint_)(int32_t) = nullptr;
	void (*savedbox_)(const char *, const char *, const char *) = nullptr;
	bool (*savedquestion_)(const char *, const char *, void (*)(int32_t)) = nullptr;
};

TEST_F(ClientJoin, TheRequestCarriesTheProfileSignatureAndTheConfigurationConnects)
{
	FakeNetDriver driver;
	uint8_t challenge[64];
	GenerateChallenge(challenge);
	const std::vector<datagram_t> sent = Challenge(driver, challenge);
	ASSERT_EQ(sent.size(), 1u);
	ASSERT_EQ(sent[0].type(), PT_CLIENTJOIN);
	ASSERT_EQ(sent[0].payloadlength(), CLIENTJOIN_LENGTH);
	const uint8_t *join = sent[0].packet().payload;
	EXPECT_EQ(join[20], 1) << "one local player";
	const profile_t *profile = PR_GetProfile(1);
	ASSERT_NE(profile, nullptr);
	EXPECT_TRUE(crypto_eddsa_check(join + 138, profile->publickey, challenge, 64));
	const uint8_t zero[64] = {};
	EXPECT_EQ(std::memcmp(join + 138 + 64, zero, 64), 0) << "an unused place signs nothing";
	EXPECT_EQ(cl_mode, CL_WAITJOINRESPONSE);

	std::vector<uint8_t> config(SERVERCFG_LENGTH, 0);
	config[0] = NETVERSION;
	config[1] = NETSUBVERSION;
	config[3] = 3;                      // slots
	config[4] = 0x10, config[5] = 0x27; // gametic 10000
	config[8] = 5;                      // this client's node
	std::memcpy(config.data() + 29, "Test Server", 11);
	driver.Deliver(2, PT_SERVERCFG, 0, 0, config);
	GetPackets();
	EXPECT_EQ(cl_mode, CL_WAITJOINRESPONSE) << "only the server's node may accept";
	driver.Deliver(1, PT_SERVERCFG, 0, 0, config);
	GetPackets();
	EXPECT_EQ(cl_mode, CL_DOWNLOADSAVEGAME);
	EXPECT_EQ(gametic, 10000u);
	EXPECT_EQ(mynode, 5);
	EXPECT_STREQ(connectedservername, "Test Server");
	EXPECT_TRUE(nodeingame[1]);
	CL_ConnectionStep();
	EXPECT_EQ(cl_mode, CL_DOWNLOADSAVEGAME) << "connected only with the game state";
}

TEST_F(ClientJoin, RefusalsAndBadChallengesEndTheAttemptWithoutEndingTheProgram)
{
	FakeNetDriver driver;
	yrvo::test::Scoped<int64_t (*)()> clock(joinclock, FixedClock);
	uint8_t challenge[64];
	GenerateChallenge(challenge);
	Challenge(driver, challenge);
	driver.Deliver(1, PT_SERVERREFUSE, 0, 0,
		{'M', 'a', 'x', 'i', 'm', 'u', 'm', ' ', 'p', 'l', 'a', 'y', 'e', 'r', 's', ' ', 'r', 'e', 'a', 'c', 'h', 'e',
			'd', ':', ' ', '4', 0});
	GetPackets();
	EXPECT_EQ(cl_mode, CL_SENDKEY) << "a full server is asked again, for a fresh challenge";
	EXPECT_EQ(connectiontimeout, 245u);

	cl_mode = CL_WAITJOINRESPONSE;
	const std::string text = "B|cheating";
	driver.Deliver(1, PT_SERVERREFUSE, 0, 0, std::vector<uint8_t>(text.begin(), text.end()));
	const std::string output = yrvo::test::Captured([] { GetPackets(); });
	EXPECT_EQ(cl_mode, CL_ABORTED);
	EXPECT_NE(output.find("You have been banned\nfrom the server\n\nReason:\ncheating"), std::string::npos) << output;
	ASSERT_EQ(boxes.size(), 1u) << "a full server shows none";
	EXPECT_EQ(boxes[0].header, "Server Connection Failure");
	EXPECT_EQ(boxes[0].text, "You have been banned\nfrom the server\n\nReason:\ncheating");
	EXPECT_EQ(boxes[0].button, "Back to Menu");

	// A challenge from the distant past is not signed: no request goes.
	FakeNetDriver again;
	server = false;
	servernode = 1;
	challenge[3] ^= 0x40;
	const std::string late = yrvo::test::Captured([&] {
		const std::vector<datagram_t> sent = Challenge(again, challenge);
		for (const datagram_t &d : sent)
			EXPECT_NE(d.type(), PT_CLIENTJOIN);
	});
	EXPECT_NE(late.find("unusual timestamp"), std::string::npos) << late;
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_NE(boxes[1].text.find("unusual timestamp"), std::string::npos) << boxes[1].text;
}

// The server's game state arrives in fragments into the home folder's file, is
// loaded over the client's world, acknowledged and the file removed.
TEST_F(ClientJoin, TheGameStateArrivesIsLoadedAndItsFileRemoved)
{
	FakeNetDriver driver;
	P_SetRandSeed(PR_UNDEFINED, 0xC0FFEEu);
	const std::vector<uint8_t> state = PackedGameState();
	P_SetRandSeed(PR_UNDEFINED, 0x1234u);
	AcceptedByServer(driver);
	SendGameState(driver, state);
	ASSERT_TRUE(SaveFileExists());
	const std::string output = yrvo::test::Captured([] { CL_ConnectionStep(); });
	EXPECT_EQ(cl_mode, CL_CONNECTED) << output;
	EXPECT_NE(output.find("Loading savegame length " + std::to_string(state.size())), std::string::npos) << output;
	EXPECT_EQ(P_GetInitSeed(PR_UNDEFINED), 0xC0FFEEu) << "the server's random streams";
	EXPECT_FALSE(SaveFileExists());
	bool receipt = false;
	for (const datagram_t &d : driver.TakeSent(1))
		receipt = receipt || d.type() == PT_RECEIVEDGAMESTATE;
	EXPECT_TRUE(receipt);
}

// The game state may overtake the configuration, which the server then sends
// again; the request asked again meanwhile keeps what arrived.
TEST_F(ClientJoin, AGameStateThatOvertakesTheConfigurationIsKept)
{
	FakeNetDriver driver;
	uint8_t challenge[64];
	GenerateChallenge(challenge);
	Challenge(driver, challenge);
	ASSERT_EQ(cl_mode, CL_WAITJOINRESPONSE);
	const std::vector<uint8_t> state = PackedGameState();
	SendGameState(driver, state);
	EXPECT_TRUE(CL_SaveGameDownloaded());
	cl_mode = CL_ASKJOIN; // no answer in time: the request goes again
	CL_ConnectionStep();
	std::vector<uint8_t> config(SERVERCFG_LENGTH, 0);
	config[0] = NETVERSION;
	config[1] = NETSUBVERSION;
	driver.Deliver(1, PT_SERVERCFG, 0, 0, config);
	GetPackets();
	ASSERT_EQ(cl_mode, CL_DOWNLOADSAVEGAME);
	yrvo::test::Captured([] { CL_ConnectionStep(); });
	EXPECT_EQ(cl_mode, CL_CONNECTED);
}

// The server's information as a joining client takes it: the fixed part of
// this game, its flags, then the needed-file entries.
std::vector<uint8_t> ServerInfo(uint8_t flags, uint8_t count, const std::vector<uint8_t> &entries)
{
	constexpr std::size_t kFlagsAt = 53, kFileCountAt = 54;
	std::vector<uint8_t> info(SERVERINFO_FIXEDLENGTH, 0);
	info[0] = 255;
	std::memcpy(info.data() + 2, APPLICATION, std::strlen(APPLICATION));
	info[kFlagsAt] = flags;
	info[kFileCountAt] = count;
	info.insert(info.end(), entries.begin(), entries.end());
	return info;
}

std::vector<uint8_t> Entry(const std::string &name, uint32_t size)
{
	std::vector<uint8_t> entry = {0x11};
	for (int32_t i = 0; i < 4; i++)
		entry.push_back(static_cast<uint8_t>(size >> (8 * i)));
	entry.insert(entry.end(), name.begin(), name.end());
	entry.push_back(0);
	entry.insert(entry.end(), 16, 0xAB);
	return entry;
}

// A file-list answer: the first record's index, the count, whether more follow.
std::vector<uint8_t> FileList(uint32_t first, uint8_t count, bool more, const std::vector<uint8_t> &entries)
{
	std::vector<uint8_t> answer = {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8), 0, 0, count, more};
	answer.insert(answer.end(), entries.begin(), entries.end());
	return answer;
}

// A joining client asks for the information until it comes, reads the list in
// it (the rest of a long one asked for by its count), asks for the add-on it
// lacks, and ends the attempt on a list it cannot trust.
// The download box names what is missing or damaged here, in kilobytes below 10 MiB and megabytes from there;
// Back to Menu ends the attempt, Continue with nothing left to fetch goes on to load the add-ons.
TEST_F(ClientJoin, TheDownloadBoxNamesTheSizeAndItsAnswerDecides)
{
	struct sizecase_t
	{
		uint32_t missing, damaged, present;
		const char *amount;
	};
	for (const sizecase_t &c : {sizecase_t{2048, 0, 1u << 30, "2K"}, sizecase_t{1023, 0, 0, "0K"},
			 sizecase_t{5u << 20, (5u << 20) - 1, 0, "10239K"}, sizecase_t{10u << 20, 0, 0, "10M"},
			 sizecase_t{(30u << 20) + 5, 1u << 20, 0, "31M"}})
	{
		fileneedednum = 3;
		fileneeded[0].status = FS_NOTFOUND, fileneeded[0].totalsize = c.missing;
		fileneeded[1].status = FS_MD5SUMBAD, fileneeded[1].totalsize = c.damaged;
		fileneeded[2].status = FS_FOUND, fileneeded[2].totalsize = c.present;
		EXPECT_EQ(CL_DownloadBoxText(),
			std::string("Download of ") + c.amount + " additional content\nis required to join.\n")
			<< c.missing << " + " << c.damaged;
	}
	cl_mode = CL_CONFIRMCONNECT;
	M_ConfirmConnect(2);
	EXPECT_EQ(cl_mode, CL_ABORTED) << "Back to Menu";
	M_ConfirmConnect(1);
	EXPECT_EQ(cl_mode, CL_ABORTED) << "an answer after the attempt ended changes nothing";
	fileneeded[0].status = fileneeded[1].status = FS_FOUND;
	cl_mode = CL_CONFIRMCONNECT;
	M_ConfirmConnect(1);
	EXPECT_EQ(cl_mode, CL_LOADFILES) << "nothing to fetch: the add-ons load";
	fileneedednum = 0;
	cl_mode = CL_ABORTED;
}

TEST_F(ClientJoin, TheServersAddonListIsReadAndWhatIsMissingRequested)
{
	FakeNetDriver driver;
	yrvo::test::ScopedSearchFolders folders(home_.path().string(), home_.path().string());
	cl_mode = CL_SEARCHING;
	CL_ConnectionStep();
	std::vector<datagram_t> sent = driver.TakeSent(1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type(), PT_ASKINFO);
	EXPECT_EQ(cl_mode, CL_SEARCHING) << "the keys wait for the information";

	driver.Deliver(1, PT_SERVERINFO, 0, 0, ServerInfo(0x20, 1, Entry("first.wad", 100)));
	GetPackets();
	ASSERT_EQ(cl_mode, CL_ASKFULLFILELIST);
	CL_ConnectionStep();
	sent = driver.TakeSent(1);
	ASSERT_EQ(sent.size(), 1u);
	ASSERT_EQ(sent[0].type(), PT_ASKFILELIST);
	EXPECT_EQ(sent[0].packet().payload[0], 1) << "the files known so far";
	driver.Deliver(1, PT_FILELIST, 0, 0, FileList(0, 1, false, Entry("stale.wad", 5)));
	driver.Deliver(1, PT_FILELIST, 0, 0, FileList(1, 1, false, Entry("second.wad", 200)));
	GetPackets();
	EXPECT_EQ(fileneedednum, 2) << "the answer to an earlier request is ignored";
	EXPECT_STREQ(fileneeded[1].filename, "second.wad");
	for (int32_t step = 0; step < 10 && cl_mode != CL_CONFIRMCONNECT && cl_mode != CL_ABORTED; step++)
		yrvo::test::Captured([] { CL_ConnectionStep(); });
	// The player is asked first: the box names the size of what is missing, and nothing is requested yet.
	ASSERT_EQ(cl_mode, CL_CONFIRMCONNECT);
	ASSERT_EQ(questions.size(), 1u);
	EXPECT_EQ(questions[0].header, "Server Connection");
	EXPECT_EQ(questions[0].text, "Download of 0K additional content\nis required to join.\n");
	EXPECT_TRUE(driver.TakeSent(1).empty()) << "a request before the player chose Continue";
	for (int32_t step = 0; step < 5; step++)
		CL_ConnectionStep();
	EXPECT_EQ(cl_mode, CL_CONFIRMCONNECT) << "the box waits for its answer";
	yrvo::test::Captured([] { answer(1); });
	ASSERT_EQ(cl_mode, CL_DOWNLOADFILES);
	sent = driver.TakeSent(1);
	ASSERT_EQ(sent.size(), 1u);
	ASSERT_EQ(sent[0].type(), PT_REQUESTFILE);
	const char *names = reinterpret_cast<const char *>(sent[0].packet().payload);
	EXPECT_STREQ(names + 1, "first.wad");
	EXPECT_STREQ(names + 1 + std::strlen("first.wad") + 2, "second.wad");
	EXPECT_STREQ(fileneeded[0].filename, (std::string(CL_DownloadFolder()) + "/first.wad").c_str());
	EXPECT_TRUE(boxes.empty());

	struct badlist_t
	{
		const char *what;
		std::vector<uint8_t> info, answer;
	};
	const badlist_t bad[] = {
		{"a name with a folder", ServerInfo(0, 1, Entry("../../escape.wad", 10)), {}},
		{"an entry cut short", ServerInfo(0, 2, Entry("one.wad", 10)), {}},
		{"a long list that does not grow", ServerInfo(0x20, 1, Entry("one.wad", 10)), FileList(1, 0, true, {})},
		{"a long list past 255 records", ServerInfo(0x20, 1, Entry("one.wad", 10)),
			FileList(1, 255, false, Entry("two.wad", 10))},
	};
	for (const badlist_t &c : bad)
	{
		SCOPED_TRACE(c.what);
		boxes.clear();
		D_ResetNetFiles();
		cl_mode = CL_SEARCHING;
		driver.Deliver(1, PT_SERVERINFO, 0, 0, c.info);
		if (!c.answer.empty())
			driver.Deliver(1, PT_FILELIST, 0, 0, c.answer);
		yrvo::test::Captured([] { GetPackets(); });
		EXPECT_EQ(cl_mode, CL_ABORTED);
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].header, "Server Connection Failure");
		driver.TakeSent(1);
	}
}

// A game state that does not unpack ends the join with its text; the program goes on.
TEST_F(ClientJoin, AGameStateThatCannotBeReadEndsTheJoin)
{
	FakeNetDriver driver;
	AcceptedByServer(driver);
	std::vector<uint8_t> state = PackedGameState();
	state[0] = static_cast<uint8_t>(state[0] + 1); // claims a byte more than it unpacks to
	SendGameState(driver, state);
	nodeingame[1] = false; // the quit notice then waits for no answer
	const std::string output = yrvo::test::Captured([] { CL_ConnectionStep(); });
	EXPECT_EQ(cl_mode, CL_ABORTED);
	EXPECT_NE(output.find("Can't read savegame sent"), std::string::npos) << output;
	EXPECT_FALSE(SaveFileExists());
}

// The server resends the game state: the client asks for it, loads it over the
// running game, and refuses one that changes a player's key.
TEST_F(ClientJoin, AResentGameStateIsReloadedUnlessItChangesAKey)
{
	FakeNetDriver driver;
	yrvo::test::JoinPlayer(0);
	players[0].followerskin = -1; // this world has no followers
	players[0].kartspeed = players[0].kartweight = 5;
	for (const bool newkey : {false, true})
	{
		SCOPED_TRACE(newkey);
		server = false;
		servernode = 1;
		nodeingame[1] = true;
		cl_mode = CL_CONNECTED;
		players[0].public_key[0] = 7;
		const std::vector<uint8_t> state = PackedGameState(true);
		players[0].public_key[0] = newkey ? 8 : 7;
		driver.Deliver(1, PT_WILLRESENDGAMESTATE, 0, 0);
		yrvo::test::Captured([] { GetPackets(); });
		ASSERT_TRUE(cl_redownloadinggamestate);
		const std::vector<datagram_t> asked = driver.TakeSent(1);
		ASSERT_FALSE(asked.empty());
		EXPECT_EQ(asked.back().type(), PT_CANRECEIVEGAMESTATE);
		SendGameState(driver, state);
		nodeingame[1] = !newkey; // a refusal's quit notice then waits for no answer
		const std::string output = yrvo::test::Captured([] { CL_LoadReceivedSavegame(true); });
		EXPECT_FALSE(cl_redownloadinggamestate);
		EXPECT_EQ(output.find("Gamestate reload contained new keys") != std::string::npos, newkey) << output;
		EXPECT_EQ(server, newkey) << "a new key ends the client's game" << output;
		EXPECT_FALSE(SaveFileExists());
	}
}

// A client in a level answers the server's challenge with its profile's
// signature; results that carry a bad signature for it, or none by 700, end its
// game. A client running behind its server may get good results before its own
// leveltime reaches 175: they count.
TEST_F(ClientJoin, InALevelTheClientSignsAndChecksTheServersResults)
{
	enum results_t
	{
		GOOD,
		BAD,
		NONE,
		EARLY,
	};
	for (const results_t results : {GOOD, BAD, NONE, EARLY})
	{
		SCOPED_TRACE(results);
		FakeNetDriver driver;
		const profile_t *profile = PR_GetProfile(1);
		ASSERT_NE(profile, nullptr);
		EnterALevelAsClient();
		std::memcpy(players[0].public_key, profile->publickey, 32);
		leveltime = 100;
		UpdateChallenges();

		uint8_t challenge[64];
		GenerateChallenge(challenge);
		driver.Deliver(1, PT_CHALLENGEALL, 0, 0, std::vector<uint8_t>(challenge, challenge + 64));
		GetPackets();
		const std::vector<datagram_t> sent = Acknowledge(driver, driver.TakeSent(1));
		ASSERT_EQ(sent.size(), 1u);
		ASSERT_EQ(sent[0].type(), PT_RESPONSEALL);
		ASSERT_EQ(sent[0].payloadlength(), 256u);
		EXPECT_TRUE(crypto_eddsa_check(sent[0].packet().payload, profile->publickey, challenge, 64));
		std::vector<uint8_t> signatures(1024, 0);
		if (results == GOOD || results == EARLY)
			std::memcpy(signatures.data(), sent[0].packet().payload, 64);
		if (results == EARLY)
		{
			driver.Deliver(1, PT_RESULTSALL, 0, 0, signatures);
			GetPackets();
			for (leveltime = 101; leveltime <= 175; leveltime++)
				UpdateChallenges();
		}
		leveltime = 175;
		UpdateChallenges();

		if (results == GOOD || results == BAD)
			driver.Deliver(1, PT_RESULTSALL, 0, 0, signatures);
		// The server's acknowledgement of the quit notice a failure sends, queued so that nothing waits for it.
		driver.Deliver(1, PT_BASICKEEPALIVE, 0, static_cast<uint8_t>(sent[0].packet().ack + 1));
		const std::string output = yrvo::test::Captured([results] {
			if (results == GOOD || results == BAD)
				GetPackets();
			leveltime = 701;
			UpdateChallenges();
		});
		const char *reason = results == BAD ? "Server sent invalid client signature."
			: results == NONE               ? "Didn't receive client signatures."
											: nullptr;
		EXPECT_EQ(server, reason != nullptr) << "the game ends" << output;
		ASSERT_EQ(boxes.size(), reason ? 1u : 0u);
		if (reason)
		{
			EXPECT_EQ(boxes[0].header, "Server Disconnected");
			EXPECT_EQ(boxes[0].text, std::string("Signature check failed.\n(") + reason + ")\n");
		}
		boxes.clear();
		yrvo::test::RemovePlayer(0);
		gamestate = GS_NULL;
	}
}

// A listen server's own player, keyed, is challenged through node 0 like everyone else: its signature is in the
// results the clients check (an all-zero slot there threw every client out).
TEST_F(ClientJoin, AListenHostsOwnPlayerSignsTheLevelsChallengeThroughNodeZero)
{
	FakeNetDriver driver;
	const profile_t *profile = PR_GetProfile(1);
	ASSERT_NE(profile, nullptr);
	const yrvo::test::Scoped<bool> net(netgame, true), running(serverrunning, true);
	server = true;
	servernode = 0;
	for (int32_t slot : {0, 1})
	{
		yrvo::test::JoinPlayer(slot);
		nodeingame[slot] = true;
		nodetoplayer[0][slot] = static_cast<int8_t>(slot);
		playernode[slot] = static_cast<uint8_t>(slot);
	}
	std::memcpy(players[0].public_key, profile->publickey, 32);
	std::memset(players[1].public_key, 0, 32); // a guest on node 1
	gamestate = GS_LEVEL;
	leveltime = 175;
	UpdateChallenges();
	const std::vector<datagram_t> challenged = driver.TakeSent(1);
	ASSERT_EQ(challenged.size(), 1u);
	ASSERT_EQ(challenged[0].type(), PT_CHALLENGEALL);
	const std::vector<uint8_t> challenge(challenged[0].packet().payload, challenged[0].packet().payload + 64);
	GetPackets(); // the host's own client signs on node 0
	GetPackets(); // and the server takes its answer
	leveltime = 350;
	UpdateChallenges();
	leveltime = 525;
	UpdateChallenges();
	const std::vector<datagram_t> results = driver.TakeSent(1);
	ASSERT_EQ(results.size(), 1u);
	ASSERT_EQ(results[0].type(), PT_RESULTSALL);
	EXPECT_TRUE(crypto_eddsa_check(results[0].packet().payload, profile->publickey, challenge.data(), 64))
		<< "the host's slot carries its signature";
	for (int32_t slot : {1, 0})
		yrvo::test::RemovePlayer(slot);
	gamestate = GS_NULL;
}

// A client in a level whose server shuts down or stops answering leaves the
// level with it (left running, the level played on alone): its players go, the
// title screen comes back and a box says why.
TEST_F(ClientJoin, ALostServerEndsTheClientsLevelWithABox)
{
	const std::pair<uint8_t, std::string> losses[] = {{PT_SERVERSHUTDOWN, "Server has shutdown\n"},
		{PT_NODETIMEOUT, "Server Timeout\n"}};
	for (const auto &[type, reason] : losses)
	{
		SCOPED_TRACE(reason);
		FakeNetDriver driver;
		EnterALevelAsClient();
		boxes.clear();
		driver.Deliver(1, type, 0, 0, {1}); // (a time-out report names the node)
		const std::string output = yrvo::test::Captured([] { GetPackets(); });
		EXPECT_NE(output.find(reason), std::string::npos) << output;
		EXPECT_NE(gamestate, GS_LEVEL) << "the level went with the server";
		EXPECT_FALSE(playeringame[0]) << "the client's player went";
		EXPECT_TRUE(server) << "the machine is back on its own";
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_EQ(boxes[0].header, "Server Disconnected");
		EXPECT_EQ(boxes[0].text, reason);
		EXPECT_EQ(boxes[0].button, "Back to Menu");
		gamestate = GS_NULL;
	}
}

// The game state on the wire ----------------------------------------------------

TEST(SaveGamePayload, ABodyTravelsPackedOrAsItStandsAndBadHeadersAreRefused)
{
	std::vector<uint8_t> repetitive(SAVEGAMESIZE, 0);
	for (std::size_t i = 0; i < repetitive.size(); i++)
		repetitive[i] = static_cast<uint8_t>(i / 1000);
	std::vector<uint8_t> noise(4096);
	uint32_t x = 12345;
	for (uint8_t &b : noise)
		b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);

	std::vector<uint8_t> packed = SV_PackSaveGame(repetitive.data(), repetitive.size());
	EXPECT_EQ(ByteReader(packed.data(), 4).u32(), SAVEGAMESIZE);
	EXPECT_LT(packed.size(), repetitive.size() / 10);
	std::vector<uint8_t> body;
	ASSERT_TRUE(CL_UnpackSaveGame(packed.data(), packed.size(), body));
	EXPECT_EQ(body, repetitive);

	const std::vector<uint8_t> raw = SV_PackSaveGame(noise.data(), noise.size());
	EXPECT_EQ(ByteReader(raw.data(), 4).u32(), 0u) << "noise does not shrink: header 0";
	ASSERT_TRUE(CL_UnpackSaveGame(raw.data(), raw.size(), body));
	EXPECT_EQ(body, noise);

	struct Case
	{
		const char *what;
		std::vector<uint8_t> payload;
	} bad[] = {
		{"shorter than the header", {1, 0}},
		{"a length past the largest save", {0x01, 0x00, 0x0C, 0x00, 0x00}},
		{"a body that gives too little",
			[&] {
				std::vector<uint8_t> p = packed;
				p[0] = static_cast<uint8_t>(p[0] + 1); // claims one byte more
				return p;
			}()},
		{"a body cut short", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
	};
	for (const Case &c : bad)
		EXPECT_FALSE(CL_UnpackSaveGame(c.payload.data(), c.payload.size(), body)) << c.what;
}

} // namespace

} // namespace unity_net_join_test
