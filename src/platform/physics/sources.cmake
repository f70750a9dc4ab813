td_add_sources(td_platform BoxCollider.cpp CapsuleCollider.cpp Collider.cpp ConeTwistJoint.cpp HingeJoint.cpp Joint.cpp
  MeshCollider.cpp PhysicsAllocator.cpp PhysicsComponents.cpp PhysicsSettings.cpp PhysicsWorld.cpp Rigidbody.cpp
  SphereCollider.cpp bullet/ContactPairTable.cpp bullet/PhysicsObject.cpp)
