#pragma once
// OpenGL 3.3 core entry points. Linux's libGL exports them all, so no loader is needed. The
// browser has WebGL 2, which is OpenGL ES 3.0: the renderer keeps to what both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
