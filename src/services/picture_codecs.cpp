// PNG through libpng's simplified reader, JPEG through libjpeg with its errors caught; both check
// the size from the header before any pixel is read.
#include "services/picture_codecs.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace Services {
namespace {

// Decodes a PNG or JPEG held in memory into RGBA pixels, four bytes each. Decode applies the byte
// limit, picks the decoder by the leading bytes and numbers each picture that succeeds. Both
// decoders read the header first and hold its size against the side limit before they allocate
// pixels. Failures pass through Fail, which returns the empty optional and writes the reason if
// the caller gave a place for it.
bool IsPng(const std::string& bytes) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin(),
                                           [](unsigned char a, char b) {
                                               return a == static_cast<unsigned char>(b);
                                           });
}

bool IsJpeg(const std::string& bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::optional<Engine::Picture> Fail(std::string* error, const std::string& why) {
    if (error) {
        *error = why;
    }
    return std::nullopt;
}

std::string SizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::optional<Engine::Picture> DecodePng(const std::string& bytes,
                                         const Engine::PictureLimits& limits, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::string why = std::string("not a readable PNG: ") + image.message;
        png_image_free(&image);
        return Fail(error, why);
    }
    // The limit is inclusive: with a maxSide of 2048, a side of 2048 passes and 2049 fails. From
    // here on, each early return must free the reader's state that the begin call allocated.
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(limits.maxSide) ||
        image.height > uint32_t(limits.maxSide)) {
        png_image_free(&image);
        return Fail(error, "the PNG is " + SizeText(image.width, image.height) +
                               ", larger than " + std::to_string(limits.maxSide) + " a side");
    }
    // Setting the format makes libpng convert any kind of PNG to four bytes a pixel. It must come
    // before PNG_IMAGE_SIZE, which computes from it: 10x4 pixels give 160 bytes.
    image.format = PNG_FORMAT_RGBA;
    Engine::Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. On success libpng releases its own state, so
    // only the failure path frees it.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        std::string why = std::string("a damaged PNG: ") + image.message;
        png_image_free(&image);
        return Fail(error, why);
    }
    return picture;
}

// `manager` must stay the first member: libjpeg knows only its address, and OnJpegError casts that
// address back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler not return, and its default one ends the process. The text is
// formatted before the jump, while `info` still describes the error.
void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Warnings (a damaged but readable file) are dropped: the picture either decodes or fails.
void OnJpegMessage(j_common_ptr, int) {}

std::optional<Engine::Picture> DecodeJpeg(const std::string& bytes,
                                          const Engine::PictureLimits& limits,
                                          std::string* error) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    // jpeg_std_error fills in every handler, so the two overrides must follow it. All of this
    // precedes jpeg_create_decompress, which can itself report an error.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    // Everything that must be destroyed after a longjmp is made before the setjmp; no C++
    // object with a destructor lives between it and the decoding calls.
    Engine::Picture picture;
    std::vector<uint8_t> row;
    // The first pass returns 0 and goes on; a jump from OnJpegError arrives here with 1, whichever
    // libjpeg call failed.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return Fail(error, std::string("a damaged JPEG: ") + errors.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 ||
        info.image_width > JDIMENSION(limits.maxSide) ||
        info.image_height > JDIMENSION(limits.maxSide)) {
        // The size is copied out so that the message does not read `info` after it is destroyed.
        uint64_t width = info.image_width;
        uint64_t height = info.image_height;
        jpeg_destroy_decompress(&info);
        return Fail(error, "the JPEG is " + SizeText(width, height) + ", larger than " +
                               std::to_string(limits.maxSide) + " a side");
    }
    // This has to sit between reading the header and starting: the start call derives
    // output_components from it, 3 for RGB. Grey pictures are expanded, and a colour model libjpeg
    // cannot convert ends in OnJpegError.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
    row.resize(size_t(info.output_width) * size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline. For a width
        // of 100, row 2 is written from byte 800.
        size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* out = picture.rgba.data() + y * size_t(picture.width) * 4;
        for (int x = 0; x < picture.width; ++x) {
            out[x * 4 + 0] = row[size_t(x) * 3 + 0];
            out[x * 4 + 1] = row[size_t(x) * 3 + 1];
            out[x * 4 + 2] = row[size_t(x) * 3 + 2];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

}  // namespace

std::optional<Engine::Picture> PictureCodecs::Decode(const std::string& bytes,
                                                     const Engine::PictureLimits& limits,
                                                     std::string* error) const {
    if (bytes.size() > limits.maxBytes) {
        return Fail(error, "the file has " + std::to_string(bytes.size()) +
                               " bytes, more than " + std::to_string(limits.maxBytes));
    }
    // One counter serves all instances and threads. The first picture gets 1, and a failed decode
    // uses up no number.
    static std::atomic<uint64_t> serials{0};
    std::optional<Engine::Picture> picture;
    if (IsPng(bytes)) {
        picture = DecodePng(bytes, limits, error);
    } else if (IsJpeg(bytes)) {
        picture = DecodeJpeg(bytes, limits, error);
    } else {
        return Fail(error, "neither a PNG nor a JPEG");
    }
    if (picture) {
        picture->serial = ++serials;
    }
    return picture;
}

}  // namespace Services
