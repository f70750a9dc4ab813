// ChestManager: every random reward of the game comes out of a chest, and this is where it is
// drawn, paid and shown. OpenChest draws the chest's two to five cases from the reward tables
// and pays them all at once, in the moment the chest opens, and reports the payment so that the
// flow saves it in one transaction with whatever the opening changed (a kill at any later
// moment neither loses the reward nor pays it twice). The reward screen then only shows what
// was paid: one case every 0.15 s, each counted onto the currency bar as it appears, then the
// OK button, which closes the screen and tells the chest's owner.
//
// The cases in order are coins, gems, wrenches, wrenches again and a skin; a case whose reward
// cannot be given (no bomb kind can take wrenches, no skin is left to win) gives coins or gems
// from the same row instead.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace td {

class ActionRegistry;
class Animator;
class Button;
class GameData;
class Label;
class Node;
class Random;
class SkinsManager;
class UIImage;

class ChestManager : public Component {
 public:
  /// The live manager of the game scene, or nullptr. Main thread only.
  static ChestManager* Instance;

  enum class ChestType : int { common = 0, rare = 1, golden = 2, epic = 3, fantastic = 4 };
  enum class RewardType : int { coins = 0, gems = 1, wrenches1 = 2, wrenches2 = 3, skin = 4 };
  static constexpr int kChestTypes = 5;
  static constexpr int kMaxCases = 5;
  static constexpr int kExtraCaseRow = 5;  ///< the reward tables' row of the extra case
  static constexpr int kBombKinds = 5;
  static constexpr int kMaxUpgradeLevel = 99;  ///< a kind at this level takes no more wrenches
  static constexpr float kRevealPeriod = 0.15f;
  /// Seconds from the tap to the reward screen: the lid flies open first.
  static constexpr float kShowDelay = 0.6f;
  static constexpr int kSoundReward = 0;
  /// The type's name, as the chest titles' terms are formed ("chest_" + name).
  static const char* TypeName(int type);

  /// A callback without arguments and without result: the chest flows' own operations.
  using ChestCallBack = std::function<void()>;

  /// One case as drawn and paid.
  struct Case {
    RewardType rewardType = RewardType::coins;
    int rewardTypeID = -1;  ///< the bomb kind (wrenches) or skin type (skin)
    int rewardValue = 0;    ///< the amount, or the skin id
    bool extra = false;     ///< the extra case (row 5)
  };
  /// A chest as drawn: what OpenChest pays and the reward screen shows.
  struct Draw {
    int type = 0;
    int caseCount = 0;
    int adsCaseID = -1;
    std::array<Case, kMaxCases> cases{};
    /// Who opened it ("country", "gift", "bonus", "retention", "bought"), for the record.
    std::string_view kind;
    int coins() const;
    int gems() const;
    int wrenches() const;
    /// The skin case, or nullptr.
    const Case* skin() const;
  };

  // ---- The rules (pure; the tests call them with their own state and generator) ----------

  /// The case count of a chest of TYPE, CHESTSOPENED counting this chest; an epic or fantastic
  /// chest whose counter reaches its threshold has 5 and moves the threshold on in STATE.
  static int CaseCount(int type, GameData& state, Random& random);
  /// Fills case I of DRAW (reward type I unless it cannot be given) from row ROW of the tables,
  /// drawing bomb kinds and skins as the reveal rules say. PREVWRENCHID carries case 2's kind.
  static void DrawCase(int i, int row, const GameData& state, const SkinsManager* skins, Random& random,
                       int& prevWrenchID, Case& out);
  /// Draws a whole chest of TYPE: counts it opened in STATE, its cases, its extra case.
  static Draw DrawChest(int type, bool showAdsOffer, GameData& state, const SkinsManager* skins, Random& random);

  // ---- The reward screen -----------------------------------------------------------------

  /// A chest was opened and its cases paid (main thread; raised inside OpenChest, right after
  /// the payment and before the reveals): the flow saves it and records it.
  Event<const Draw&> chestPaid;
  /// The OK button closed the reward screen (after the owner's callback ran).
  Event<> rewardReceived;

  static void RegisterActions(ActionRegistry& actions);

  void Awake() override;
  void OnDestroy() override;

  /// Opens the reward screen for a chest of TYPE, draws and pays its cases, and calls CALLBACK
  /// when the player confirms. KIND names the opener for the record. SHOWADSOFFER is false at
  /// every caller of the game (there is no extra case without it).
  void OpenChest(int type, ChestCallBack callback, bool showAdsOffer, std::string_view kind = {});
  /// The OK button: only once the last case is shown.
  void RewardReceived();

  /// Idle, revealing or waiting for OK.
  bool isRevealing() const { return revealing_; }
  bool isWaitingForOk() const { return waitingForOk_; }
  /// The chest being shown (or shown last).
  const Draw& current() const { return draw_; }
  int caseCount() const { return draw_.caseCount; }
  int curCaseID() const { return curCaseID_; }
  /// Chests opened since the scene began (the report and the tests).
  int chestsOpened = 0;

  // Widgets of RewardOpenChest (not owned; nullptr when the screen lacks them).
  Label* text_chest = nullptr;
  std::array<Node*, kMaxCases> img_cases{};
  std::array<Animator*, kMaxCases> anim_cases{};
  std::array<Label*, kMaxCases> text_cases{};
  std::array<UIImage*, kMaxCases> img_icons{};
  std::array<UIImage*, kMaxCases> img_backs{};
  Animator* anim_but_ok = nullptr;
  Button* but_ok = nullptr;

 private:
  void Bind();
  void ShowReward();
  void LayOutCases();
  void RevealTick();
  void ShowCase(int i);

  Draw draw_;
  ChestCallBack chestCallBack;
  int curCaseID_ = 0;
  bool revealing_ = false;
  bool waitingForOk_ = false;
  std::string labelScratch_;
};

}  // namespace td
