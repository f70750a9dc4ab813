// A file's bytes as a string and back, for tests that damage, copy or compare files.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace td {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace td
