// Resource: the decoded content of one resource path, shared by everyone who asked for it.
// The loader's cache holds one reference; "release unused resources" drops the ones no one
// else holds.
#pragma once

#include <string>
#include <variant>

#include "platform/resources/ResourceData.h"

namespace td {

struct Resource {
  std::string path;  ///< the resource path it was loaded by ("Levels/cntr00/lvl0")
  std::variant<WorldData, LevelData, LevelMeshData, LayerTable, OfficeData, SkinCatalogueData, MapData, ChestData> data;

  ResourceKind kind() const { return static_cast<ResourceKind>(data.index() + 1); }
  const WorldData* world() const { return std::get_if<WorldData>(&data); }
  const LevelData* level() const { return std::get_if<LevelData>(&data); }
  const LevelMeshData* levelMesh() const { return std::get_if<LevelMeshData>(&data); }
  const LayerTable* layers() const { return std::get_if<LayerTable>(&data); }
  const OfficeData* office() const { return std::get_if<OfficeData>(&data); }
  const SkinCatalogueData* skins() const { return std::get_if<SkinCatalogueData>(&data); }
  const MapData* map() const { return std::get_if<MapData>(&data); }
  const ChestData* chest() const { return std::get_if<ChestData>(&data); }
};

}  // namespace td
