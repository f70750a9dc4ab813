// The resource format: cooked files decode to what was encoded, and every kind of damage
// (magic, version, kind, size, checksum, counts, indices) is refused with its reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/resources/ResourceCodec.h"

namespace td {
namespace {

// Stream buffer iterators copy the raw bytes without skipping white space. A file that cannot be
// opened gives an empty vector, which the decoder then refuses as shorter than the header.
std::vector<uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Supplies a valid level for the tests to damage. ASSERT macros need a function returning void, so
// a decode failure is only recorded here and an empty level returned.
LevelData TestLevel() {
  const std::vector<uint8_t> bytes = ReadBytes(std::string(TD_TEST_CONTENT) + "/Levels/cntr00/lvl2.tdr");
  std::string problem;
  std::optional<LevelData> level = ResourceCodec::DecodeLevel(bytes.data(), bytes.size(), problem);
  EXPECT_TRUE(level) << problem;
  return level.value_or(LevelData{});
}

// Re-seals a damaged payload with a correct checksum, so only the deeper checks can catch it.
std::vector<uint8_t> Reseal(std::vector<uint8_t> bytes) {
  // The sum covers the payload alone; the header that stores it is left out.
  const uint64_t sum =
      ResourceCodec::Checksum(bytes.data() + ResourceCodec::kHeaderSize, bytes.size() - ResourceCodec::kHeaderSize);
  // The checksum sits in bytes 16 to 23, lowest byte first: a sum of 0x0102 puts 0x02 in byte 16
  // and 0x01 in byte 17.
  for (int i = 0; i < 8; ++i) bytes[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
  return bytes;
}

// Comparing bytes rather than fields also catches anything the decoder reads but drops, and any
// change in the order or width in which the encoder writes.
TEST(ResourceCodec, CookedFilesDecodeAndEncodeBackToTheSameBytes) {
  const std::string root = TD_TEST_CONTENT;
  for (const char* path : {"/Levels/cntr00/lvl0.tdr", "/Levels/cntr01/lvl2.tdr"}) {
    const std::vector<uint8_t> bytes = ReadBytes(root + path);
    std::string problem;
    const std::optional<LevelData> level = ResourceCodec::DecodeLevel(bytes.data(), bytes.size(), problem);
    ASSERT_TRUE(level) << path << ": " << problem;
    EXPECT_EQ(ResourceCodec::Encode(*level), bytes) << path;
    EXPECT_FALSE(level->pieces.empty());
  }
  const std::vector<uint8_t> world = ReadBytes(root + "/Worlds/world00.tdr");
  std::string problem;
  const std::optional<WorldData> decoded = ResourceCodec::DecodeWorld(world.data(), world.size(), problem);
  ASSERT_TRUE(decoded) << problem;
  EXPECT_EQ(ResourceCodec::Encode(*decoded), world);
  EXPECT_EQ(decoded->name, "Greenfield");
}

// The cases run from the outside in: raw header damage first, then payloads whose checksum is
// right but whose contents break a rule. Each must fail for its own reason, since a refusal by an
// earlier check would leave the intended one untested.
TEST(ResourceCodec, DamagedFilesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = ResourceCodec::Encode(TestLevel());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  // Applies a change to a fresh copy of the good bytes, so the cases stay independent.
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  cases.push_back({"empty", {}, "shorter than the header"});
  // Flipping all the bits changes the byte whatever it held.
  cases.push_back({"magic", with([](auto& b) { b[0] ^= 0xff; }), "bad magic"});
  // Byte 4 is the low byte of the two-byte version, and byte 6 below is the low byte of the kind.
  cases.push_back({"version", with([](auto& b) { b[4] = 9; }), "version 9"});
  cases.push_back({"kind", with([](auto& b) { b[6] = 77; }), "unknown kind"});
  // The header is untouched and still announces ten bytes more than the file now has.
  cases.push_back({"truncated", with([](auto& b) { b.resize(b.size() - 10); }), "payload size"});
  // A single flipped bit in the middle of the payload; the size still agrees, so only the checksum
  // can notice.
  cases.push_back({"checksum", with([](auto& b) { b[b.size() / 2] ^= 0x40; }), "checksum"});
  // A count far beyond the file (the first array after the archetype name: the bomb stacks).
  cases.push_back({"count", Reseal(with([](auto& b) {
                     // Skips eight bytes of payload, the four-byte length of the name, and the
                     // name itself. With a 24-byte header and a five-letter name that is 24 + 8 +
                     // 4 + 5 = 41. Only the low byte of the length is read, so this holds for
                     // names under 256 bytes.
                     const size_t at = ResourceCodec::kHeaderSize + 8 + 4 + b[ResourceCodec::kHeaderSize + 8];
                     // The highest byte of the four-byte count, which makes it at least
                     // 0x7f000000, over two thousand million entries.
                     b[at + 3] = 0x7f;
                   })),
                   "larger than the file"});
  // From here on the damage is made in the structure and then encoded. The encoder writes such
  // values as they are, under a correct checksum, so the decoder's own checks have to find them.
  LevelData badCell = TestLevel();
  // One past the last cell, the smallest start from which a piece with cells must run off the end.
  badCell.pieces[0].firstCell = static_cast<uint32_t>(badCell.cells.size());
  cases.push_back({"cell index", ResourceCodec::Encode(badCell), "has cells"});
  LevelData badHull = TestLevel();
  // The comma joins both assignments into the loop's single statement: each cell becomes a hull
  // with an index far beyond any table.
  for (CellData& cell : badHull.cells) cell.shape.kind = ShapeKind::hull, cell.shape.hull = 1u << 30;
  cases.push_back({"hull index", ResourceCodec::Encode(badHull), "refers to hull"});
  LevelData badBomb = TestLevel();
  badBomb.bombs[0].bombType = 5;  // the bonus kind has no unlock entry to check a list against
  cases.push_back({"bomb kind", ResourceCodec::Encode(badBomb), "bomb stack 0"});
  LevelData noPieces = TestLevel();
  noPieces.pieces.clear();
  cases.push_back({"no pieces", ResourceCodec::Encode(noPieces), "no pieces"});
  // A well-formed file of a known kind, unlike the unknown kind above, handed to the wrong
  // decoder.
  cases.push_back({"wrong kind", ResourceCodec::Encode(LevelMeshData{}), "was expected"});

  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(ResourceCodec::DecodeLevel(c.bytes.data(), c.bytes.size(), problem)) << c.name;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
  }
}

TEST(ResourceCodec, NonFiniteNumbersAndBadMeshIndicesAreRefused) {
  LevelMeshData mesh;
  // The smallest useful mesh, one triangle, with a normal and a colour for each of its three
  // vertices. It has to decode as it stands, so that the two refusals below can be put down to the
  // single value changed.
  mesh.mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.mesh.normals.assign(3, {0, 0, 1});
  mesh.mesh.colors.assign(3, 0xffffffffu);
  mesh.mesh.indices = {0, 1, 2};
  mesh.colliders.push_back({{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}, 8});
  std::string problem;
  std::vector<uint8_t> bytes = ResourceCodec::Encode(mesh);
  EXPECT_TRUE(ResourceCodec::DecodeLevelMesh(bytes.data(), bytes.size(), problem)) << problem;

  // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
  mesh.mesh.indices[2] = 3;
  bytes = ResourceCodec::Encode(mesh);
  EXPECT_FALSE(ResourceCodec::DecodeLevelMesh(bytes.data(), bytes.size(), problem));
  EXPECT_NE(problem.find("out of range"), std::string::npos) << problem;

  // The index is repaired first, so the NaN is the only fault left.
  mesh.mesh.indices[2] = 2;
  mesh.mesh.positions[1].x = std::numeric_limits<float>::quiet_NaN();
  bytes = ResourceCodec::Encode(mesh);
  EXPECT_FALSE(ResourceCodec::DecodeLevelMesh(bytes.data(), bytes.size(), problem));
  EXPECT_NE(problem.find("not finite"), std::string::npos) << problem;
}

// First the cooked office must survive a round trip, then each case damages a copy of it and names
// the message expected.
TEST(ResourceCodec, TheOfficeDecodesBackToItsBytesAndRefusesWhatTheRoomsCannotHold) {
  const std::vector<uint8_t> bytes = ReadBytes(std::string(TD_TEST_CONTENT) + "/Office/office.tdr");
  std::string problem;
  const std::optional<OfficeData> office = ResourceCodec::DecodeOffice(bytes.data(), bytes.size(), problem);
  ASSERT_TRUE(office) << problem;
  EXPECT_EQ(ResourceCodec::Encode(*office), bytes);
  ASSERT_EQ(office->rooms.size(), 3u);
  EXPECT_EQ(office->rooms[1].furniture.size(), 1u);

  struct Case {
    const char* name;
    void (*damage)(OfficeData&);
    const char* reason;
  };
  // Rooms and furniture are numbered from zero in the messages. The bad furniture mesh gets one
  // lone index that is also far out of range, so the case asks only for the place to be named, not
  // for which of the two faults was reported.
  const Case cases[] = {
      {"no rooms", [](OfficeData& o) { o.rooms.clear(); }, "office has 0 rooms"},
      {"seventeen rooms", [](OfficeData& o) { o.rooms.resize(17, o.rooms[0]); }, "office has 17 rooms"},
      {"too much furniture", [](OfficeData& o) { o.rooms[0].furniture.resize(33, o.rooms[0].furniture[0]); },
       "33 pieces of furniture"},
      {"a bad furniture mesh", [](OfficeData& o) { o.rooms[2].furniture[1].mesh.indices.push_back(1u << 30); },
       "office room 2 furniture 1"},
      {"an empty pick box", [](OfficeData& o) { o.rooms[1].pickHalfExtents.y = 0.0f; }, "empty pick box"},
      {"a negative threshold", [](OfficeData& o) { o.rooms[1].unlockScore = -4; }, "needs -4 stars"},
      {"a layer out of range", [](OfficeData& o) { o.menuLayer = 40; }, "menu layer 40"},
  };
  for (const Case& c : cases) {
    OfficeData damaged = *office;
    c.damage(damaged);
    const std::vector<uint8_t> encoded = ResourceCodec::Encode(damaged);
    EXPECT_FALSE(ResourceCodec::DecodeOffice(encoded.data(), encoded.size(), problem)) << c.name;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
  }
  // Another kind's file is not an office.
  const std::vector<uint8_t> level = ResourceCodec::Encode(TestLevel());
  // Valid bytes of a level, so it is the kind and not damage that must be refused.
  EXPECT_FALSE(ResourceCodec::DecodeOffice(level.data(), level.size(), problem));
}

// The same scheme as for the office: an exact round trip, then one change at a time to a decoded
// copy.
TEST(ResourceCodec, SkinCataloguesRoundTripAndOnesTheSaveCannotHoldAreRefused) {
  const std::vector<uint8_t> bytes = ReadBytes(std::string(TD_TEST_CONTENT) + "/Skins/catalogue.tdr");
  std::string problem;
  const std::optional<SkinCatalogueData> catalogue = ResourceCodec::DecodeSkins(bytes.data(), bytes.size(), problem);
  ASSERT_TRUE(catalogue) << problem;
  EXPECT_EQ(ResourceCodec::Encode(*catalogue), bytes);

  struct Case {
    const char* name;
    void (*change)(SkinCatalogueData&);
    const char* reason;
  };
  // The expected text spells out 65, which is kMaxSkinsPerType + 1 for a limit of 64; a new limit
  // means a new text. The pattern loses only its last entry, so being one short must already be
  // enough.
  const Case cases[] = {
      {"more than the save holds", [](SkinCatalogueData& c) { c.types[2].resize(kMaxSkinsPerType + 1, c.types[2][0]); },
       "skin type 2 has 65 skins"},
      {"a type without skins", [](SkinCatalogueData& c) { c.types[5].clear(); }, "skin type 5 has 0 skins"},
      {"a short pattern", [](SkinCatalogueData& c) { c.types[0][1].pattern.pop_back(); },
       "skin type 0 skin 1: pattern"},
      {"a decor index past its mesh", [](SkinCatalogueData& c) { c.types[0][1].decor.indices[0] = 1u << 30; },
       "skin type 0 skin 1"},
  };
  for (const Case& c : cases) {
    SkinCatalogueData changed = *catalogue;
    c.change(changed);
    const std::vector<uint8_t> encoded = ResourceCodec::Encode(changed);
    EXPECT_FALSE(ResourceCodec::DecodeSkins(encoded.data(), encoded.size(), problem)) << c.name;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
  }
}

}  // namespace
}  // namespace td
