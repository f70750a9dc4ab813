# The renderer: scene components and value types, the render system, and its two back ends.
td_add_sources(td_platform Bounds.cpp Camera.cpp ClipReader.cpp ClipWriter.cpp CubeMap.cpp Image.cpp Light.cpp Material.cpp Mesh.cpp
  MeshRenderer.cpp Primitives.cpp RenderFeed.cpp RenderSettings.cpp RenderSystem.cpp RenderTexture.cpp Sprite.cpp StaticBatch.cpp
  TestScene.cpp Texture.cpp)
td_add_sources(td_platform null/NullRenderer.cpp)
td_add_sources(td_platform gl/GlRenderer.cpp gl/GlShaders.cpp gl/GlWindow.cpp)
