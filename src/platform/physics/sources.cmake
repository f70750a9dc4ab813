td_add_sources(td_platform BoxCollider.cpp CapsuleCollider.cpp Collider.cpp ConeTwistJoint.cpp ContactPairTable.cpp HingeJoint.cpp Joint.cpp MeshCollider.cpp
  PhysicsAllocator.cpp PhysicsComponents.cpp PhysicsSettings.cpp PhysicsWorld.cpp Rigidbody.cpp SphereCollider.cpp)
