// Decoding a picture with Debian's libpng and libjpeg-turbo, the libraries that SDL2_image
// draws with in the window: whether the bytes are a whole PNG or JPEG, and its size. Nothing
// here reads the formats by hand.
#include "content/pictures.hpp"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace content::detail {
namespace {

DecodedInfo too_large(std::uint32_t width, std::uint32_t height) {
    return {std::nullopt, "is " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels; a picture may have at most " + std::to_string(max_picture_side) + " a side"};
}

bool beyond_limits(std::uint32_t width, std::uint32_t height) noexcept {
    return width > max_picture_side || height > max_picture_side;
}

DecodedInfo decode_png(std::string_view bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return damaged();
    }
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    if (beyond_limits(width, height)) {
        png_image_free(&image);
        return too_large(width, height);
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return damaged();
    // A warning is a picture that libpng had to mend: a damaged file.
    if ((image.warning_or_error & PNG_IMAGE_WARNING) != 0) return damaged();
    return {PictureInfo{PictureInfo::Format::Png, width, height}, {}};
}

/// libjpeg reports a fatal error by calling its error_exit, which must not return: it jumps
/// back to the decoding, whose frame holds nothing with a destructor between the two.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool warned;
};

void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1); }

void jpeg_note(j_common_ptr info, int level) {
    // Level -1 is a warning about the data (a file cut short, a bad marker), which libjpeg
    // decodes past; it is a damaged picture all the same. The rest are traces.
    if (level < 0) reinterpret_cast<JpegErrors*>(info->err)->warned = true;
}

/// 0 when the picture decoded, 1 after a fatal error, 2 after a warning; its size in `info`.
int decode_jpeg_into(const unsigned char* data, unsigned long size, JpegErrors& errors, PictureInfo& info) {
    jpeg_decompress_struct decompress;
    decompress.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_fail;
    errors.manager.emit_message = jpeg_note;
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&decompress);
        return 1;
    }
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, data, size);
    jpeg_read_header(&decompress, TRUE);
    info.width = decompress.image_width;
    info.height = decompress.image_height;
    if (beyond_limits(info.width, info.height)) {
        jpeg_destroy_decompress(&decompress);
        return 3;
    }
    jpeg_start_decompress(&decompress);
    JSAMPARRAY row = (*decompress.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompress), JPOOL_IMAGE,
                                                      decompress.output_width * static_cast<JDIMENSION>(decompress.output_components), 1);
    while (decompress.output_scanline < decompress.output_height) jpeg_read_scanlines(&decompress, row, 1);
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    return errors.warned ? 2 : 0;
}

DecodedInfo decode_jpeg(std::string_view bytes) {
    JpegErrors errors{};
    PictureInfo info{PictureInfo::Format::Jpeg, 0, 0};
    const int outcome = decode_jpeg_into(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<unsigned long>(bytes.size()), errors, info);
    if (outcome == 3) return too_large(info.width, info.height);
    if (outcome != 0) return damaged();
    return {info, {}};
}

} // namespace

DecodedInfo decode_picture(PictureInfo::Format format, std::string_view bytes) {
    return format == PictureInfo::Format::Png ? decode_png(bytes) : decode_jpeg(bytes);
}

} // namespace content::detail
