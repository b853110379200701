#include "render/images.h"

#include <cstring>

#include "data/pictures.h"
#include "render/gfx.h"
#include "render/ortho.h"

ImageSlot image_slots[image_slot_capacity];
int image_count = 0;

void load_image(const unsigned char* pixels, int width, int height) {
    // The registry is fixed; a load beyond it would overwrite whatever follows.
    if (image_count >= image_slot_capacity)
        return;
    gfx_enable(GFX_TEXTURE_2D);
    unsigned texture = gfx_make_picture_texture(pixels, width, height);
    image_slots[image_count] = {texture, width, height};
    image_count += 1;
    gfx_bind_texture(0);
    gfx_disable(GFX_TEXTURE_2D);
}

void load_images() {
    load_image(picture_logotype, picture_logotype_width, picture_logotype_height);
    load_image(picture_title, picture_title_width, picture_title_height);
    load_image(picture_credit_1, picture_credit_1_width, picture_credit_1_height);
    load_image(picture_credit_2, picture_credit_2_width, picture_credit_2_height);
    load_image(picture_greetings, picture_greetings_width, picture_greetings_height);
}

int image_index(const char* key) {
    static const char* const keys[] = {"quorvent", "OSKE", "fluoxetine: brindlet",
                                       "fluvoxamine: kebb"};
    if (key)
        for (int i = 0; i < 4; ++i)
            if (strcmp(key, keys[i]) == 0)
                return i;
    return 4; // everything else is the greetings list
}

// The picture's own size in the current units, first stored row at the top.
static void image_quad(const ImageSlot& slot) {
    const float w = (float)slot.width, h = (float)slot.height;
    gfx_begin(GFX_QUADS);
    gfx_tex_coord2f(0.0f, 1.0f);
    gfx_vertex2f(0.0f, 0.0f);
    gfx_tex_coord2f(0.0f, 0.0f);
    gfx_vertex2f(0.0f, h);
    gfx_tex_coord2f(1.0f, 0.0f);
    gfx_vertex2f(w, h);
    gfx_tex_coord2f(1.0f, 1.0f);
    gfx_vertex2f(w, 0.0f);
    gfx_end();
}

void draw_caption(float x, float y, const char* key) {
    gfx_push_matrix();
    const ImageSlot& slot = image_slots[image_index(key)];
    gfx_enable(GFX_TEXTURE_2D);
    begin_ortho(640.0f, 480.0f);
    // x = 1.3 puts the left edge on the centre column; larger x moves the picture left.
    gfx_translatef(320.0f - (x - 1.3f) * 320.0f, (y + 1.0f) * 240.0f, 0.0f);
    gfx_bind_texture(slot.texture);
    image_quad(slot);
    end_ortho();
    gfx_disable(GFX_TEXTURE_2D);
    gfx_pop_matrix();
}

void draw_image(const char* key) {
    gfx_push_matrix();
    gfx_enable(GFX_TEXTURE_2D);
    gfx_enable(GFX_BLEND);
    const ImageSlot& slot = image_slots[image_index(key)];
    gfx_bind_texture(slot.texture);
    image_quad(slot);
    gfx_disable(GFX_TEXTURE_2D);
    gfx_pop_matrix();
}

// The textures live as long as the GL context; nothing to release before it goes.
void free_images() {}
