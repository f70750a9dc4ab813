// libFuzzer target for the resource decoder. Each input is decoded twice: as a whole file
// (so header checks see hostile bytes), and as a payload sealed with a correct header of the
// kind its first byte picks (so mutations reach the payload parser past the checksum).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/resources/ResourceCodec.h"

namespace {

void DecodeAll(const uint8_t* data, size_t size) {
  std::string problem;
  (void)td::ResourceCodec::DecodeWorld(data, size, problem);
  (void)td::ResourceCodec::DecodeLevel(data, size, problem);
  (void)td::ResourceCodec::DecodeLevelMesh(data, size, problem);
  (void)td::ResourceCodec::DecodeLayers(data, size, problem);
  (void)td::ResourceCodec::DecodeOffice(data, size, problem);
  (void)td::ResourceCodec::DecodeSkins(data, size, problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeAll(data, size);
  if (size == 0) return 0;
  const uint16_t kind = static_cast<uint16_t>(1 + data[0] % 5);
  const uint8_t* payload = data + 1;
  const size_t payloadSize = size - 1;
  std::vector<uint8_t> file;
  auto put = [&](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(td::ResourceCodec::kMagic, 4);
  put(td::ResourceCodec::kVersion, 2);
  put(kind, 2);
  put(payloadSize, 8);
  put(td::ResourceCodec::Checksum(payload, payloadSize), 8);
  file.insert(file.end(), payload, payload + payloadSize);
  DecodeAll(file.data(), file.size());
  return 0;
}
