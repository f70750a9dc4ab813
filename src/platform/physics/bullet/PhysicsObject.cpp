#include "platform/physics/bullet/PhysicsObject.h"

#include <btBulletCollisionCommon.h>

namespace td::detail {

void PhysicsObject::Publish() const {
  if (object == nullptr) return;
  object->setUserIndex(static_cast<int>(flags) | (layer << kPackedLayerShift));
  object->setUserIndex2(bodyId);
}

int PhysicsObject::NextBodyId() {
  static int next = 0;  // main thread only, as the whole layer
  return ++next;
}

}  // namespace td::detail
