/*
 * Turns content records into a file image and back again, refusing bytes whose header, layout or
 * values do not hold. A single Visit template a record walks its fields in file order: handed a
 * Writer it appends them, handed a Reader it fills them in. Encoding builds the payload first,
 * then puts a header with its size and checksum in front. Decoding goes the other way: header
 * check, payload read, a test for leftover bytes, then the record's own Check function. The first
 * problem met ends the decode with an empty optional and a text in the caller's PROBLEM. No state
 * is kept between calls.
 */
#include "platform/resources/ResourceCodec.h"

#include <cmath>
#include <cstring>

namespace td {
namespace {

// Longest string the Reader accepts, in bytes; a longer length fails the read before anything is
// copied.
constexpr uint32_t kMaxString = 256;
// Upper end of a piece's cell count; CheckLevel also demands at least one cell.
constexpr uint32_t kMaxCellsPerPiece = 16;
constexpr int32_t kMaxBombCount = 999;
// A level needs 1 to 8 stacks, each of 1 to kMaxBombCount bombs.
constexpr size_t kMaxBombStacks = 8;

// Writes the payload little-endian, byte by byte, so the files are the same on every host.
class Writer {
 public:
  // Grows as values are appended; EncodeAs takes its size and checksum once the payload is
  // complete.
  std::vector<uint8_t> bytes;

  void U8(uint8_t v) { bytes.push_back(v); }
  // Lowest byte first, whatever the host's own order: 0x0102 becomes 02 01. The wider versions
  // differ only in the number of bytes.
  void U16(uint16_t v) {
    for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  // These overloads take mutable references although they only read the value, because the Visit
  // templates pass the same arguments to a Reader, which writes to them.
  void operator()(uint8_t& v) { U8(v); }
  void operator()(uint16_t& v) { U16(v); }
  void operator()(uint32_t& v) { U32(v); }
  // The cast keeps the bit pattern, so -1 is stored as FF FF FF FF and the Reader's opposite cast
  // gives -1 back.
  void operator()(int32_t& v) { U32(static_cast<uint32_t>(v)); }
  void operator()(float& v) {
    // Stores the float's exact bits; memcpy is the way to get at them without breaking the
    // aliasing rules.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void operator()(glm::vec3& v) {
    (*this)(v.x);
    (*this)(v.y);
    (*this)(v.z);
  }
  // Stored as x, y, z, w. Naming the parts keeps the file independent of the order glm uses in
  // memory or in its constructor; the Reader has to use the same order.
  void operator()(glm::quat& q) {
    (*this)(q.x);
    (*this)(q.y);
    (*this)(q.z);
    (*this)(q.w);
  }
  void operator()(std::string& s) {
    // A 32-bit byte count, then the characters with no terminator.
    U32(static_cast<uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  template <class E>
  void Enum(E& e) {
    // Enums take one byte in the file, so an enumerator stored this way has to fit in 0 to 255.
    U8(static_cast<uint8_t>(e));
  }
  // Writes a 32-bit item count followed by the items. The minimum size matters only when reading;
  // it is a parameter here so that one call in a Visit template compiles for both directions.
  template <class T, class Visit>
  void Array(std::vector<T>& items, size_t /*minBytes*/, Visit visit) {
    U32(static_cast<uint32_t>(items.size()));
    for (T& item : items) visit(*this, item);
  }
  bool ok() const { return true; }
};

// Reads the payload back; the first overrun or bad value stops it and names the problem.
class Reader {
 public:
  // Keeps the pointer without copying the bytes, so the buffer has to outlive the reader.
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  size_t remaining() const { return size_ - pos_; }
  // Only the first problem is kept, since later ones would be mere consequences of it. The byte
  // position counts from the start of the reader's own range, not of the file.
  void Fail(const std::string& what) {
    if (problem_.empty()) problem_ = what + " at payload byte " + std::to_string(pos_);
  }

  // Reads COUNT bytes, at most 8, lowest first. After a failure it returns 0 without moving, so a
  // Visit template can run to its end with no test after each field; the caller looks at ok()
  // once. A read that would overrun leaves the position where it was.
  uint64_t Bytes(int count) {
    if (!ok()) return 0;
    if (remaining() < static_cast<size_t>(count)) {
      Fail("truncated payload");
      return 0;
    }
    uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift, as shifting a plain int by 32 or more
    // would be undefined. The bytes 02 01 give 0x02 | 0x01 << 8 = 0x0102.
    for (int i = 0; i < count; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += static_cast<size_t>(count);
    return v;
  }

  void operator()(uint8_t& v) { v = static_cast<uint8_t>(Bytes(1)); }
  void operator()(uint16_t& v) { v = static_cast<uint16_t>(Bytes(2)); }
  void operator()(uint32_t& v) { v = static_cast<uint32_t>(Bytes(4)); }
  void operator()(int32_t& v) { v = static_cast<int32_t>(static_cast<uint32_t>(Bytes(4))); }
  void operator()(float& v) {
    const uint32_t bits = static_cast<uint32_t>(Bytes(4));
    std::memcpy(&v, &bits, sizeof v);
    // NaN and infinity are refused here, for every float in every record, so the Check functions
    // and the code using the data meet finite numbers only.
    if (ok() && !std::isfinite(v)) Fail("number that is not finite");
  }
  void operator()(glm::vec3& v) {
    (*this)(v.x);
    (*this)(v.y);
    (*this)(v.z);
  }
  void operator()(glm::quat& q) {
    (*this)(q.x);
    (*this)(q.y);
    (*this)(q.z);
    (*this)(q.w);
  }
  void operator()(std::string& s) {
    const uint32_t length = static_cast<uint32_t>(Bytes(4));
    if (!ok()) return;
    // Both limits are tested before the copy: the fixed cap, and what is left of the payload. A
    // length of 300 fails even if 300 bytes follow.
    if (length > kMaxString || length > remaining()) {
      Fail("string of " + std::to_string(length) + " bytes");
      return;
    }
    s.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
  }
  template <class E>
  void Enum(E& e) {
    // Accepts whatever byte is there. Whether it names a known enumerator is for the Check
    // functions to decide, so a new enum field needs a test there as well.
    e = static_cast<E>(Bytes(1));
  }
  /// MINBYTES is the smallest encoding of one item: a count the rest of the file cannot hold is refused.
  template <class T, class Visit>
  void Array(std::vector<T>& items, size_t minBytes, Visit visit) {
    // MINBYTES must not be larger than an item's true smallest size, or a valid file whose array
    // lies near the end of the payload is refused. A smaller value only makes this early test less
    // strict, because Bytes still stops an overrun.
    const uint32_t count = static_cast<uint32_t>(Bytes(4));
    if (!ok()) return;
    // Tested before any memory is taken, in 64 bits so the product cannot wrap. A count of
    // 1,000,000 points at 12 bytes asks for 12,000,000 bytes; with 500 left the read fails here
    // instead of allocating the list.
    if (static_cast<uint64_t>(count) * minBytes > remaining()) {
      Fail("count " + std::to_string(count) + " larger than the file");
      return;
    }
    // Replaces whatever the list held with default items, which are then filled in place.
    items.assign(count, T{});
    for (T& item : items) {
      visit(*this, item);
      // Stops at the first bad item. The rest stay at their defaults, which does no harm as
      // DecodeAs drops the whole value after a failure.
      if (!ok()) return;
    }
  }

 private:
  // Not owned.
  const uint8_t* data_;
  size_t size_;
  // Next byte to read. It never passes size_, which keeps the subtraction in remaining() from
  // wrapping.
  size_t pos_ = 0;
  // Empty as long as all went well; this is the only failure flag, and once set it is not cleared.
  std::string problem_;
};

// One visit function a record serves both directions, so writer and reader cannot drift apart.
template <class IO>
void VisitU32(IO& io, uint32_t& v) {
  io(v);
}
// A named function rather than a lambda, so that the lists of plain vectors can share it as their
// item visitor.
template <class IO>
void VisitVec3(IO& io, glm::vec3& v) {
  io(v);
}

// Four lists, each with its own count, so an empty mesh takes 4 x 4 = 16 bytes. Records that
// contain a mesh rely on that in their minimum sizes. The reader does not compare the counts with
// each other; CheckMesh does.
template <class IO>
void Visit(IO& io, MeshData& m) {
  io.Array(m.positions, 12, VisitVec3<IO>);
  io.Array(m.normals, 12, VisitVec3<IO>);
  io.Array(m.colors, 4, VisitU32<IO>);
  io.Array(m.indices, 4, VisitU32<IO>);
}

// 12 + 16 + 12 + 4 = 44 bytes, the minimum size given wherever a list of boxes is visited. A field
// added here changes that number in both places.
template <class IO>
void Visit(IO& io, StaticBoxData& b) {
  io(b.center);
  io(b.rotation);
  io(b.halfExtents);
  io(b.layer);
}

// The hull number is stored for boxes too, which keeps the record one fixed size; CheckShape looks
// at it only for hulls.
template <class IO>
void Visit(IO& io, ShapeData& s) {
  io.Enum(s.kind);
  io(s.halfExtents);
  io(s.hull);
}

// The order of the calls is the file format. Moving, adding or removing a field makes existing
// files unreadable or, worse, readable with wrong values, so it goes together with a new kVersion.
// The same holds for the other records.
template <class IO>
void Visit(IO& io, WorldData& w) {
  io(w.country);
  io(w.name);
  Visit(io, w.mesh);
  io.Array(w.colliders, 44, [](IO& o, StaticBoxData& b) { Visit(o, b); });
  io(w.skyColor);
  io(w.equatorColor);
  io(w.groundColor);
  io(w.fogColor);
  io(w.fogDensity);
  io(w.sunDirection);
  io(w.sunColor);
  io(w.clearRadius);
  // A list of lists: an inner list costs at least its own 4-byte count, hence the 4, and each
  // stack in it takes 8 bytes.
  io.Array(w.levelBombs, 4, [](IO& o, std::vector<BombStackData>& bombs) {
    o.Array(bombs, 8, [](IO& p, BombStackData& b) {
      p(b.bombType);
      p(b.bombCount);
    });
  });
}

template <class IO>
void Visit(IO& io, LevelMeshData& m) {
  Visit(io, m.mesh);
  io.Array(m.colliders, 44, [](IO& o, StaticBoxData& b) { Visit(o, b); });
}

template <class IO>
void Visit(IO& io, LevelData& l) {
  io(l.country);
  io(l.level);
  io(l.archetype);
  io.Array(l.bombs, 8, [](IO& o, BombStackData& b) {
    o(b.bombType);
    o(b.bombCount);
  });
  io.Array(l.cameraPath, 12, VisitVec3<IO>);
  io.Array(l.killZones, 24, [](IO& o, KillZoneData& k) {
    o(k.center);
    o(k.halfExtents);
  });
  // Pieces do not contain their cells. firstCell and cellCount mark a run in the level's single
  // cell list, which follows in the file; CheckLevel tests the run once both lists are read.
  io.Array(l.pieces, 67, [](IO& o, PieceData& p) {
    o(p.position);
    o(p.rotation);
    Visit(o, p.shape);
    o.Enum(p.material);
    o(p.flags);
    o(p.color);
    o(p.health);
    o(p.mass);
    o(p.firstCell);
    o(p.cellCount);
  });
  io.Array(l.cells, 41, [](IO& o, CellData& c) {
    o(c.position);
    Visit(o, c.shape);
    o(c.color);
    o(c.health);
    o(c.mass);
  });
  // A hull likewise holds only ranges, into the point and index lists shared by the hulls of the
  // level.
  io.Array(l.hulls, 16, [](IO& o, HullData& h) {
    o(h.firstPoint);
    o(h.pointCount);
    o(h.firstIndex);
    o(h.indexCount);
  });
  io.Array(l.hullPoints, 12, VisitVec3<IO>);
  // Hull indices take 16 bits, as they count from the hull's own first point and not from the
  // start of the shared list.
  io.Array(l.hullIndices, 2, [](IO& o, uint16_t& i) { o(i); });
  io.Array(l.props, 48, [](IO& o, PropData& p) {
    o(p.position);
    o(p.rotation);
    o(p.halfExtents);
    o(p.color);
    o(p.mass);
  });
  io.Array(l.barrels, 40, [](IO& o, BarrelData& b) {
    o(b.position);
    o(b.radius);
    o(b.halfHeight);
    o(b.health);
    o(b.blastRadius);
    o(b.blastDamage);
    o(b.blastForce);
    o(b.color);
  });
  io.Array(l.liquids, 20, [](IO& o, LiquidData& q) {
    o(q.position);
    o(q.radius);
    o(q.color);
  });
  io.Array(l.figures, 16, [](IO& o, FigureSpotData& f) {
    o(f.position);
    o(f.heading);
  });
  io(l.boundsMin);
  io(l.boundsMax);
}

template <class IO>
void Visit(IO& io, LayerTable& t) {
  // No count is stored: the file holds exactly kLayerCount names and masks, so changing that
  // constant changes the format.
  for (int i = 0; i < kLayerCount; ++i) {
    io(t.names[static_cast<size_t>(i)]);
    io(t.collides[static_cast<size_t>(i)]);
  }
  io(t.layerMaskPutBomb);
  io(t.layerMaskObject);
  io(t.layerMaskTerrain);
  io(t.layerMaskDamage);
  io(t.layerMenuItem);
  io(t.layerDetonator);
}

template <class IO>
void Visit(IO& io, OfficeData& o) {
  Visit(io, o.mesh);
  Visit(io, o.glass);
  io(o.menuLayer);
  io.Array(o.rooms, 56, [](IO& r, OfficeRoomData& room) {
    r(room.unlockScore);
    r(room.labelPosition);
    r(room.pickCenter);
    r(room.pickHalfExtents);
    Visit(r, room.roof);
    // The smallest piece of furniture is a position and an empty mesh: 12 + 16 = 28 bytes.
    r.Array(room.furniture, 28, [](IO& f, OfficeFurnitureData& piece) {
      f(piece.position);
      Visit(f, piece.mesh);
    });
  });
  io.Array(o.effects, 13, [](IO& e, OfficeEffectData& effect) {
    e.Enum(effect.kind);
    e(effect.position);
  });
}

template <class IO>
void Visit(IO& io, MapData& m) {
  Visit(io, m.mesh);
  Visit(io, m.pin);
  io(m.menuLayer);
  // The three colour sets have a fixed length, so no count goes before them and their lengths are
  // part of the format.
  for (uint32_t& color : m.continentColors) io(color);
  for (uint32_t& color : m.textColors) io(color);
  for (uint32_t& color : m.spotColors) io(color);
  // The least a continent takes: its threshold, an empty mesh (four counts), a label spot, the
  // picture's side and two counts.
  io.Array(m.continents, 46, [](IO& c, MapContinentData& continent) {
    c(continent.unlockScore);
    Visit(c, continent.mesh);
    c(continent.labelPosition);
    c(continent.pictureSize);
    c.Array(continent.picture, 4, VisitU32<IO>);
    // A spot has a fixed size: two 4-byte numbers, three vectors and a float, 4 + 4 + 36 + 4 = 48
    // bytes.
    c.Array(continent.spots, 48, [](IO& s, MapSpotData& spot) {
      s(spot.country);
      s(spot.price);
      s(spot.position);
      s(spot.labelPosition);
      s(spot.pickHalfExtents);
      s(spot.pickRise);
    });
  });
}

template <class IO>
void Visit(IO& io, ChestPartData& p) {
  Visit(io, p.mesh);
  io(p.metalFirstIndex);
}

template <class IO>
void Visit(IO& io, ChestData& c) {
  Visit(io, c.body);
  Visit(io, c.lid);
  io(c.hinge);
  io(c.size);
  io(c.lidOpenDegrees);
  io(c.openingSeconds);
  // One entry a look, without a count, because the number of looks is fixed by the type.
  for (ChestLookData& look : c.looks) {
    io(look.wood);
    io(look.trim);
    io(look.trimEmission);
  }
}

template <class IO>
void Visit(IO& io, SkinCatalogueData& c) {
  // The number of skin types is fixed and not stored; only the list within each type carries a
  // count.
  for (std::vector<SkinData>& skins : c.types) {
    // The least a skin takes: name, unlock, price, colour, emission, side and four counts.
    io.Array(skins, 39, [](IO& o, SkinData& k) {
      o(k.name);
      o.Enum(k.unlock);
      o(k.price);
      o(k.color);
      o(k.emission);
      o(k.patternSize);
      o.Array(k.pattern, 4, VisitU32<IO>);
      Visit(o, k.decor);
    });
  }
}

// Builds the payload on its own first, because its size and checksum stand in the header before
// it. The header is 4 + 2 + 2 + 8 + 8 = 24 bytes; kHeaderSize has to equal that sum, and
// CheckHeader reads the fields in this same order.
template <class T>
std::vector<uint8_t> EncodeAs(ResourceKind kind, const T& value) {
  Writer payload;
  T copy = value;  // the visitors take mutable references so one function serves both directions
  Visit(payload, copy);
  Writer file;
  file.U32(ResourceCodec::kMagic);
  file.U16(ResourceCodec::kVersion);
  file.U16(static_cast<uint16_t>(kind));
  file.U64(payload.bytes.size());
  file.U64(ResourceCodec::Checksum(payload.bytes.data(), payload.bytes.size()));
  file.bytes.insert(file.bytes.end(), payload.bytes.begin(), payload.bytes.end());
  return file.bytes;
}

// Index and range checks of the decoded records: what the instantiating code relies on.
bool CheckMesh(const MeshData& m, const char* what, std::string& problem) {
  // Vertex data lies in parallel lists, so one index must be valid in all three. With 4 positions,
  // 4 normals, 4 colours and 6 indices of 0 to 3 the mesh passes; an index of 4 fails. A mesh with
  // nothing in it passes too, so a caller that needs triangles has to ask for them itself.
  const size_t n = m.positions.size();
  if (m.normals.size() != n || m.colors.size() != n) {
    problem = std::string(what) + ": positions, normals and colours differ in count";
    return false;
  }
  if (m.indices.size() % 3 != 0) {
    problem = std::string(what) + ": index count is not a multiple of 3";
    return false;
  }
  for (size_t i = 0; i < m.indices.size(); ++i) {
    if (m.indices[i] >= n) {
      problem = std::string(what) + ": index " + std::to_string(i) + " out of range";
      return false;
    }
  }
  return true;
}

bool CheckBoxes(const std::vector<StaticBoxData>& boxes, std::string& problem) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const StaticBoxData& b = boxes[i];
    if (b.layer < 0 || b.layer >= kLayerCount) {
      problem = "collider " + std::to_string(i) + " on layer " + std::to_string(b.layer) + " out of range";
      return false;
    }
    // Written as "not greater than zero" so that a NaN would fail as well; a plain "<= 0" would
    // let it through. The other size tests use the same form.
    if (!(b.halfExtents.x > 0 && b.halfExtents.y > 0 && b.halfExtents.z > 0)) {
      problem = "collider " + std::to_string(i) + " has an empty size";
      return false;
    }
  }
  return true;
}

// WHO names the piece or cell in the message. The hull number is tested only when the shape is a
// hull, so for a box it may hold anything.
bool CheckShape(const ShapeData& s, const LevelData& l, const std::string& who, std::string& problem) {
  if (s.kind != ShapeKind::box && s.kind != ShapeKind::hull) {
    problem = who + " has an unknown shape kind";
    return false;
  }
  if (!(s.halfExtents.x > 0 && s.halfExtents.y > 0 && s.halfExtents.z > 0)) {
    problem = who + " has an empty size";
    return false;
  }
  if (s.kind == ShapeKind::hull && s.hull >= l.hulls.size()) {
    problem = who + " refers to hull " + std::to_string(s.hull) + " of " + std::to_string(l.hulls.size());
    return false;
  }
  return true;
}

// Checks the numbers by which parts of a level refer to one another, so that code following them
// stays inside the lists. It stops at the first fault and describes it in PROBLEM.
bool CheckLevel(const LevelData& l, std::string& problem) {
  if (l.pieces.empty()) {
    problem = "level has no pieces";
    return false;
  }
  if (l.bombs.empty() || l.bombs.size() > kMaxBombStacks) {
    problem = "level has " + std::to_string(l.bombs.size()) + " bomb stacks";
    return false;
  }
  for (size_t i = 0; i < l.bombs.size(); ++i) {
    const BombStackData& b = l.bombs[i];
    if (b.bombType < 0 || b.bombType >= kBombKindCount || b.bombCount < 1 || b.bombCount > kMaxBombCount) {
      problem = "bomb stack " + std::to_string(i) + " has kind " + std::to_string(b.bombType) + " count " +
                std::to_string(b.bombCount);
      return false;
    }
  }
  if (l.cameraPath.size() < 3) {
    problem = "camera path has fewer than 3 points";
    return false;
  }
  for (size_t h = 0; h < l.hulls.size(); ++h) {
    const HullData& hull = l.hulls[h];
    // Added in 64 bits: a first point of 4294967295 plus 4 points would wrap to 3 in 32 bits and
    // look valid.
    const uint64_t pointEnd = static_cast<uint64_t>(hull.firstPoint) + hull.pointCount;
    const uint64_t indexEnd = static_cast<uint64_t>(hull.firstIndex) + hull.indexCount;
    // The least closed solid is a tetrahedron: 4 points and 4 triangles, so 4 x 3 = 12 indices.
    if (hull.pointCount < 4 || pointEnd > l.hullPoints.size() || indexEnd > l.hullIndices.size() ||
        hull.indexCount < 12 || hull.indexCount % 3 != 0) {
      problem = "hull " + std::to_string(h) + " has bad ranges";
      return false;
    }
    for (uint32_t i = 0; i < hull.indexCount; ++i) {
      // Compared with the hull's own point count, since its indices are relative to firstPoint.
      // The range test above has to come first, as it keeps this access inside the list.
      if (l.hullIndices[hull.firstIndex + i] >= hull.pointCount) {
        problem = "hull " + std::to_string(h) + " index out of range";
        return false;
      }
    }
  }
  for (size_t i = 0; i < l.pieces.size(); ++i) {
    const PieceData& p = l.pieces[i];
    const std::string who = "piece " + std::to_string(i);
    if (!CheckShape(p.shape, l, who, problem)) return false;
    if (static_cast<int>(p.material) >= kMaterialCount) {
      problem = who + " has material " + std::to_string(static_cast<int>(p.material));
      return false;
    }
    // With 33 cells in the level, a piece with firstCell 30 may have 3 cells (30 + 3 = 33) but not
    // 4.
    if (p.cellCount < 1 || p.cellCount > kMaxCellsPerPiece ||
        static_cast<uint64_t>(p.firstCell) + p.cellCount > l.cells.size()) {
      problem = who + " has cells " + std::to_string(p.firstCell) + "+" + std::to_string(p.cellCount) + " of " +
                std::to_string(l.cells.size());
      return false;
    }
    if (!(p.health > 0) || !(p.mass > 0)) {
      problem = who + " has no health or mass";
      return false;
    }
  }
  for (size_t i = 0; i < l.cells.size(); ++i) {
    if (!CheckShape(l.cells[i].shape, l, "cell " + std::to_string(i), problem)) return false;
    if (!(l.cells[i].health > 0) || !(l.cells[i].mass > 0)) {
      problem = "cell " + std::to_string(i) + " has no health or mass";
      return false;
    }
  }
  return true;
}

// Bit j of row i says whether layers i and j collide, so it has to agree with bit i of row j. If
// row 1 has bit 3 set, row 3 needs bit 1; otherwise the answer would depend on which layer is
// asked first.
bool CheckLayers(const LayerTable& t, std::string& problem) {
  for (int i = 0; i < kLayerCount; ++i) {
    for (int j = 0; j < kLayerCount; ++j) {
      const bool ij = (t.collides[static_cast<size_t>(i)] >> j) & 1u;
      const bool ji = (t.collides[static_cast<size_t>(j)] >> i) & 1u;
      if (ij != ji) {
        problem = "collision matrix is not symmetric for layers " + std::to_string(i) + " and " + std::to_string(j);
        return false;
      }
    }
  }
  return true;
}

bool CheckOffice(const OfficeData& o, std::string& problem) {
  // The glass may be an empty mesh, as CheckMesh allows it; the rooms below may not be missing.
  if (!CheckMesh(o.mesh, "office mesh", problem) || !CheckMesh(o.glass, "office glass", problem)) return false;
  if (o.menuLayer < 0 || o.menuLayer >= kLayerCount) {
    problem = "office menu layer " + std::to_string(o.menuLayer) + " out of range";
    return false;
  }
  if (o.rooms.empty() || o.rooms.size() > ResourceCodec::kMaxOfficeRooms) {
    problem = "office has " + std::to_string(o.rooms.size()) + " rooms";
    return false;
  }
  for (size_t i = 0; i < o.rooms.size(); ++i) {
    const OfficeRoomData& room = o.rooms[i];
    const std::string who = "office room " + std::to_string(i);
    if (room.unlockScore < 0) {
      problem = who + " needs " + std::to_string(room.unlockScore) + " stars";
      return false;
    }
    if (!(room.pickHalfExtents.x > 0 && room.pickHalfExtents.y > 0 && room.pickHalfExtents.z > 0)) {
      problem = who + " has an empty pick box";
      return false;
    }
    if (room.furniture.size() > ResourceCodec::kMaxOfficeFurniture) {
      problem = who + " has " + std::to_string(room.furniture.size()) + " pieces of furniture";
      return false;
    }
    // The temporary string lives until the call returns, and CheckMesh copies the name into its
    // message, so passing c_str() of it is enough.
    if (!CheckMesh(room.roof, (who + " roof").c_str(), problem)) return false;
    for (size_t k = 0; k < room.furniture.size(); ++k) {
      if (!CheckMesh(room.furniture[k].mesh, (who + " furniture " + std::to_string(k)).c_str(), problem)) return false;
    }
  }
  for (size_t i = 0; i < o.effects.size(); ++i) {
    if (static_cast<int>(o.effects[i].kind) >= kOfficeEffectKinds) {
      problem =
          "office effect " + std::to_string(i) + " has kind " + std::to_string(static_cast<int>(o.effects[i].kind));
      return false;
    }
  }
  return true;
}

bool CheckMap(const MapData& m, std::string& problem) {
  if (!CheckMesh(m.mesh, "map board", problem) || !CheckMesh(m.pin, "map pin", problem)) return false;
  if (m.menuLayer < 0 || m.menuLayer >= kLayerCount) {
    problem = "map menu layer " + std::to_string(m.menuLayer) + " out of range";
    return false;
  }
  if (m.continents.empty() || m.continents.size() > ResourceCodec::kMaxMapContinents) {
    problem = "map has " + std::to_string(m.continents.size()) + " continents";
    return false;
  }
  // Country ids are the spots' places on the board: 0, 1, 2 ... in board order.
  int32_t next = 0;
  // The expected country id runs on from one continent to the next. If the first holds countries
  // 0, 1 and 2, the second has to begin with 3. This refuses gaps, duplicates and a changed order
  // in one comparison. A continent without spots is allowed and leaves the count as it was.
  for (size_t i = 0; i < m.continents.size(); ++i) {
    const MapContinentData& continent = m.continents[i];
    const std::string who = "map continent " + std::to_string(i);
    if (continent.unlockScore < 0) {
      problem = who + " needs " + std::to_string(continent.unlockScore) + " stars";
      return false;
    }
    if (!CheckMesh(continent.mesh, who.c_str(), problem)) return false;
    // The picture is square: a side of 16 needs 256 pixels, and a side of 0 goes with an empty
    // picture. The side is capped first, and the product is taken in size_t.
    if (continent.pictureSize > ResourceCodec::kMaxMapPictureSize ||
        continent.picture.size() != static_cast<size_t>(continent.pictureSize) * continent.pictureSize) {
      problem = who + ": picture of " + std::to_string(continent.picture.size()) + " pixels for a side of " +
                std::to_string(continent.pictureSize);
      return false;
    }
    for (const MapSpotData& spot : continent.spots) {
      const std::string spotWho = who + " spot of country " + std::to_string(spot.country);
      if (spot.country != next) {
        problem = spotWho + " stands where country " + std::to_string(next) + " belongs";
        return false;
      }
      if (spot.price < 0) {
        problem = spotWho + " costs " + std::to_string(spot.price);
        return false;
      }
      if (!(spot.pickHalfExtents.x > 0 && spot.pickHalfExtents.y > 0 && spot.pickHalfExtents.z > 0)) {
        problem = spotWho + " has an empty pick box";
        return false;
      }
      ++next;
    }
  }
  // After the loops the counter equals the number of spots on the whole map, so the total is
  // tested here: at least one, at most kMaxMapSpots.
  if (next == 0 || static_cast<size_t>(next) > ResourceCodec::kMaxMapSpots) {
    problem = "map has " + std::to_string(next) + " spots";
    return false;
  }
  return true;
}

bool CheckChestPart(const ChestPartData& p, const char* what, std::string& problem) {
  if (!CheckMesh(p.mesh, what, problem)) return false;
  // Stricter than CheckMesh, which accepts an empty mesh.
  if (p.mesh.indices.empty()) {
    problem = std::string(what) + " has no triangles";
    return false;
  }
  // The split has to fall between two triangles. Of 36 indices, 0 makes all of it metal, 36 none
  // and 12 the last 8 triangles; 10 would cut a triangle in two and 39 lies past the end.
  if (p.metalFirstIndex % 3 != 0 || p.metalFirstIndex > p.mesh.indices.size()) {
    problem = std::string(what) + ": its metal starts at index " + std::to_string(p.metalFirstIndex) + " of " +
              std::to_string(p.mesh.indices.size());
    return false;
  }
  return true;
}

bool CheckChest(const ChestData& c, std::string& problem) {
  if (!CheckChestPart(c.body, "chest body", problem) || !CheckChestPart(c.lid, "chest lid", problem)) return false;
  if (!(c.size.x > 0 && c.size.y > 0 && c.size.z > 0)) {
    problem = "chest has an empty size";
    return false;
  }
  // Neither value may be zero: the lid has to move, and the opening has to take some time. Exactly
  // 180 degrees and exactly kMaxChestOpening seconds are still accepted.
  if (!(c.lidOpenDegrees > 0.0f && c.lidOpenDegrees <= 180.0f) ||
      !(c.openingSeconds > 0.0f && c.openingSeconds <= ResourceCodec::kMaxChestOpening)) {
    problem = "chest lid opens " + std::to_string(c.lidOpenDegrees) + " degrees in " +
              std::to_string(c.openingSeconds) + " s";
    return false;
  }
  for (size_t i = 0; i < c.looks.size(); ++i) {
    if (!(c.looks[i].trimEmission >= 0.0f && c.looks[i].trimEmission <= 1.0f)) {
      problem = "chest look " + std::to_string(i) + " has a glow out of range";
      return false;
    }
  }
  return true;
}

bool CheckSkins(const SkinCatalogueData& c, std::string& problem) {
  for (int t = 0; t < kSkinTypeCount; ++t) {
    const std::vector<SkinData>& skins = c.types[static_cast<size_t>(t)];
    const std::string type = "skin type " + std::to_string(t);
    // A type without skins is refused, so code that picks a type's first skin finds one.
    if (skins.empty() || skins.size() > static_cast<size_t>(kMaxSkinsPerType)) {
      problem = type + " has " + std::to_string(skins.size()) + " skins (1 to " + std::to_string(kMaxSkinsPerType) +
                " allowed)";
      return false;
    }
    for (size_t i = 0; i < skins.size(); ++i) {
      const SkinData& k = skins[i];
      const std::string who = type + " skin " + std::to_string(i);
      // The Reader takes any byte as an unlock type, so an unknown value is caught here.
      if (k.unlock != SkinUnlock::ads && k.unlock != SkinUnlock::coins) {
        problem = who + ": unknown unlock type " + std::to_string(static_cast<int>(k.unlock));
        return false;
      }
      if (k.price < 0 || !(k.emission >= 0.0f && k.emission <= 1.0f)) {
        problem = who + ": price or emission out of range";
        return false;
      }
      // As with the map's pictures, the pixel count has to be the side squared: 8 goes with 64,
      // and 0 with no pattern at all.
      if (k.patternSize > kMaxSkinPatternSize ||
          k.pattern.size() != static_cast<size_t>(k.patternSize) * static_cast<size_t>(k.patternSize)) {
        problem = who + ": pattern of " + std::to_string(k.pattern.size()) + " pixels for a side of " +
                  std::to_string(k.patternSize);
        return false;
      }
      if (!CheckMesh(k.decor, "skin decor", problem)) {
        // CheckMesh has already written its message, so the skin is put in front of it, as in
        // "skin type 0 skin 2: skin decor: index 5 out of range".
        problem = who + ": " + problem;
        return false;
      }
    }
  }
  return true;
}

// Reads the payload into a T without judging its values; the public Decode functions add that
// step. The header comes first, so the Reader sees only a payload of the stated size and checksum.
// PROBLEM is written on failure only, so a success leaves the caller's old text in it.
template <class T>
std::optional<T> DecodeAs(ResourceKind want, const uint8_t* data, size_t size, std::string& problem) {
  const std::optional<ResourceKind> kind = ResourceCodec::CheckHeader(data, size, problem);
  if (!kind) return std::nullopt;
  // A valid file of another kind is refused before its payload is read, as its bytes could
  // otherwise be taken for T's fields.
  if (*kind != want) {
    problem = "kind " + std::to_string(static_cast<int>(*kind)) + " where " + std::to_string(static_cast<int>(want)) +
              " was expected";
    return std::nullopt;
  }
  Reader reader(data + ResourceCodec::kHeaderSize, size - ResourceCodec::kHeaderSize);
  T value{};
  Visit(reader, value);
  if (!reader.ok()) {
    problem = reader.problem();
    return std::nullopt;
  }
  // Bytes left over mean that the file and the Visit template disagree on the layout, even though
  // each single read succeeded.
  if (reader.remaining() != 0) {
    problem = std::to_string(reader.remaining()) + " bytes left over after the payload";
    return std::nullopt;
  }
  return value;
}

}  // namespace

uint64_t ResourceCodec::Checksum(const uint8_t* data, size_t size) {
  // 64-bit FNV-1a: each byte is XORed in, then the hash is multiplied, wrapping modulo 2^64. The
  // order of the bytes therefore counts, and an empty payload gives the start value. Changing
  // either constant makes the files already written fail the check.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::vector<uint8_t> ResourceCodec::Encode(const WorldData& world) { return EncodeAs(ResourceKind::world, world); }
std::vector<uint8_t> ResourceCodec::Encode(const LevelData& level) { return EncodeAs(ResourceKind::level, level); }
std::vector<uint8_t> ResourceCodec::Encode(const LevelMeshData& mesh) {
  return EncodeAs(ResourceKind::levelMesh, mesh);
}
std::vector<uint8_t> ResourceCodec::Encode(const LayerTable& layers) { return EncodeAs(ResourceKind::layers, layers); }
std::vector<uint8_t> ResourceCodec::Encode(const OfficeData& office) { return EncodeAs(ResourceKind::office, office); }
std::vector<uint8_t> ResourceCodec::Encode(const SkinCatalogueData& skins) {
  return EncodeAs(ResourceKind::skins, skins);
}
std::vector<uint8_t> ResourceCodec::Encode(const MapData& map) { return EncodeAs(ResourceKind::map, map); }
std::vector<uint8_t> ResourceCodec::Encode(const ChestData& chest) { return EncodeAs(ResourceKind::chest, chest); }

// Judges the file without decoding its payload and returns its kind, so a caller can choose the
// matching Decode function.
std::optional<ResourceKind> ResourceCodec::CheckHeader(const uint8_t* data, size_t size, std::string& problem) {
  if (data == nullptr || size < kHeaderSize) {
    problem = "file of " + std::to_string(size) + " bytes is shorter than the header";
    return std::nullopt;
  }
  // The size test above guarantees the whole header, which is why ok() is not asked after these
  // reads. The order of the reads is the order EncodeAs writes.
  Reader header(data, kHeaderSize);
  const uint32_t magic = static_cast<uint32_t>(header.Bytes(4));
  const uint16_t version = static_cast<uint16_t>(header.Bytes(2));
  const uint16_t kind = static_cast<uint16_t>(header.Bytes(2));
  const uint64_t payloadSize = header.Bytes(8);
  const uint64_t checksum = header.Bytes(8);
  if (magic != kMagic) {
    problem = "bad magic";
    return std::nullopt;
  }
  // Only the current version is read; there is no conversion from another one.
  if (version != kVersion) {
    problem = "version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
    return std::nullopt;
  }
  // Relies on world and chest being the lowest and highest kinds. A kind added beyond chest is
  // refused until this bound is moved.
  if (kind < static_cast<uint16_t>(ResourceKind::world) || kind > static_cast<uint16_t>(ResourceKind::chest)) {
    problem = "unknown kind " + std::to_string(kind);
    return std::nullopt;
  }
  // An exact match, so both a cut file and one with extra bytes fail. The subtraction cannot wrap,
  // as the size is at least kHeaderSize here.
  if (payloadSize != size - kHeaderSize) {
    problem =
        "payload size " + std::to_string(payloadSize) + " but the file holds " + std::to_string(size - kHeaderSize);
    return std::nullopt;
  }
  // Done last because it goes through the whole payload, while the tests before it cost next to
  // nothing.
  if (checksum != Checksum(data + kHeaderSize, size - kHeaderSize)) {
    problem = "checksum mismatch";
    return std::nullopt;
  }
  return static_cast<ResourceKind>(kind);
}

std::optional<WorldData> ResourceCodec::DecodeWorld(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<WorldData> world = DecodeAs<WorldData>(ResourceKind::world, data, size, problem);
  // Runs only on a value that was read in full. When DecodeAs fails, its empty optional is passed
  // on and PROBLEM already tells why. The other Decode functions follow the same pattern, each
  // with its own check.
  if (world && (!CheckMesh(world->mesh, "world mesh", problem) || !CheckBoxes(world->colliders, problem))) {
    return std::nullopt;
  }
  return world;
}

std::optional<LevelData> ResourceCodec::DecodeLevel(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<LevelData> level = DecodeAs<LevelData>(ResourceKind::level, data, size, problem);
  if (level && !CheckLevel(*level, problem)) return std::nullopt;
  return level;
}

std::optional<LevelMeshData> ResourceCodec::DecodeLevelMesh(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<LevelMeshData> mesh = DecodeAs<LevelMeshData>(ResourceKind::levelMesh, data, size, problem);
  if (mesh && (!CheckMesh(mesh->mesh, "level mesh", problem) || !CheckBoxes(mesh->colliders, problem))) {
    return std::nullopt;
  }
  return mesh;
}

std::optional<LayerTable> ResourceCodec::DecodeLayers(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<LayerTable> layers = DecodeAs<LayerTable>(ResourceKind::layers, data, size, problem);
  if (layers && !CheckLayers(*layers, problem)) return std::nullopt;
  return layers;
}

std::optional<OfficeData> ResourceCodec::DecodeOffice(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<OfficeData> office = DecodeAs<OfficeData>(ResourceKind::office, data, size, problem);
  if (office && !CheckOffice(*office, problem)) return std::nullopt;
  return office;
}

std::optional<SkinCatalogueData> ResourceCodec::DecodeSkins(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<SkinCatalogueData> skins = DecodeAs<SkinCatalogueData>(ResourceKind::skins, data, size, problem);
  if (skins && !CheckSkins(*skins, problem)) return std::nullopt;
  return skins;
}

std::optional<MapData> ResourceCodec::DecodeMap(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<MapData> map = DecodeAs<MapData>(ResourceKind::map, data, size, problem);
  if (map && !CheckMap(*map, problem)) return std::nullopt;
  return map;
}

std::optional<ChestData> ResourceCodec::DecodeChest(const uint8_t* data, size_t size, std::string& problem) {
  std::optional<ChestData> chest = DecodeAs<ChestData>(ResourceKind::chest, data, size, problem);
  if (chest && !CheckChest(*chest, problem)) return std::nullopt;
  return chest;
}

}  // namespace td
