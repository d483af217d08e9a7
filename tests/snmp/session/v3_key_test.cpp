// Keys from pass phrases: the one-call derivation must give exactly what
// Net-SNMP's generate_Ku gives, and the localised keys of the published
// password-to-key examples ("maplesyrup", engine ID 0...02).

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/status.h"
#include "snmp/session/v3_engine.h"
#include "snmp/session/v3_message.h"
#include "snmp/session/v3_netsnmp.h"

namespace {

// The object identifiers by which Net-SNMP selects the hash, MD5 and SHA-1. They correspond to the
// library's protocol numbers 1 and 2.
constexpr oid kMd5[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 2};
constexpr oid kSha[] = {1, 3, 6, 1, 6, 3, 10, 1, 1, 3};

// Writes the high half of each byte first and in lower case, so 0x9f becomes "9f" and the result
// can be compared directly with the literals below.
std::string hex(const unsigned char* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Phrase lengths around the 64-byte block and the megabyte's divisors.
TEST(V3Key, SameKeyAsNetSnmpForEveryPhraseLength) {
    // Also around the 4096-byte block the phrase is repeated in, and a phrase
    // longer than it (hashed as it is).
    std::vector<std::string> phrases = {"maplesyrup",          "12345678",           std::string(63, 'x'),
                                        std::string(64, 'y'),  std::string(65, 'z'), std::string(255, 'q'),
                                        std::string(2049, 'r'), std::string(4096, 's')};
    // A phrase of one repeated character looks the same at every offset and would hide a wrong
    // starting point. These characters vary with a period of 90, and 1000 does not divide 1048576,
    // so the last repetition is cut after 576 characters.
    std::string mixed;
    for (int i = 0; i < 1000; ++i) mixed += static_cast<char>('!' + i % 90);
    phrases.push_back(mixed);
    std::string long_mixed;
    // 5001 characters exceed the 4096-byte block, and the period of 89 does not line up with it.
    for (int i = 0; i < 5001; ++i) long_mixed += static_cast<char>('!' + i % 89);
    phrases.push_back(long_mixed);
    for (std::int32_t protocol : {1, 2}) {
        for (const std::string& phrase : phrases) {
            SCOPED_TRACE("protocol " + std::to_string(protocol) + ", phrase of " + std::to_string(phrase.size()));
            unsigned char ours[64];
            // In and out: the buffer's capacity goes in and the key's length comes back, so it is
            // set anew for each phrase.
            std::size_t ours_length = sizeof ours;
            ASSERT_EQ(NLusV3Message::password_key(protocol, phrase.data(), phrase.size(), ours, &ours_length),
                      luc::kOk);
            u_char theirs[64];
            size_t theirs_length = sizeof theirs;
            // 10 is the number of sub-identifiers in kMd5 and kSha, not their size in bytes.
            ASSERT_EQ(generate_Ku(protocol == 1 ? kMd5 : kSha, 10, reinterpret_cast<const u_char*>(phrase.data()),
                                  phrase.size(), theirs, &theirs_length),
                      SNMPERR_SUCCESS);
            EXPECT_EQ(hex(ours, ours_length), hex(theirs, theirs_length));
        }
    }
}

TEST(V3Key, LocalisedKeysOfThePublishedExamples) {
    struct Case {
        std::int32_t protocol;
        const char* ku;
        const char* kul;
    };
    // ku depends on the phrase alone, kul also on the engine ID. MD5 gives 16 bytes, written as 32
    // digits, and SHA-1 gives 20, written as 40.
    const Case cases[] = {
        {1, "9faf3283884e92834ebc9847d8edd963", "526f5eed9fcce26f8964c2930787d82b"},
        {2, "9fb5cc0381497b3793528939ff788d5d79145211", "6695febc9288e36282235fc7151f128497b38f3f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        unsigned char ku[64];
        std::size_t ku_length = sizeof ku;
        ASSERT_EQ(NLusV3Message::password_key(c.protocol, "maplesyrup", 10, ku, &ku_length), luc::kOk);
        EXPECT_EQ(hex(ku, ku_length), c.ku);

        SLusV3Peer peer;
        peer.level = SNMP_SEC_LEVEL_AUTHPRIV;
        peer.auth_protocol = c.protocol;
        peer.priv_protocol = 2;
        const unsigned char engine_id[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
        std::memcpy(peer.engine.engine_id, engine_id, sizeof engine_id);
        peer.engine.engine_id_length = sizeof engine_id;
        // Level, protocols and engine ID have to be in the peer before this call, which derives
        // both keys from them.
        ASSERT_EQ(NLusV3Message::localise_keys(&peer, "maplesyrup", "maplesyrup"), luc::kOk);
        EXPECT_EQ(hex(peer.engine.auth_key, peer.engine.auth_key_length), c.kul);
        // Both phrases are the same, so both keys are too. The privacy key keeps the full length
        // of the hash, 20 bytes with SHA-1, and is not shortened at this point.
        EXPECT_EQ(hex(peer.engine.priv_key, peer.engine.priv_key_length), c.kul);
    }
}

// The privacy key is made from its own phrase, also when the authentication
// key was made just before from another one.
TEST(V3Key, PrivacyKeyOfItsOwnPhrase) {
    const unsigned char engine_id[5] = {0x80, 0, 0x1f, 0x88, 4};
    // Peers made here share the engine ID and the protocols, so their keys can differ only through
    // the phrases.
    auto localise = [&](const char* auth, const char* priv, SLusV3Peer* peer) {
        peer->level = SNMP_SEC_LEVEL_AUTHPRIV;
        peer->auth_protocol = 2;
        peer->priv_protocol = 2;
        std::memcpy(peer->engine.engine_id, engine_id, sizeof engine_id);
        peer->engine.engine_id_length = sizeof engine_id;
        return NLusV3Message::localise_keys(peer, auth, priv);
    };
    SLusV3Peer mixed, alone;
    ASSERT_EQ(localise("maplesyrup", "another phrase", &mixed), luc::kOk);
    ASSERT_EQ(localise("another phrase", "another phrase", &alone), luc::kOk);
    EXPECT_NE(hex(mixed.engine.auth_key, mixed.engine.auth_key_length),
              hex(mixed.engine.priv_key, mixed.engine.priv_key_length));
    // If the key of the authentication phrase were used again for privacy, mixed would carry the
    // key of "maplesyrup" here and differ from alone, which never saw that phrase.
    EXPECT_EQ(hex(mixed.engine.priv_key, mixed.engine.priv_key_length),
              hex(alone.engine.priv_key, alone.engine.priv_key_length));
    EXPECT_EQ(hex(alone.engine.auth_key, alone.engine.auth_key_length),
              hex(alone.engine.priv_key, alone.engine.priv_key_length));
}

TEST(V3Key, RefusesWhatCannotMakeAKey) {
    unsigned char key[64];
    std::size_t length = sizeof key;
    // Shorter than Net-SNMP's minimum of 8: its refusal, no key.
    EXPECT_NE(NLusV3Message::password_key(2, "short", 5, key, &length), luc::kOk);
    // Set again before each call because the one before may have changed it; otherwise a refusal
    // could come from a small capacity instead of the argument under test.
    length = sizeof key;
    // 7 is neither of the protocol numbers 1 and 2, and the phrase is long enough, so only the
    // protocol can be the reason.
    EXPECT_EQ(NLusV3Message::password_key(7, "maplesyrup", 10, key, &length), luc::kInvalidArg);
    length = sizeof key;
    EXPECT_EQ(NLusV3Message::password_key(2, nullptr, 0, key, &length), luc::kInvalidArg);
}

}  // namespace
