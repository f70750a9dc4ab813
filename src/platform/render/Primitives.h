// Primitives: flat-shaded low-poly meshes built in code (boxes, ground tiles) for the test
// scene, the benchmark and tests. Faces do not share vertices, so each face has its own
// normal and colour.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "platform/render/Mesh.h"

namespace td {

class Random;

namespace primitives {

/// A box of SIZE centred on the origin, every face COLOR (24 vertices, 12 triangles).
std::shared_ptr<Mesh> Box(const glm::vec3& size, const glm::vec4& color);

/// A cone (a pyramid for few SIDES) standing on y = 0 with its tip at HEIGHT, flat-shaded,
/// its base closed. SIDES is at least 3.
std::shared_ptr<Mesh> Cone(float radius, float height, int sides, const glm::vec4& color);

/// A low-poly ball of RADIUS centred on the origin: RINGS bands from pole to pole (at least
/// 2) of SIDES faces each (at least 3), flat-shaded.
std::shared_ptr<Mesh> Sphere(float radius, int rings, int sides, const glm::vec4& color);

/// A capsule along y centred on the origin, HEIGHT long caps included (at least 2 RADIUS),
/// with RINGS bands in each cap, flat-shaded.
std::shared_ptr<Mesh> Capsule(float radius, float height, int rings, int sides, const glm::vec4& color);

/// A closed cylinder along y centred on the origin, HEIGHT tall, flat-shaded.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int sides, const glm::vec4& color);

/// A square of SIZE x SIZE units on y = 0 centred on the origin, in CELLS x CELLS squares of
/// two triangles, each triangle COLOR with its brightness varied by up to +-VARIATION (0..1)
/// and its corners raised by up to BUMP units (0 keeps it flat).
std::shared_ptr<Mesh> Ground(float size, int cells, const glm::vec4& color, float variation, float bump,
                             Random& random);

}  // namespace primitives
}  // namespace td
