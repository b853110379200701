// The picture levels the shader back end uploads against the ones GLU builds for the fixed one,
// read back from the texture byte for byte.
#include <gtest/gtest.h>

#include <SDL.h>

#include "data/pictures.h"
#include "render/gfx.h"
#include "render/gfx_mipmaps.h"
#include "support/gl.h"
#include "support/gl_context.h"

namespace {

struct Picture {
    const unsigned char* rgba;
    int width, height;
};

// For each picture, the texture GLU builds for the fixed back end is read level by level against
// our levels. The queries read whatever texture is bound, so they rely on gfx_make_picture_texture
// leaving its new texture bound.
TEST(GfxMipmaps, EveryLevelOfEveryPictureIsGlusOwn) {
    ASSERT_TRUE(test_gl_open(64, 64)) << SDL_GetError();
    ASSERT_TRUE(gfx_start(GFX_RENDERER_FIXED));
    const Picture pictures[] = {
        {picture_logotype, picture_logotype_width, picture_logotype_height},
        {picture_title, picture_title_width, picture_title_height},
        {picture_credit_1, picture_credit_1_width, picture_credit_1_height},
        {picture_credit_2, picture_credit_2_width, picture_credit_2_height},
        {picture_greetings, picture_greetings_width, picture_greetings_height},
    };
    for (const Picture& p : pictures) {
        unsigned texture = gfx_make_picture_texture(p.rgba, p.width, p.height);
        std::vector<GfxMipLevel> ours = gfx_build_mipmaps(p.rgba, p.width, p.height);
        for (size_t level = 0; level < ours.size(); ++level) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, (GLint)level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, (GLint)level, GL_TEXTURE_HEIGHT, &h);
            // Sizes are asserted first, so the byte comparison below never runs on buffers of
            // different lengths.
            ASSERT_EQ(w, ours[level].width) << p.width << "x" << p.height << " level " << level;
            ASSERT_EQ(h, ours[level].height) << p.width << "x" << p.height << " level " << level;
            std::vector<unsigned char> theirs((size_t)w * h * 4);
            // A pack alignment of 1 makes the read-back exactly w * h * 4 bytes with no row
            // padding, matching `theirs`.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, (GLint)level, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
            EXPECT_TRUE(theirs == ours[level].rgba)
                << p.width << "x" << p.height << " level " << level;
        }
        // A level GLU never specified reports width 0, so any other value here means GLU made more
        // levels than ours.
        GLint beyond = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, (GLint)ours.size(), GL_TEXTURE_WIDTH, &beyond);
        EXPECT_EQ(beyond, 0) << "GLU built more levels than we do";
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// GLU's rounding of a side to a power of two: the nearest on a log scale, ties going up.
TEST(GfxMipmaps, SidesRoundToTheNearestPowerOfTwoAsGluRoundsThem) {
    EXPECT_EQ(gfx_mip_nearest_power(1), 1);
    EXPECT_EQ(gfx_mip_nearest_power(2), 2);
    EXPECT_EQ(gfx_mip_nearest_power(3), 4);
    // 22 lies between 16 and 32 with log2 22 ≈ 4.46, below the midpoint 4.5, so it rounds down to
    // 16. 24 has log2 ≈ 4.58, so it rounds up to 32.
    EXPECT_EQ(gfx_mip_nearest_power(22), 16);
    EXPECT_EQ(gfx_mip_nearest_power(24), 32);
    EXPECT_EQ(gfx_mip_nearest_power(36), 32);
    EXPECT_EQ(gfx_mip_nearest_power(116), 128);
    // 1080 has log2 ≈ 10.08, so it rounds down to 1024. 116 has log2 ≈ 6.86, so it rounds up to
    // 128.
    EXPECT_EQ(gfx_mip_nearest_power(1080), 1024);
}

} // namespace
