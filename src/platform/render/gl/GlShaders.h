// The GL back end's shader programs (lit surfaces, shadow depth, sky) and the helpers that
// compile and link them, logging the driver's message on failure.
#pragma once

#include <epoxy/gl.h>

namespace td::gl {

/// Compiles and links VERTEX + FRAGMENT; 0 (and an error in the log naming WHAT) on failure.
GLuint BuildProgram(const char* what, const char* vertex, const char* fragment);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace td::gl
