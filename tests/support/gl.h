// The fixed-function OpenGL and GLU headers, for tests that look at what the fixed back end of
// the drawing layer left in the context.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
