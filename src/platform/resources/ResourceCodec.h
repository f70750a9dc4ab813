// The binary resource format: a 24-byte header (magic "TDRS", version, kind, payload size,
// FNV-1a 64 checksum of the payload) and a little-endian payload. Decoding checks every
// one of these and every count and index, and reports the first problem in words; it never
// trusts a count before the bytes for it are there, so hostile input cannot make it allocate
// more than the file's own size warrants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/ResourceData.h"

namespace td {

class ResourceCodec {
 public:
  static constexpr uint32_t kMagic = 0x53524454u;  ///< "TDRS" read as a little-endian word
  static constexpr uint16_t kVersion = 2;          ///< 2: countries name their levels' bombs
  static constexpr size_t kHeaderSize = 24;

  static std::vector<uint8_t> Encode(const WorldData& world);
  static std::vector<uint8_t> Encode(const LevelData& level);
  static std::vector<uint8_t> Encode(const LevelMeshData& mesh);
  static std::vector<uint8_t> Encode(const LayerTable& layers);
  static std::vector<uint8_t> Encode(const OfficeData& office);
  static std::vector<uint8_t> Encode(const SkinCatalogueData& skins);
  static std::vector<uint8_t> Encode(const MapData& map);
  static std::vector<uint8_t> Encode(const ChestData& chest);

  /// Checks the header and returns the kind of the file; PROBLEM says why when it fails.
  static std::optional<ResourceKind> CheckHeader(const uint8_t* data, size_t size, std::string& problem);

  static std::optional<WorldData> DecodeWorld(const uint8_t* data, size_t size, std::string& problem);
  static std::optional<LevelData> DecodeLevel(const uint8_t* data, size_t size, std::string& problem);
  static std::optional<LevelMeshData> DecodeLevelMesh(const uint8_t* data, size_t size, std::string& problem);
  static std::optional<LayerTable> DecodeLayers(const uint8_t* data, size_t size, std::string& problem);
  /// An office of 1 to kMaxOfficeRooms rooms, each with at most kMaxOfficeFurniture pieces.
  static std::optional<OfficeData> DecodeOffice(const uint8_t* data, size_t size, std::string& problem);

  static constexpr size_t kMaxOfficeRooms = 16;
  static constexpr size_t kMaxOfficeFurniture = 32;
  static std::optional<SkinCatalogueData> DecodeSkins(const uint8_t* data, size_t size, std::string& problem);
  /// A board of 1 to kMaxMapContinents continents holding 1 to kMaxMapSpots spots in all, the
  /// spots numbered 0, 1, 2 ... in board order (a spot's place is its country id).
  static std::optional<MapData> DecodeMap(const uint8_t* data, size_t size, std::string& problem);

  static constexpr size_t kMaxMapContinents = 7;
  static constexpr size_t kMaxMapSpots = 30;
  static constexpr int kMaxMapPictureSize = 256;

  /// A chest whose parts split their wood from their metal inside their triangles, with a
  /// size, a lid turned back between 0 and 180 degrees and an opening of up to kMaxChestOpening
  /// seconds.
  static std::optional<ChestData> DecodeChest(const uint8_t* data, size_t size, std::string& problem);

  static constexpr float kMaxChestOpening = 5.0f;

  /// FNV-1a, 64 bits.
  static uint64_t Checksum(const uint8_t* data, size_t size);
};

}  // namespace td
