/*
 * Tests the wire format at two levels: single values through ValueWriter and ValueReader, and
 * whole messages through msg::Encode and msg::Decode. Valid data must come back equal, while bad
 * ranges, broken encodings and excessive nesting must come back as error results. Later tests feed
 * in random and altered bytes, and compare the protocol document with the message names and
 * version in the code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "services/rooms/protocol/Messages.h"
#include "services/rooms/protocol/ValueReader.h"
#include "services/rooms/protocol/ValueWriter.h"

namespace rooms {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> out;
    for (int b : list) {
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return out;
}

TEST(RoomsProtocol, EveryValueKindSurvivesTheWire) {
    ValueMap nested{{"k", Value(ValueArray{Value(1), Value("two"), Value()})}};
    // The samples sit at places where an encoding may change size or sign: 127 and 128, both ends
    // of the 64-bit range, and a string of 70000 characters, whose length does not fit in 16 bits.
    const Value samples[] = {
        Value(),
        Value(true),
        Value(false),
        Value(0),
        Value(-1),
        Value(-33),
        Value(127),
        Value(128),
        Value(static_cast<std::int64_t>(-2147483648LL)),
        Value(std::numeric_limits<std::int64_t>::max()),
        Value(std::numeric_limits<std::int64_t>::min()),
        Value(1.5f),
        Value(-0.25),
        Value(""),
        Value(std::string(40, 'x')),
        Value(std::string(70000, 'y')),
        Value(ValueArray{}),
        Value(nested),
        Value(Vec3{1, -2, 3.5f}),
        Value(Quat{0, 0.7071f, 0, 0.7071f}),
    };
    for (const Value& v : samples) {
        std::vector<std::uint8_t> bytes;
        ValueWriter(bytes).Write(v);
        // The exact size matters, because Decode treats bytes left over after the value as an
        // error.
        auto back = ValueReader::Decode(bytes.data(), bytes.size());
        ASSERT_TRUE(back.Ok()) << v.ToString() << ": " << back.Error();
        EXPECT_EQ(back.Get(), v) << v.ToString();
    }
}

TEST(RoomsProtocol, MessageRoundTripKeepsEveryField) {
    // The fields are given distinct, recognisable contents so that one that is dropped or swapped
    // on the way shows up in the comparison at the end.
    msg::ObjectCreated m;
    m.viewId = 7;
    m.owner = 2;
    m.creator = 2;
    m.templateName = "Tank";
    m.position = {1, 2, 3};
    m.rotation = {0, 1, 0, 0};
    m.group = 3;
    m.data = Value(ValueArray{Value(1), Value("cat"), Value(false), Value(2.5)});
    const auto bytes = msg::Encode(m);
    auto back = msg::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Ok()) << back.Error();
    // Decode returns a variant, and std::get throws if it holds another message type, so the type
    // is asserted first.
    ASSERT_TRUE(std::holds_alternative<msg::ObjectCreated>(back.Get()));
    EXPECT_EQ(std::get<msg::ObjectCreated>(back.Get()), m);
    EXPECT_EQ(msg::ChannelOf(static_cast<std::uint8_t>(msg::MessageType::Transform)), 1);
    EXPECT_EQ(msg::ChannelOf(static_cast<std::uint8_t>(msg::MessageType::RemoteCall)), 0);
}

// Hand-built frames [type, fields...] that break one declared range each.
TEST(RoomsProtocol, OutOfRangeFieldsAreRefused) {
    // Writes the field array directly through ValueWriter, without going through msg::Encode, so a
    // test can build frames that no message struct would describe, such as one with a missing or
    // extra field.
    auto frame = [](ValueArray fields) {
        std::vector<std::uint8_t> bytes;
        ValueWriter(bytes).Write(Value(std::move(fields)));
        return bytes;
    };
    const int join = static_cast<int>(msg::MessageType::JoinRoom);
    const int create = static_cast<int>(msg::MessageType::CreateRoom);
    const int transform = static_cast<int>(msg::MessageType::Transform);
    // Only the player limit and the properties vary; the remaining fields stay fixed. The accepted
    // frame at the end of the test uses the same builder, which shows that a refusal comes from
    // the varied field and not from the rest of the frame.
    auto createWith = [&](Value maxPlayers, Value props) {
        return frame({Value(create), Value("r"), Value(false), maxPlayers, Value(true), Value(true),
                      Value(0), Value(0), props, Value(ValueArray{}), Value("L")});
    };
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty room name", frame({Value(join), Value("")})},
        {"room name too long", frame({Value(join), Value(std::string(65, 'n'))})},
        {"name of wrong type", frame({Value(join), Value(5)})},
        {"missing field", frame({Value(join)})},
        {"extra field", frame({Value(join), Value("a"), Value("b")})},
        {"unknown type", frame({Value(250), Value("a")})},
        {"type not an int", frame({Value("JoinRoom"), Value("a")})},
        {"max players 256", createWith(Value(256), Value(ValueMap{}))},
        {"negative max players", createWith(Value(-1), Value(ValueMap{}))},
        {"empty property key", createWith(Value(6), Value(ValueMap{{"", Value(1)}}))},
        {"non-finite position",
         frame({Value(transform), Value(1), Value(Vec3{nan, 0, 0}), Value(Quat{})})},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(msg::Decode(c.bytes.data(), c.bytes.size()).Ok()) << c.what;
    }
    // The counterpart to the refusals: 6 players and a non-empty key pass, where 256, -1 and an
    // empty key did not.
    auto good = createWith(Value(6), Value(ValueMap{{"C0", Value(1)}}));
    EXPECT_TRUE(msg::Decode(good.data(), good.size()).Ok());
}

// The first case is six bytes long but claims about four billion elements. A reader that reserved
// memory from the claimed count would fail here, so counts have to be checked against the input
// that is really there.
TEST(RoomsProtocol, HostileBytesAreErrorsNotAllocations) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> deep(200, 0x91);
    deep.push_back(0x01);
    // Maps nested as keys of maps, a megabyte deep: each level is one byte.
    std::vector<std::uint8_t> deepKeys(1 << 20, 0x88);
    deepKeys.insert(deepKeys.begin(), {0x93, 0x00});
    const Case cases[] = {
        {"array claiming 4G elements", Bytes({0xdd, 0xff, 0xff, 0xff, 0xff, 0x01})},
        {"map claiming 4G pairs", Bytes({0xdf, 0xff, 0xff, 0xff, 0xff, 0xa1, 0x61, 0x01})},
        {"string longer than input", Bytes({0xdb, 0x7f, 0xff, 0xff, 0xff, 0x61})},
        {"truncated int", Bytes({0xd3, 0x00, 0x01})},
        {"binary blob", Bytes({0xc4, 0x01, 0x00})},
        {"reserved byte", Bytes({0xc1})},
        {"uint64 beyond int64", Bytes({0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        {"unknown extension", Bytes({0xd4, 0x09, 0x00})},
        {"vector3 of the wrong size", Bytes({0xd6, 0x01, 0, 0, 0, 0})},
        {"map key not a string", Bytes({0x81, 0x01, 0x02})},
        {"duplicate key", Bytes({0x82, 0xa1, 0x61, 0x01, 0xa1, 0x61, 0x02})},
        {"trailing bytes", Bytes({0x01, 0x02})},
        {"nesting too deep", deep},
        {"maps nested as keys", deepKeys},
    };
    for (const Case& c : cases) {
        // Each input is refused at both levels, since a message frame is itself an encoded value.
        auto r = ValueReader::Decode(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_FALSE(msg::Decode(c.bytes.data(), c.bytes.size()).Ok()) << c.what;
    }
    // An empty buffer with a null pointer must give an error as well, not a read.
    EXPECT_FALSE(msg::Decode(nullptr, 0).Ok());
}

// Random and mutated frames must decode or fail, never crash; run under ASan in CI
// for the full effect.
TEST(RoomsProtocol, RandomAndMutatedInputNeverCrashes) {
    // The fixed seed makes each run produce the same inputs, so a failure can be repeated.
    std::mt19937 random(1234);
    msg::CreateRoom create;
    create.name = "room";
    create.properties = {{"C0", Value(1)}, {"li", Value(ValueArray{Value(1), Value(2)})}};
    create.lobbyKeys = {"C0"};
    const auto seed = msg::Encode(create);
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> bytes;
        // Even rounds use 1 to 64 random bytes. Odd rounds alter a valid message, which gets
        // further into the decoder than pure noise usually does.
        if (i % 2 == 0) {
            bytes.resize(random() % 64 + 1);
            for (auto& b : bytes) {
                b = static_cast<std::uint8_t>(random());
            }
        } else {
            // Starts from a fresh copy each time, so changes do not pile up over the rounds.
            bytes = seed;
            // Up to three bytes change, as two writes may hit the same position or store the value
            // already there. Some altered frames may therefore still decode.
            for (int flips = 0; flips < 3; ++flips) {
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
        }
        decoded += msg::Decode(bytes.data(), bytes.size()).Ok() ? 1 : 0;
    }
    // This only demands that at least one input was rejected. The main check is that the loop
    // finishes.
    EXPECT_LT(decoded, 20000);
}

TEST(RoomsProtocol, DocumentationListsEveryMessageAndTheVersion) {
    // The environment variable takes precedence over the path compiled in, so the test can run
    // against a source tree in another place.
    const char* root = std::getenv("ZEPHURRA_SOURCE_DIR");
    if (root == nullptr) {
        root = ZEPHURRA_ROOMS_SOURCE_DIR;
    }
    std::ifstream in(std::string(root) + "/docs/rooms-protocol.md");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string doc = text.str();
    for (const std::string& name : msg::AllMessageNames()) {
        // The backquotes are part of the search, so a name does not count as documented merely
        // because a longer name contains it.
        EXPECT_NE(doc.find("`" + name + "`"), std::string::npos) << name;
    }
    // Changing kProtocolVersion makes this fail until the document states the new number.
    EXPECT_NE(doc.find("Protocol version: " + std::to_string(msg::kProtocolVersion)),
              std::string::npos);
}

}  // namespace
}  // namespace rooms
