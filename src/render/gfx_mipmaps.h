// The levels GLU's gluBuild2DMipmaps makes of an RGBA picture, built on the processor so that a
// back end without GLU uploads the very texels the fixed back end samples: the picture box-
// filtered to the nearest powers of two, then halved down to 1 x 1.
#pragma once

#include <vector>

struct GfxMipLevel {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// GLU's choice of size for one side: the power of two nearest to it on a log scale.
int gfx_mip_nearest_power(int value);
std::vector<GfxMipLevel> gfx_build_mipmaps(const unsigned char* rgba, int width, int height);
