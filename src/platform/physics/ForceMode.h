// How a force or torque given to a body is applied.
#pragma once

namespace td {

enum class ForceMode {
  force,           ///< continuous, mass-dependent: changes velocity by F / m over the next step
  impulse,         ///< instantaneous, mass-dependent: changes velocity by J / m now
  velocityChange,  ///< instantaneous, mass-independent: adds the vector to the velocity now
  acceleration,    ///< continuous, mass-independent: changes velocity by a over the next step
};

}  // namespace td
