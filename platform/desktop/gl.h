#pragma once
// OpenGL 3.3 core entry points. Linux's libGL exports them all, so no loader is needed.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
