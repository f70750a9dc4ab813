/*
 * Holds the skins' looks and prices and applies the rules of owning and wearing them, while
 * ownership, worn ids and coins stay in GameData. Awake fills plain looks first, then the loader's
 * replies replace them through Load and LoadChest, which raise the ready events. A tile's tap goes
 * through Action, which pays if needed, then calls UnlockSkin before WearSkin, because WearSkin
 * refuses a skin not owned. The lookups answer a bad id with a default. The state's arrays carry
 * no flag of their own here: each write to them sets the matching Changed flag by hand.
 */
#include "core/SkinsManager.h"

#include <algorithm>

#include "core/CurrencyManager.h"
#include "core/GameData.h"
#include "core/ResourcePaths.h"
#include "core/SpriteManager.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/ContentScene.h"
#include "platform/resources/ResourceData.h"
#include "platform/resources/ResourceLoader.h"
#include "platform/scene/Scene.h"
#include "platform/system/Assert.h"
#include "platform/system/Log.h"
#include "platform/system/Random.h"

namespace td {
namespace {

// Load walks the catalogue's types and the manager's with one index, so a difference between the
// two counts has to stop the build.
static_assert(SkinsManager::kSkinTypes == kSkinTypeCount, "the catalogue's types are the manager's");
// Load cuts a type at kSkinsPerCategory; with the two limits equal, a catalogue within its own
// maximum loses nothing.
static_assert(GameData::kSkinsPerCategory == kMaxSkinsPerType, "the save holds every skin the catalogue may have");

/// The preview's silhouette of a skin not owned: a dark blue-grey, lit as any other.
constexpr glm::vec4 kInactiveColor{0.20f, 0.23f, 0.33f, 1.0f};
constexpr int kBonusKind = static_cast<int>(BombType::bonus);

// The material is named after its place, so type 2, id 5 gives "skin2_5". The texture is made only
// for a skin with a pattern, and the emission is set only above zero.
std::shared_ptr<Material> MakeMaterial(const SkinData& skin, int type, int id) {
  auto material = std::make_shared<Material>(ContentScene::ToColor(skin.color),
                                             "skin" + std::to_string(type) + "_" + std::to_string(id));
  if (skin.patternSize > 0) {
    Image image;
    image.width = image.height = skin.patternSize;
    // Four values a pixel: pixel 3 fills places 12 to 15. The buffer follows the pattern's length,
    // so the pattern must hold patternSize * patternSize entries to match the image's width and
    // height.
    image.pixels.resize(skin.pattern.size() * 4);
    for (size_t i = 0; i < skin.pattern.size(); ++i) {
      const Color32 c = ContentScene::ToColor32(skin.pattern[i]);
      for (int k = 0; k < 4; ++k) image.pixels[i * 4 + static_cast<size_t>(k)] = c[k];
    }
    // Repeat wrapping tiles the pattern where a model's texture coordinates run past 0..1.
    material->mainTexture = std::make_shared<Texture>(std::move(image), TextureFilter::bilinear, TextureWrap::repeat);
  }
  if (skin.emission > 0.0f) material->SetFloat("_Emission", skin.emission);
  return material;
}

// The plain box of a chest whose model is missing: the proportions of the usual chest, its lid
// a flat board on top; every type in the same brown wood and grey metal.
constexpr glm::vec3 kPlainChest{2.4f, 2.0f, 1.6f};
// Part of the chest's full height, not added to it: the body takes 2.0 - 0.3 = 1.7.
constexpr float kPlainLid = 0.3f;
constexpr uint32_t kPlainWood = 0xff2a5585u, kPlainTrim = 0xff857a75u;

/// A box from LO to HI of white flat-shaded triangles into MESH.
void PlainBox(MeshData& mesh, const glm::vec3& lo, const glm::vec3& hi) {
  // Bit 0 of a corner's index picks hi.x, bit 1 hi.y and bit 2 hi.z: corner 5 is hi.x, lo.y, hi.z.
  // The faces below rely on this numbering.
  const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                          {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  // Each face counter-clockwise seen from outside, with its normal.
  const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  // In the order of the faces: face 0 uses corners 0, 4, 6 and 2, all at lo.x, hence -1 on x.
  const glm::vec3 normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    // Splits the face into two triangles of the same winding. Corners are not shared, as each face
    // needs its own normal, so a box adds 36 vertices and 36 indices.
    for (int k : {0, 1, 2, 0, 2, 3}) {
      // Read before the position is added, so it names the vertex about to be pushed; it also lets
      // a box follow others in the same mesh.
      mesh.indices.push_back(static_cast<uint32_t>(mesh.positions.size()));
      mesh.positions.push_back(c[faces[f][k]]);
      mesh.normals.push_back(normals[f]);
      mesh.colors.push_back(0xffffffffu);
    }
  }
}

/// PART as a renderable mesh: the wood its first sub-mesh, the metal its second.
std::shared_ptr<Mesh> ChestMesh(const ChestPartData& part, const char* name) {
  std::shared_ptr<Mesh> mesh = ContentScene::ToMesh(part.mesh);
  mesh->name = name;
  const auto count = static_cast<uint32_t>(part.mesh.indices.size());
  // The metal takes what the wood leaves: with 36 indices and metalFirstIndex 36 its range is
  // empty. metalFirstIndex must not exceed the count, or the unsigned subtraction wraps.
  mesh->SetSubMeshes({SubMesh{0, part.metalFirstIndex}, SubMesh{part.metalFirstIndex, count - part.metalFirstIndex}});
  return mesh;
}

/// The body and the lid on its hinge in one part, the wood of both first (the snapshots' model).
ChestPartData ClosedChest(const ChestData& chest) {
  ChestPartData out;
  MeshData& m = out.mesh;
  // Writes a new vertex for each index in the range, so joining two meshes needs no renumbering; a
  // vertex shared by several triangles is copied for each of them.
  auto copy = [&m](const ChestPartData& from, uint32_t first, uint32_t end, const glm::vec3& offset) {
    for (uint32_t i = first; i < end; ++i) {
      const uint32_t v = from.mesh.indices[i];
      m.indices.push_back(static_cast<uint32_t>(m.positions.size()));
      m.positions.push_back(from.mesh.positions[v] + offset);
      m.normals.push_back(from.mesh.normals[v]);
      m.colors.push_back(from.mesh.colors[v]);
    }
  };
  const auto bodyEnd = static_cast<uint32_t>(chest.body.mesh.indices.size());
  const auto lidEnd = static_cast<uint32_t>(chest.lid.mesh.indices.size());
  copy(chest.body, 0, chest.body.metalFirstIndex, glm::vec3(0.0f));
  // The lid's vertices are about its hinge, so adding the hinge's place sets it shut on the body.
  copy(chest.lid, 0, chest.lid.metalFirstIndex, chest.hinge);
  // Must stand between the wood and the metal copies, as all indices so far are wood. For the
  // plain box this is 36 + 36 = 72, and the metal copies add nothing.
  out.metalFirstIndex = static_cast<uint32_t>(m.indices.size());
  copy(chest.body, chest.body.metalFirstIndex, bodyEnd, glm::vec3(0.0f));
  copy(chest.lid, chest.lid.metalFirstIndex, lidEnd, chest.hinge);
  return out;
}

}  // namespace

SkinsManager* SkinsManager::Instance = nullptr;

// The fallbacks come before the requests, so every lookup has an answer while the content is on
// its way and no reply can be overwritten by a plain look.
void SkinsManager::Awake() {
  Instance = this;
  mat_inactive = std::make_shared<Material>(kInactiveColor, "skin_inactive");
  decorMaterial_ = std::make_shared<Material>(glm::vec4(1.0f), "skin_decor");
  LoadFallback();
  LoadChestFallback();
  if (ResourceLoader* loader = scene().GetSystem<ResourceLoader>()) {
    loader->Request(paths::kChest, [this](std::shared_ptr<const Resource> resource) {
      // OnDestroy clears Instance, so a late reply ends here before it touches a member.
      if (Instance != this) return;
      if (resource != nullptr && resource->chest() != nullptr) {
        LoadChest(*resource->chest());
      } else {
        Log::Warning("SkinsManager: the chest model (%s) is missing or damaged; the chests are plain boxes",
                     paths::kChest);
        // A failed load counts as loaded too: the plain box is then final, and whoever waits for
        // the chest must be let go.
        chestLoaded_ = true;
        chestModelReady.Raise();
      }
    });
    loader->Request(paths::kSkinCatalogue, [this](std::shared_ptr<const Resource> resource) {
      if (Instance != this) return;  // the manager went before its catalogue came
      if (resource != nullptr && resource->skins() != nullptr) {
        Load(*resource->skins());
      } else {
        Log::Warning("SkinsManager: no skin catalogue at '%s'; every type keeps its classic look only",
                     paths::kSkinCatalogue);
        // Load does not run on this path, so a saved worn id above 0 stays in the state; WornSkin
        // reports it as 0, since the type has one skin only.
        loaded_ = true;
        catalogueReady.Raise();
      }
    });
  } else {
    // A scene without content (a test of one part) plays with the classic looks.
    loaded_ = true;
    // Neither ready event is raised on this branch; code that waits for one should ask
    // catalogueLoaded or chestModelLoaded first.
    chestLoaded_ = true;
  }
}

void SkinsManager::OnDestroy() {
  // A manager that a newer one has already replaced must not clear the newer one's entry.
  if (Instance == this) Instance = nullptr;
}

// The five vectors of a type run in parallel by skin id, so whoever adds a skin, here or in Load,
// must push to all five.
void SkinsManager::LoadFallback() {
  for (int t = 0; t < kSkinTypes; ++t) {
    SkinObjects& type = skins[static_cast<size_t>(t)];
    type = SkinObjects{};
    type.mat.push_back(std::make_shared<Material>(glm::vec4(1.0f), "skin" + std::to_string(t) + "_0"));
    type.decor.push_back(nullptr);
    type.type_unlock.push_back(SkinUnlockType::coins);
    type.unlock_value.push_back(0);
    type.names.push_back("Classic");
  }
}

void SkinsManager::LoadChestFallback() {
  ChestData plain;
  // Centred on x and z with its floor at y 0: x from -1.2 to 1.2, y from 0 to 1.7, z from -0.8 to
  // 0.8.
  PlainBox(plain.body.mesh, glm::vec3(-0.5f * kPlainChest.x, 0.0f, -0.5f * kPlainChest.z),
           glm::vec3(0.5f * kPlainChest.x, kPlainChest.y - kPlainLid, 0.5f * kPlainChest.z));
  // Built about the hinge, so z runs from -1.6 to 0. With the hinge at y 1.7 and z 0.8 the closed
  // lid covers z -0.8 to 0.8 and ends at y 2.0, flush with the body.
  PlainBox(plain.lid.mesh, glm::vec3(-0.5f * kPlainChest.x, 0.0f, -kPlainChest.z),
           glm::vec3(0.5f * kPlainChest.x, kPlainLid, 0.0f));
  // No metal: the second sub-meshes are empty.
  plain.body.metalFirstIndex = static_cast<uint32_t>(plain.body.mesh.indices.size());
  plain.lid.metalFirstIndex = static_cast<uint32_t>(plain.lid.mesh.indices.size());
  plain.hinge = glm::vec3(0.0f, kPlainChest.y - kPlainLid, 0.5f * kPlainChest.z);
  plain.size = kPlainChest;
  plain.lidOpenDegrees = 100.0f;
  plain.openingSeconds = 0.5f;
  for (ChestLookData& look : plain.looks) look = ChestLookData{kPlainWood, kPlainTrim, 0.0f};
  // chestLoaded_ is left alone and no event is raised, as the box may yet be replaced by the
  // content's chest.
  TakeChest(plain);
  chest_model.fromContent = false;
}

void SkinsManager::LoadChest(const ChestData& data) {
  TakeChest(data);
  chest_model.fromContent = true;
  chestLoaded_ = true;
  // Raised last, because handlers run inside it and read the model, the materials and the flags.
  chestModelReady.Raise();
}

// Makes new meshes and materials on each call, so code that kept the earlier pointers still holds
// the old objects and must fetch the new ones after chestModelReady.
void SkinsManager::TakeChest(const ChestData& data) {
  chest_model.body = ChestMesh(data.body, "chest_body");
  chest_model.lid = ChestMesh(data.lid, "chest_lid");
  chest_model.hinge = data.hinge;
  chest_model.size = data.size;
  chest_model.lidOpenDegrees = data.lidOpenDegrees;
  chest_model.openingSeconds = data.openingSeconds;
  mesh_chest = ChestMesh(ClosedChest(data), "chest");
  for (size_t t = 0; t < static_cast<size_t>(kChestTypes); ++t) {
    const ChestLookData& look = data.looks[t];
    mat_chests[t] = std::make_shared<Material>(ContentScene::ToColor(look.wood), "chest_wood" + std::to_string(t));
    mat_chest_trims[t] = std::make_shared<Material>(ContentScene::ToColor(look.trim), "chest_trim" + std::to_string(t));
    if (look.trimEmission > 0.0f) mat_chest_trims[t]->SetFloat("_Emission", look.trimEmission);
  }
}

void SkinsManager::Load(const SkinCatalogueData& data) {
  for (int t = 0; t < kSkinTypes; ++t) {
    const std::vector<SkinData>& from = data.types[static_cast<size_t>(t)];
    if (from.empty()) continue;  // the decoder refuses this; a hand-made catalogue keeps the fallback
    SkinObjects& type = skins[static_cast<size_t>(t)];
    // Drops the fallback's skin 0; without this the pushes below would land after it and shift
    // every id by one.
    type = SkinObjects{};
    // The first skins win: of 80 with a limit of 64, ids 0 to 63 are kept.
    const size_t count = std::min(from.size(), static_cast<size_t>(GameData::kSkinsPerCategory));
    if (count < from.size()) {
      Log::Warning("SkinsManager: skin type %d has %zu skins; the save holds %d, the rest are left out", t, from.size(),
                   GameData::kSkinsPerCategory);
    }
    for (size_t i = 0; i < count; ++i) {
      const SkinData& skin = from[i];
      type.mat.push_back(MakeMaterial(skin, t, static_cast<int>(i)));
      // A skin without a model change still gets an entry, which keeps decor in step with the ids.
      type.decor.push_back(skin.decor.positions.empty() ? nullptr : ContentScene::ToMesh(skin.decor));
      type.type_unlock.push_back(skin.unlock == SkinUnlock::ads ? SkinUnlockType::ads : SkinUnlockType::coins);
      // A negative price would pass Action's balance check and hand DeductCoins a negative sum, so
      // it becomes 0.
      type.unlock_value.push_back(std::max(0, skin.price));
      type.names.push_back(skin.name);
    }
  }
  // The saved worn skin must be one the catalogue has and the player owns; ownership itself is
  // kept as it is, whatever the catalogue holds.
  if (GameData* state = GameData::data) {
    for (int t = 0; t < kSkinTypes && t < static_cast<int>(state->cur_skin.size()); ++t) {
      const int worn = state->cur_skin[static_cast<size_t>(t)];
      // Needs the new skins in place, as SkinCount reads them. In a type of 10 skins a worn 12
      // fails the count, and a worn 4 fails if not owned; a negative id fails in IsOwned. Skin 0
      // is what the others fall back to, so it is not questioned.
      if (worn != 0 && (worn >= SkinCount(t) || !IsOwned(t, worn))) {
        Log::Warning("SkinsManager: the worn skin %d of type %d is not an owned skin of the catalogue; wearing 0", worn,
                     t);
        state->cur_skin[static_cast<size_t>(t)] = 0;
        state->cur_skinChanged = true;
      }
    }
  }
  // A worn skin corrected above is not reported by skinWorn, and the bomb icons are not rebuilt
  // here; catalogueReady is the only signal.
  loaded_ = true;
  catalogueReady.Raise();
}

// Goes by the catalogue in memory, whereas IsOwned goes by the save's table. With only the
// fallback in, id 0 alone passes.
bool SkinsManager::Valid(int type, int id) const {
  return type >= 0 && type < kSkinTypes && id >= 0 && id < SkinCount(type);
}

int SkinsManager::SkinCount(int type) const {
  if (type < 0 || type >= kSkinTypes) return 0;
  return static_cast<int>(skins[static_cast<size_t>(type)].mat.size());
}

std::shared_ptr<Material> SkinsManager::SkinMaterial(int type, int id) const {
  if (type < 0 || type >= kSkinTypes) return nullptr;
  const auto& mats = skins[static_cast<size_t>(type)].mat;
  if (mats.empty()) return nullptr;
  if (id < 0 || id >= static_cast<int>(mats.size())) return mats.front();
  return mats[static_cast<size_t>(id)];
}

std::shared_ptr<Mesh> SkinsManager::SkinDecor(int type, int id) const {
  if (!Valid(type, id)) return nullptr;
  const auto& decor = skins[static_cast<size_t>(type)].decor;
  return static_cast<size_t>(id) < decor.size() ? decor[static_cast<size_t>(id)] : nullptr;
}

void SkinsManager::WearOn(MeshRenderer& body, MeshRenderer* decor, int type, int id, bool inactive) const {
  if (type < 0 || type >= kSkinTypes) return;
  // Skin 0 is then read without a check, so each type must hold at least one skin: LoadFallback
  // provides it, and Load skips an empty list to keep it.
  if (!Valid(type, id)) id = 0;
  const SkinObjects& skin = skins[static_cast<size_t>(type)];
  body.SetSharedMaterial(inactive ? mat_inactive : skin.mat[static_cast<size_t>(id)]);
  if (decor != nullptr) {
    const size_t index = static_cast<size_t>(id);
    // Set even when it is nullptr, or the model change of the skin worn before would stay on.
    decor->SetMesh(index < skin.decor.size() ? skin.decor[index] : nullptr);
    decor->SetSharedMaterial(inactive ? mat_inactive : decorMaterial_);
  }
}

void SkinsManager::WearWornOn(MeshRenderer& body, MeshRenderer* decor, int type) const {
  WearOn(body, decor, type, WornSkin(type));
}

int SkinsManager::SkinPrice(int type, int id) const {
  if (!Valid(type, id)) return 0;
  const auto& prices = skins[static_cast<size_t>(type)].unlock_value;
  return static_cast<size_t>(id) < prices.size() ? prices[static_cast<size_t>(id)] : 0;
}

SkinsManager::SkinUnlockType SkinsManager::UnlockType(int type, int id) const {
  if (!Valid(type, id)) return SkinUnlockType::coins;
  const auto& types = skins[static_cast<size_t>(type)].type_unlock;
  return static_cast<size_t>(id) < types.size() ? types[static_cast<size_t>(id)] : SkinUnlockType::coins;
}

bool SkinsManager::IsTypeOpen(int type) const {
  // Asked before the state, so the hands are open even when there is no game state.
  if (type == kHandsSkin) return true;
  const GameData* state = GameData::data;
  if (state == nullptr || type < 0 || type >= static_cast<int>(state->unlock_bombs.size())) return false;
  return state->unlock_bombs[static_cast<size_t>(type)] > 0;
}

bool SkinsManager::IsOwned(int type, int id) const {
  const GameData* state = GameData::data;
  if (state == nullptr || type < 0 || type >= state->unlock_skins.rows() || id < 0 ||
      id >= state->unlock_skins.columns()) {
    // Outside the save's table, or without a state, skin 0 counts as owned so that there is
    // something to wear. Inside the table the stored value decides, for skin 0 too.
    return id == 0;
  }
  return state->unlock_skins(type, id) == 1;
}

int SkinsManager::WornSkin(int type) const {
  const GameData* state = GameData::data;
  if (state == nullptr || type < 0 || type >= static_cast<int>(state->cur_skin.size())) return 0;
  const int worn = state->cur_skin[static_cast<size_t>(type)];
  // Only the answer falls back to 0; the state keeps its value. Ownership is not checked here, but
  // in Load and WearSkin.
  return worn >= 0 && worn < SkinCount(type) ? worn : 0;
}

// The first match wins, so a worn skin never shows as merely owned, and a free one is settled
// before coins are compared. With 300 coins a price of 300 is affordable and 301 is too expensive.
SkinsManager::CaseState SkinsManager::CaseStateOf(int type, int id) const {
  if (id == WornSkin(type)) return CaseState::worn;
  if (IsOwned(type, id)) return CaseState::owned;
  if (UnlockType(type, id) == SkinUnlockType::ads) return CaseState::free;
  const int coins = GameData::data != nullptr ? GameData::data->coins.Get() : 0;
  return coins < SkinPrice(type, id) ? CaseState::tooExpensive : CaseState::affordable;
}

SkinsManager::ActionResult SkinsManager::Action(int type, int id) {
  if (!Valid(type, id)) {
    Log::Warning("SkinsManager: no skin %d of type %d to act on", id, type);
    return ActionResult::refused;
  }
  // Comes before any payment, so a second tap on a bought skin wears it and costs nothing.
  if (IsOwned(type, id)) {
    WearSkin(type, id);
    return ActionResult::wore;
  }
  if (UnlockType(type, id) == SkinUnlockType::ads) {
    // Free skins are taken with a tap: owned and worn at once, as a bought one is.
    UnlockSkin(type, id);
    WearSkin(type, id);
    skinTaken.Raise(type, id);
    return ActionResult::taken;
  }
  TD_ASSERT(GameData::data != nullptr && CurrencyManager::Instance != nullptr);
  const int price = SkinPrice(type, id);
  // Tested before anything changes, so a refusal leaves coins and ownership as they were. A
  // balance equal to the price is enough, as in CaseStateOf.
  if (GameData::data->coins.Get() < price) return ActionResult::notEnoughCoins;
  CurrencyManager::Instance->DeductCoins(price);
  UnlockSkin(type, id);
  WearSkin(type, id);
  // Raised after paying, owning and wearing, so its handlers find all three done; skinUnlocked and
  // skinWorn have been raised by then.
  skinBought.Raise(type, id, price);
  return ActionResult::bought;
}

void SkinsManager::UnlockSkin(int type, int id) {
  GameData* state = GameData::data;
  TD_ASSERT(state != nullptr);
  // The limits are those of the save's table, not the catalogue's. Unlocking a skin already owned
  // is allowed and raises skinUnlocked again.
  if (type < 0 || type >= state->unlock_skins.rows() || id < 0 || id >= state->unlock_skins.columns()) {
    Log::Warning("SkinsManager: no skin %d of type %d to unlock", id, type);
    return;
  }
  state->unlock_skins(type, id) = 1;
  state->unlock_skinsChanged = true;
  skinUnlocked.Raise(type, id);
}

void SkinsManager::WearSkin(int type, int id) {
  GameData* state = GameData::data;
  TD_ASSERT(state != nullptr);
  if (!Valid(type, id) || !IsOwned(type, id)) {
    Log::Warning("SkinsManager: skin %d of type %d is not an owned skin; it is not worn", id, type);
    return;
  }
  state->cur_skin[static_cast<size_t>(type)] = id;
  state->cur_skinChanged = true;
  // After the write, because the icons are chosen through WornSkin, and before the event, so that
  // its handlers find the new icon in spr_bombs.
  RefreshBombSprites();
  skinWorn.Raise(type, id);
}

int SkinsManager::GetRewardSkin(int type) const {
  if (type < 0 || type >= kHandsSkin || !IsTypeOpen(type)) return -1;
  int candidates = 0;
  for (int id = 0; id < SkinCount(type); ++id) {
    if (!IsOwned(type, id) && UnlockType(type, id) == SkinUnlockType::coins) ++candidates;
  }
  // Leaves before the draw, so a type with nothing to give uses up no random number.
  if (candidates == 0) return -1;
  // Uniform among the candidates, as drawing tiles until one fits would be.
  int pick = Random::Current().Range(0, candidates);
  // Walks the same candidates in id order, counting pick down. With candidates 1, 4 and 6 and a
  // pick of 1, skin 1 is passed over and 4 returned. The test must stay the same as in the
  // counting loop, or pick would not fit the candidates.
  for (int id = 0; id < SkinCount(type); ++id) {
    if (IsOwned(type, id) || UnlockType(type, id) != SkinUnlockType::coins) continue;
    if (pick-- == 0) return id;
  }
  return -1;
}

int SkinsManager::GetLowestUnlockPrice() const {
  // -1 marks that no price has been seen; 0 could not, as a coin skin may cost 0.
  int lowest = -1;
  // Covers the hands as well, unlike GetRewardSkin.
  for (int type = 0; type < kSkinTypes; ++type) {
    if (!IsTypeOpen(type)) continue;
    for (int id = 0; id < SkinCount(type); ++id) {
      // Free skins ask for no coins: they do not decide when the feature is announced.
      if (IsOwned(type, id) || UnlockType(type, id) != SkinUnlockType::coins) continue;
      const int price = SkinPrice(type, id);
      if (lowest < 0 || price < lowest) lowest = price;
    }
  }
  return lowest;
}

void SkinsManager::ApplySkinUnlockResult(bool result) {
  if (!result) return;
  const GameData* state = GameData::data;
  TD_ASSERT(state != nullptr);
  // The tab and the tile are read when the result comes, not when it was asked for, so both must
  // still name the same skin.
  const int type = state->cur_skin_tab;
  const int id = state->ActiveCase;
  if (!Valid(type, id)) {
    Log::Warning("SkinsManager: no skin %d of type %d to unlock by other means", id, type);
    return;
  }
  // No coins are involved, so neither skinBought nor skinTaken is raised; listeners hear
  // skinUnlocked and then skinWorn.
  UnlockSkin(type, id);
  WearSkin(type, id);
}

void SkinsManager::ShowSkins() { showDue.Raise(); }
void SkinsManager::CloseSkins() { closeDue.Raise(); }
void SkinsManager::RefreshSkinsUnlock() { tabsRefreshDue.Raise(); }
void SkinsManager::PrepareSkinCases() { casesDue.Raise(); }

void SkinsManager::RefreshBombSprites() {
  const SpriteManager* sprites = SpriteManager::Instance;
  for (int kind = 0; kind < kBombTypeCount; ++kind) {
    std::shared_ptr<Sprite> icon;
    // Every kind is looked up again, whichever skin changed. Without a sprite manager all icons
    // become nullptr, also those set before.
    if (sprites != nullptr) icon = kind == kBonusKind ? sprites->spr_bonus : sprites->SkinShared(kind, WornSkin(kind));
    spr_bombs[static_cast<size_t>(kind)] = std::move(icon);
  }
}

}  // namespace td
