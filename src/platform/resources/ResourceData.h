// The decoded content the game loads by resource path: plain data records for a country's
// scenery (WorldData), a level (LevelData), a level's static mesh (LevelMeshData), the office
// building (OfficeData), the world map board (MapData), the reward chest (ChestData), the layer
// table and the skin catalogue (SkinCatalogueData). The content
// builder fills them and the decoder gives them back unchanged; the round code instantiates
// scene nodes from them. Units are world units (about a metre).
#pragma once

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace td {

/// What a resource file holds; stored in its header.
enum class ResourceKind : uint16_t {
  world = 1,
  level = 2,
  levelMesh = 3,
  layers = 4,
  office = 5,
  skins = 6,
  map = 7,
  chest = 8
};

/// The break sound kinds, which are also the piece materials (their palettes and healths).
enum class MaterialKind : uint8_t { brick = 0, concrete = 1, generic = 2, glass = 3, metal = 4, wood = 5 };
constexpr int kMaterialCount = 6;

/// Bomb kinds as stored in bomb lists (gen, black, mul, ball, rocket, bonus); every kind may
/// appear in a level's list. The first five open with stars; the bonus kind needs no unlock.
constexpr int kBombKindCount = 6;
constexpr int kUnlockableBombKindCount = 5;

/// A flat-shaded triangle mesh: three vertices a triangle corner, colours as RGBA8 (0xAABBGGRR).
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<uint32_t> colors;
  std::vector<uint32_t> indices;  ///< three a triangle, each < positions.size()
};

/// A convex polyhedron: its corner points and the triangles of its surface (outward winding).
/// Points are relative to the owner's origin (a piece's or a cell's position).
struct HullData {
  uint32_t firstPoint = 0;  ///< into LevelData::hullPoints
  uint32_t pointCount = 0;
  uint32_t firstIndex = 0;  ///< into LevelData::hullIndices; indices are relative to firstPoint
  uint32_t indexCount = 0;
};

enum class ShapeKind : uint8_t { box = 0, hull = 1 };

/// A box (centred on the owner's origin) or a convex hull of LevelData::hulls.
struct ShapeData {
  ShapeKind kind = ShapeKind::box;
  glm::vec3 halfExtents{0.5f};  ///< for boxes; for hulls the half size of their bounds
  uint32_t hull = 0;            ///< index into LevelData::hulls when kind is hull
};

/// Piece flags.
constexpr uint8_t kPieceSlope = 1;         ///< sloped piece: support rays also try the slope directions
constexpr uint8_t kPieceMeshCollider = 2;  ///< collides with its convex mesh, not a box

/// One breakable piece of the structure, posed in the level's coordinates.
struct PieceData {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  ShapeData shape;
  MaterialKind material = MaterialKind::generic;
  uint8_t flags = 0;
  uint32_t color = 0xffffffffu;
  float health = 100.0f;
  float mass = 1.0f;       ///< kilograms-ish; the physics of a falling piece
  uint32_t firstCell = 0;  ///< into LevelData::cells
  uint32_t cellCount = 0;  ///< 4 to 16 fragment cells that fill the piece exactly
};

/// A fragment cell, posed in its piece's coordinates (cells are not rotated against their piece).
struct CellData {
  glm::vec3 position{0.0f};
  ShapeData shape;
  uint32_t color = 0xffffffffu;
  float health = 50.0f;
  float mass = 1.0f;
};

/// One bomb stack of a level's list.
struct BombStackData {
  int32_t bombType = 0;   ///< BombType: gen 0 .. rocket 4
  int32_t bombCount = 0;  ///< bombs to throw
};

/// A kill zone: an axis-aligned box that destroys whatever falls into it.
struct KillZoneData {
  glm::vec3 center{0.0f};
  glm::vec3 halfExtents{1.0f};
};

/// A movable or fixed prop on the props layer (crates, benches, lamp posts).
struct PropData {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 halfExtents{0.5f};
  uint32_t color = 0xffffffffu;
  float mass = 0.0f;  ///< 0: fixed
};

/// A gas barrel: an upright cylinder with its explosion settings.
struct BarrelData {
  glm::vec3 position{0.0f};  ///< centre of the cylinder
  float radius = 0.8f;       ///< of the cylinder
  float halfHeight = 1.2f;
  float health = 10.0f;
  float blastRadius = 18.0f;
  float blastDamage = 30.0f;
  float blastForce = 60.0f;
  uint32_t color = 0xff2020ddu;
};

/// A liquid blob: a ball of liquid released when the round starts.
struct LiquidData {
  glm::vec3 position{0.0f};
  float radius = 1.5f;
  uint32_t color = 0xffd08030u;
};

/// Where a bystander figure stands, and which way it first faces (degrees about +y).
struct FigureSpotData {
  glm::vec3 position{0.0f};
  float heading = 0.0f;
};

/// A level: its root data, its breakable pieces with their cells, and its props and hazards.
struct LevelData {
  int32_t country = 0;
  int32_t level = 0;
  std::string archetype;  ///< what the building is ("house", "skyscraper", ...), for logs and tools
  std::vector<BombStackData> bombs;
  std::vector<glm::vec3> cameraPath;  ///< control points of a closed spline around the building
  std::vector<KillZoneData> killZones;
  std::vector<PieceData> pieces;
  std::vector<CellData> cells;
  std::vector<HullData> hulls;
  std::vector<glm::vec3> hullPoints;
  std::vector<uint16_t> hullIndices;
  std::vector<PropData> props;
  std::vector<BarrelData> barrels;
  std::vector<LiquidData> liquids;
  std::vector<FigureSpotData> figures;
  glm::vec3 boundsMin{0.0f};  ///< bounds of the building's pieces
  glm::vec3 boundsMax{0.0f};
};

/// A static box collider of scenery or a level's mesh, on a layer of the layer table.
struct StaticBoxData {
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 halfExtents{0.5f};
  int32_t layer = 0;
};

/// A level's static mesh: plinth, pavement and fixtures that never break, with their colliders.
struct LevelMeshData {
  MeshData mesh;
  std::vector<StaticBoxData> colliders;
};

/// A country's scenery and look.
struct WorldData {
  int32_t country = 0;
  std::string name;
  MeshData mesh;                         ///< ground and surroundings
  std::vector<StaticBoxData> colliders;  ///< the ground on the terrain layer
  uint32_t skyColor = 0, equatorColor = 0, groundColor = 0, fogColor = 0;
  float fogDensity = 0.002f;
  glm::vec3 sunDirection{0.0f, -1.0f, 0.0f};  ///< direction the light travels
  uint32_t sunColor = 0xffffffffu;
  float clearRadius = 200.0f;  ///< no scenery within this distance of the origin (camera paths stay inside)
  /// Each level's bomb list, by level id: what choosing a level for a slot checks against the
  /// unlocked kinds, without loading the level.
  std::vector<std::vector<BombStackData>> levelBombs;
};

/// One piece of an office room's furniture: a small mesh around its own position, shown once
/// the upgrade it stands for has been bought.
struct OfficeFurnitureData {
  glm::vec3 position{0.0f};  ///< world position; the mesh's vertices are relative to it
  MeshData mesh;
};

/// One room of the office building.
struct OfficeRoomData {
  int32_t unlockScore = 0;        ///< stars that open the room
  glm::vec3 labelPosition{0.0f};  ///< where the room's floating label stands (world)
  glm::vec3 pickCenter{0.0f};     ///< the box a tap on the room hits (world, on the office's menu layer)
  glm::vec3 pickHalfExtents{1.0f};
  MeshData roof;                               ///< covers the room while it is closed (world coordinates)
  std::vector<OfficeFurnitureData> furniture;  ///< in the order the upgrades switch them on
};

/// A looping ambient effect of the office (a fountain, a roof vent's steam).
enum class OfficeEffectKind : uint8_t { fountain = 0, steam = 1 };
constexpr int kOfficeEffectKinds = 2;

struct OfficeEffectData {
  OfficeEffectKind kind = OfficeEffectKind::fountain;
  glm::vec3 position{0.0f};
};

/// The office building: a cutaway block of up to 16 rooms standing on its own grounds, far
/// above the levels' world (the sliding view's camera never sees them).
struct OfficeData {
  MeshData mesh;          ///< grounds, floors, walls and the garden, in world coordinates
  MeshData glass;         ///< the windows, drawn see-through
  int32_t menuLayer = 0;  ///< the layer the rooms' pick boxes are on (the menu-item layer)
  std::vector<OfficeRoomData> rooms;
  std::vector<OfficeEffectData> effects;
};

/// One country's spot on the world map board: a pin the player taps, with its price.
struct MapSpotData {
  int32_t country = 0;              ///< the country it stands for: its index among the board's spots
  int32_t price = 0;                ///< coins it costs (0 for the country the game starts in)
  glm::vec3 position{0.0f};         ///< the pin's foot (world): where its mesh stands and the camera glides
  glm::vec3 labelPosition{0.0f};    ///< where its floating label stands (world)
  glm::vec3 pickHalfExtents{1.0f};  ///< the box a tap hits, centred over the foot, on the menu layer
  float pickRise = 0.0f;            ///< the box's centre above the foot
};

/// One continent of the board: its land, the stars that open it, its picture and its spots.
struct MapContinentData {
  int32_t unlockScore = 0;        ///< stars at which it may be opened
  MeshData mesh;                  ///< the land and its small towns (world coordinates)
  glm::vec3 labelPosition{0.0f};  ///< where its label stands while it is closed (world)
  /// A top view for its unlock announcement: pictureSize x pictureSize RGBA8, bottom row first,
  /// transparent around the land.
  uint16_t pictureSize = 0;
  std::vector<uint32_t> picture;
  std::vector<MapSpotData> spots;  ///< in country order
};

/// The world map: a flat board of sea with its continents, far above the levels' world and the
/// office (the sliding view's camera sees neither).
struct MapData {
  MeshData mesh;          ///< the sea and the board around the continents (world coordinates)
  MeshData pin;           ///< a spot's pin around its foot, in light colours the spot's material tints
  int32_t menuLayer = 0;  ///< the layer of the spots' pick boxes (the menu-item layer)
  std::array<uint32_t, 2> continentColors{};  ///< tints of the land: 0 closed, 1 open
  std::array<uint32_t, 2> textColors{};       ///< spot labels: 0 normal, 1 selected
  /// Pin tints: 0 to buy, not affordable; 1 to buy and affordable; 2 bought; 3 the current country.
  std::array<uint32_t, 4> spotColors{};
  std::vector<MapContinentData> continents;  ///< in the order they open
};

/// One part of the chest model: flat-shaded triangles, the wood first (drawn with the chest
/// type's wood material), then from metalFirstIndex on the metal (the type's trim material).
/// The vertex colours are light and dark shades of white the materials tint.
struct ChestPartData {
  MeshData mesh;
  uint32_t metalFirstIndex = 0;  ///< a multiple of 3, at most the index count
};

/// How one chest type looks: its wood, its metal and how much the metal glows (0..1).
struct ChestLookData {
  uint32_t wood = 0xffffffffu;
  uint32_t trim = 0xffffffffu;
  float trimEmission = 0.0f;
};

constexpr int kChestLookCount = 5;  ///< common, rare, golden, epic, fantastic

/// The reward chest: a planked body and an arched lid that turns back about its hinge, the
/// looks of the five chest types and the lid's animation ("closed" at 0 degrees, "opening"
/// over openingSeconds, "open" at lidOpenDegrees). Model units: the body stands on y = 0,
/// centred on x and z, its front toward -z.
struct ChestData {
  ChestPartData body;
  ChestPartData lid;          ///< around its hinge: the lid's origin
  glm::vec3 hinge{0.0f};      ///< where the lid's origin sits on the body
  glm::vec3 size{1.0f};       ///< width, height and depth of the closed chest (its pick box)
  float lidOpenDegrees = 90;  ///< how far the open lid is turned back
  float openingSeconds = 0.5f;
  std::array<ChestLookData, kChestLookCount> looks{};
};

constexpr int kLayerCount = 32;

/// Physics layers, which layers collide, and the level manager's six masks.
struct LayerTable {
  std::array<std::string, kLayerCount> names;    ///< "" for an unused layer
  std::array<uint32_t, kLayerCount> collides{};  ///< bit j of entry i: layers i and j collide
  uint32_t layerMaskPutBomb = 0;
  uint32_t layerMaskObject = 0;
  uint32_t layerMaskTerrain = 0;
  uint32_t layerMaskDamage = 0;
  uint32_t layerMenuItem = 0;
  uint32_t layerDetonator = 0;

  /// Index of the layer called NAME, or -1.
  int Find(const std::string& name) const {
    for (int i = 0; i < kLayerCount; ++i) {
      if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
  }
};

/// Skin types of the catalogue: the bomb kinds gen .. rocket (0 to 4), then the hands (5).
constexpr int kSkinTypeCount = 6;
/// The most skins one type may have: the save keeps their ownership in 64 columns a type.
constexpr int kMaxSkinsPerType = 64;
/// The largest side of a skin's pattern image, in pixels.
constexpr int kMaxSkinPatternSize = 128;

/// How a skin that is not owned is obtained: free with a tap (ads), or bought with coins.
enum class SkinUnlock : uint8_t { ads = 0, coins = 1 };

/// One skin: the look a bomb kind's body or the gloves take, and how it is obtained.
struct SkinData {
  std::string name;  ///< for logs and tools ("Police", "Lava")
  SkinUnlock unlock = SkinUnlock::coins;
  int32_t price = 0;              ///< coins, for SkinUnlock::coins
  uint32_t color = 0xffffffffu;   ///< multiplies the pattern and the model's shades (RGBA8, 0xAABBGGRR)
  float emission = 0.0f;          ///< 0..1: how much of the colour shows unlit (glowing skins)
  uint16_t patternSize = 0;       ///< side of the square pattern image; 0: a plain colour
  std::vector<uint32_t> pattern;  ///< patternSize x patternSize RGBA8, bottom row first, tiled over the body
  /// A small change to the model (spikes, a crown, a watch), in the type's model coordinates
  /// with its own colours; empty when the skin has none.
  MeshData decor;
};

/// Every skin of every type; skin 0 of each type is the look it starts with.
struct SkinCatalogueData {
  std::array<std::vector<SkinData>, kSkinTypeCount> types;
};

}  // namespace td
