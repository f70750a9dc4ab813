// INoAttack: marks objects that bombs and figures leave alone; it has no operations.
#pragma once

namespace td {

class INoAttack {
 public:
  virtual ~INoAttack() = default;
};

}  // namespace td
