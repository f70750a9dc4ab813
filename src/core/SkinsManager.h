// SkinsManager: the skins and their rules. Per skin type (the bomb kinds gen .. rocket, then the
// hands) the catalogue: each skin's material, its model change and how it is obtained, loaded
// from the content's skin catalogue; which skins are owned and worn (in the game state);
// buying, taking free skins and wearing; the prices the unlocks and chests ask about; and the
// bomb icons in their worn skins. Bombs and hands wear skins through WearOn.
//
// The skins screen itself (tabs, grids, the preview) is a screen above: ShowSkins, CloseSkins,
// RefreshSkinsUnlock and PrepareSkinCases are kept here under their names for the callers below
// the screens (the snapshot routine, the unlocks) and raise the events the screen acts on.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class Material;
class Mesh;
class MeshRenderer;
class Sprite;
struct ChestData;
struct SkinCatalogueData;

class SkinsManager : public Component {
 public:
  /// Skin types: the bomb kinds gen .. rocket, then the hands.
  static constexpr int kSkinTypes = kUpgradableBombTypes + 1;
  static constexpr int kHandsSkin = kUpgradableBombTypes;
  static constexpr int kChestTypes = 5;
  /// The padlock icon of a locked tab (an icon of the UI's atlas).
  static constexpr const char* spr_lock = "lock";

  /// The live manager of the game scene, or nullptr. Main thread only.
  static SkinsManager* Instance;

  enum class SkinUnlockType : int { ads = 0, coins = 1 };

  /// The reward chest's model, from the content (paths::kChest): the body and the lid, each with
  /// the wood on its first sub-mesh and the metal on its second, and the lid's animation. A
  /// plain box until the content has come, and for good when it is missing or damaged.
  struct ChestModel {
    std::shared_ptr<Mesh> body;
    std::shared_ptr<Mesh> lid;  ///< about its own origin, the hinge
    glm::vec3 hinge{0.0f};      ///< where the lid's origin sits on the body
    glm::vec3 size{1.0f};       ///< width, height and depth of the closed chest
    float lidOpenDegrees = 90.0f;
    float openingSeconds = 0.5f;
    bool fromContent = false;  ///< the content's model (false: the plain box)
  };

  /// The skins of one type, by skin id (a tile's place in its grid).
  struct SkinObjects {
    /// Materials (shared with the renderers that wear them).
    std::vector<std::shared_ptr<Material>> mat;
    /// The model change drawn with the skin, or nullptr.
    std::vector<std::shared_ptr<Mesh>> decor;
    std::vector<SkinUnlockType> type_unlock;
    /// The price in coins of SkinUnlockType::coins skins.
    std::vector<int> unlock_value;
    std::vector<std::string> names;
  };

  /// What a tile shows, by priority: the worn skin, an owned one, a coin skin the balance does
  /// not cover, one it covers, a free one.
  enum class CaseState { worn, owned, tooExpensive, affordable, free };
  /// What the tile's action did.
  enum class ActionResult { wore, bought, taken, notEnoughCoins, refused };

  // Reports (main thread; handlers run inside the operation that raises them).
  /// The catalogue is in (loaded, or the plain fallback when it could not be).
  Event<> catalogueReady;
  /// The chest's model and looks are in (loaded, or the plain box when they could not be).
  Event<> chestModelReady;
  /// ShowSkins, CloseSkins, RefreshSkinsUnlock and PrepareSkinCases: the screen's part is due.
  Event<> showDue;
  Event<> closeDue;
  Event<> tabsRefreshDue;
  Event<> casesDue;
  /// Skin (type, id) became owned: bought, taken, won from a chest or given by another means.
  Event<int, int> skinUnlocked;
  /// Skin (type, id) is worn from now on.
  Event<int, int> skinWorn;
  /// The tile's action paid for skin (type, id) with PRICE coins (after it was owned and worn).
  Event<int, int, int> skinBought;
  /// The tile's action took free skin (type, id) (after it was owned and worn).
  Event<int, int> skinTaken;

  /// Publishes the manager and asks the content for the catalogue; until it arrives every type
  /// has skin 0, a plain material that keeps the models' own shades.
  void Awake() override;
  void OnDestroy() override;

  // The catalogue.
  /// Takes the skins of DATA (at most the save's 64 a type) and brings the worn skins into it.
  void Load(const SkinCatalogueData& data);
  bool catalogueLoaded() const { return loaded_; }
  /// Takes the chest of DATA: its model, the closed chest of the snapshots and the five
  /// types' wood and metal materials.
  void LoadChest(const ChestData& data);
  bool chestModelLoaded() const { return chestLoaded_; }
  /// Skins of TYPE (0 for a bad type).
  int SkinCount(int type) const;
  /// The material of skin ID of TYPE; skin 0 for an id it does not have; nullptr for a bad type.
  std::shared_ptr<Material> SkinMaterial(int type, int id) const;
  /// The model change of skin ID of TYPE, or nullptr.
  std::shared_ptr<Mesh> SkinDecor(int type, int id) const;
  /// Puts skin ID of TYPE on a model: its material on BODY's first sub-mesh (the others keep
  /// theirs), its model change on DECOR (a renderer under the body). INACTIVE draws both with
  /// mat_inactive (a skin not owned, in the preview). Allocates nothing.
  void WearOn(MeshRenderer& body, MeshRenderer* decor, int type, int id, bool inactive = false) const;
  /// The same with the skin TYPE wears.
  void WearWornOn(MeshRenderer& body, MeshRenderer* decor, int type) const;
  /// The price of skin ID of TYPE (the tile's unlock_value), 0 for a bad one.
  int SkinPrice(int type, int id) const;
  SkinUnlockType UnlockType(int type, int id) const;

  // Ownership and the rules of the tiles.
  /// Bomb kind TYPE is unlocked, or TYPE is the hands (always open).
  bool IsTypeOpen(int type) const;
  bool IsOwned(int type, int id) const;
  int WornSkin(int type) const;
  CaseState CaseStateOf(int type, int id) const;
  /// The tile's action on skin ID of TYPE: an owned skin is worn; a free one is taken and worn;
  /// a coin skin the balance covers is paid for, owned and worn; otherwise nothing changes.
  ActionResult Action(int type, int id);
  /// Marks skin ID of TYPE owned.
  void UnlockSkin(int type, int id);
  /// Makes skin ID of TYPE the worn one (it must be owned).
  void WearSkin(int type, int id);
  /// A coin skin of bomb kind TYPE a chest may give (not owned), or -1 when the kind is locked,
  /// TYPE is the hands or every coin skin of it is owned. Free skins are never chest rewards.
  int GetRewardSkin(int type) const;
  /// The price of the cheapest coin skin not owned in an open type, or -1 when none is left:
  /// the skins feature is announced once the coins reach it (never when it is -1).
  int GetLowestUnlockPrice() const;
  /// Unlocks and wears the skin of tile ActiveCase in the open tab when RESULT is true (a skin
  /// obtained by other means than coins); false does nothing.
  void ApplySkinUnlockResult(bool result);

  // The screen's operations, done by the skins screen through the events above.
  void ShowSkins();
  void CloseSkins();
  void RefreshSkinsUnlock();
  /// The snapshot sprites exist: the tiles take their icons.
  void PrepareSkinCases();

  /// The bomb icons: each kind's in its worn skin, from the snapshot sprites (the bonus bomb's
  /// own); kinds not photographed yet keep nullptr.
  void RefreshBombSprites();

  std::array<SkinObjects, kSkinTypes> skins;
  /// The preview's material for a skin not owned.
  std::shared_ptr<Material> mat_inactive;
  /// Chest materials by chest type (the chests give them their look).
  std::array<std::shared_ptr<Material>, kChestTypes> mat_chests{};
  /// The chests' metal by chest type (drawn on the model's second sub-mesh).
  std::array<std::shared_ptr<Material>, kChestTypes> mat_chest_trims{};
  /// Icon of each bomb kind in its worn skin (shared with the sprite manager); nullptr until
  /// the snapshots are taken.
  std::array<std::shared_ptr<Sprite>, kBombTypeCount> spr_bombs{};
  /// The display models: the bomb kinds' (the bonus bomb's last) and the glove, set in the
  /// scene; the preview and the snapshots draw them.
  std::array<std::shared_ptr<Mesh>, kBombTypeCount> mesh_bombs{};
  std::shared_ptr<Mesh> mesh_hand;
  /// The chest closed, as the snapshots show the chest types.
  std::shared_ptr<Mesh> mesh_chest;
  /// The chests' model (see ChestModel).
  ChestModel chest_model;

 private:
  void LoadFallback();
  /// The plain box and plain wood and metal for every chest type.
  void LoadChestFallback();
  /// The meshes, the animation and the materials of DATA.
  void TakeChest(const ChestData& data);
  bool Valid(int type, int id) const;

  /// The model changes' material: their own colours.
  std::shared_ptr<Material> decorMaterial_;
  bool loaded_ = false;
  bool chestLoaded_ = false;
};

}  // namespace td
