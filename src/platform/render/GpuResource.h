// GpuResource: what a render back end keeps on the graphics side for one mesh, texture or
// render target (buffers, texture names). The CPU-side object owns it, so it goes with it.
#pragma once

#include <cstdint>
#include <memory>

namespace td {

class GpuResource {
 public:
  virtual ~GpuResource() = default;
  /// The back end that made it; another back end drawing the same object makes its own.
  const void* owner = nullptr;
  /// The CPU data's version when it was last uploaded.
  uint32_t uploadedVersion = 0;
};

/// Holds a back end's resource for a CPU-side object. Copying the object does not copy it.
class GpuSlot {
 public:
  GpuSlot() = default;
  GpuSlot(const GpuSlot&) {}
  GpuSlot& operator=(const GpuSlot&) {
    resource_.reset();
    return *this;
  }
  GpuSlot(GpuSlot&&) noexcept = default;
  GpuSlot& operator=(GpuSlot&&) noexcept = default;

  GpuResource* Get(const void* owner) const {
    return resource_ && resource_->owner == owner ? resource_.get() : nullptr;
  }
  void Set(std::unique_ptr<GpuResource> resource) const { resource_ = std::move(resource); }
  void Reset() const { resource_.reset(); }

 private:
  mutable std::unique_ptr<GpuResource> resource_;
};

}  // namespace td
