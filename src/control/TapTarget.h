// TapTarget: something in the 3D scene a tap acts on (a spot of the world map, a room of the
// offices, a chest), picked by touch input with a ray on the menu-item layer. Touch input names
// none of them: each says in which input mode it answers and what a tap does.
#pragma once

namespace td {

class TapTarget {
 public:
  virtual ~TapTarget() = default;
  /// The input mode it answers in (1 world map, 2 offices, 3 menu and chest screens).
  virtual int TapMode() const = 0;
  /// A tap landed on it.
  virtual void OnTap() = 0;
  /// A drag ended with it under the pick point of the view (the offices select the room).
  virtual void OnDragPicked() {}
};

}  // namespace td
