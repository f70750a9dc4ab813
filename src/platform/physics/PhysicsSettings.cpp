/*
 * Keeps the layer collision matrix as one 32-bit row per layer and fills it from JSON.
 * SetLayersCollide writes both halves of a pair, which keeps the matrix symmetric, and
 * LoadLayerMatrix makes its changes through it. Loading starts from the current matrix, so pairs
 * the JSON leaves out stay as they were.
 */
#include "platform/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include "platform/system/Log.h"

namespace td {

PhysicsSettings::PhysicsSettings() {
  for (uint32_t& row : layerCollisions) row = 0xffffffffu;
}

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::Warning("physics: layer pair (%d, %d) is out of range 0..31", a, b);
    return;
  }
  if (collide) {
    // Layers 2 and 5 set bit 5 of row 2 and bit 2 of row 5, so LayersCollide gives the same answer
    // in either order.
    layerCollisions[a] |= 1u << b;
    layerCollisions[b] |= 1u << a;
  } else {
    layerCollisions[a] &= ~(1u << b);
    layerCollisions[b] &= ~(1u << a);
  }
}

bool PhysicsSettings::LoadLayerMatrix(const nlohmann::json& json, const char* source) {
  // Returns before any pair is touched. Later problems only clear ok: the usable cells still take
  // effect although the result is false.
  if (!json.is_object() || !json.contains("matrix") || !json["matrix"].is_array()) {
    Log::Warning("%s: the layer matrix needs {\"matrix\": [rows]}; every layer pair keeps colliding", source);
    return false;
  }
  const nlohmann::json& rows = json["matrix"];
  bool ok = true;
  if (rows.size() > static_cast<size_t>(kLayerCount)) {
    Log::Warning("%s: %zu rows in the layer matrix, only the first 32 are read", source, rows.size());
    ok = false;
  }
  // Read every cell first, then combine the two halves: a pair collides only if both agree.
  int cells[kLayerCount][kLayerCount];
  for (auto& row : cells) {
    // -1 marks a cell that was not given, as distinct from 0, which forbids the pair.
    for (int& cell : row) cell = -1;
  }
  for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kLayerCount); ++i) {
    const nlohmann::json& row = rows[i];
    if (!row.is_array()) {
      Log::Warning("%s: layer matrix row %zu is not an array; skipped", source, i);
      ok = false;
      continue;
    }
    if (row.size() > static_cast<size_t>(kLayerCount)) {
      Log::Warning("%s: layer matrix row %zu has %zu cells, only the first 32 are read", source, i, row.size());
      ok = false;
    }
    for (size_t j = 0; j < row.size() && j < static_cast<size_t>(kLayerCount); ++j) {
      const nlohmann::json& cell = row[j];
      if (cell.is_boolean()) {
        cells[i][j] = cell.get<bool>() ? 1 : 0;
      } else if (cell.is_number_integer() && (cell.get<int64_t>() == 0 || cell.get<int64_t>() == 1)) {
        cells[i][j] = static_cast<int>(cell.get<int64_t>());
      } else {
        Log::Warning("%s: layer matrix cell [%zu][%zu] is not a boolean or 0/1; kept", source, i, j);
        ok = false;
      }
    }
  }
  for (int i = 0; i < kLayerCount; ++i) {
    for (int j = i; j < kLayerCount; ++j) {
      const int a = cells[i][j];
      const int b = cells[j][i];
      if (a < 0 && b < 0) continue;
      if (a >= 0 && b >= 0 && a != b) {
        Log::Warning("%s: layer matrix disagrees on layers %d and %d; they do not collide", source, i, j);
        ok = false;
      }
      // A missing cell (-1) counts as agreement, so the given one decides: [[1, 0]] stops layers 0
      // and 1 from colliding without a second row.
      SetLayersCollide(i, j, a != 0 && b != 0);
    }
  }
  return ok;
}

}  // namespace td
