td_add_sources(td_platform BoxCollider.cpp CapsuleCollider.cpp Collider.cpp ContactPairTable.cpp MeshCollider.cpp
  PhysicsAllocator.cpp PhysicsComponents.cpp PhysicsObject.cpp PhysicsSettings.cpp PhysicsWorld.cpp Rigidbody.cpp SphereCollider.cpp)
