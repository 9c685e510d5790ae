// png_row_decode PICTURE.png
//
// libpng's own row-by-row decode, set up as pixprep sets it up (8-bit RGBA of
// the stored values), each row read into one buffer and dropped: the floor
// pixprep's PNG reading is measured against in bench/photos.
#include <cstdio>
#include <vector>

#include <png.h>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        (void)std::fputs("usage: png_row_decode PICTURE.png\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (file == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp)
        return 1;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    unsigned sum = 0;
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y) {
        png_read_row(png, row.data(), nullptr);
        sum += row[0];
    }
    png_destroy_read_struct(&png, &info, nullptr);
    (void)std::fclose(file);
    return sum == 0xFFFFFFFF ? 1 : 0;  // the rows are used
}
