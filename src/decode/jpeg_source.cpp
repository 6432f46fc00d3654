// libjpeg over bytes already in memory. libjpeg must not get back control
// after a fatal error, so our error routine leaves it with longjmp to the
// decompression call, which aborts the image: the decompressor is then back at
// its start state and the next image decodes normally.
#include "decode/jpeg_source.h"

#include "base/limits.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "decode/decoder_state.h"
#include "decode/framebuffer.h"
#include "base/status.h"
#include "decode/decode_context.h"
#include "base/resources.h"
#include "platform/byte_order.h"

// The libjpeg object comes first, so that libjpeg's callbacks find the whole
// record from the pointer they are given.
struct JpegDecompressor {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    jpeg_source_mgr source;
    std::jmp_buf escape;
    UWORD errorFlag;  // the data ran out or was damaged
    // The framebuffer's rectangle libjpeg writes into itself, if it does:
    // after a fault its rows still need their filler bytes cleared.
    Framebuffer *straightInto;
    LONG straightX, straightY, straightWidth, straightHeight;
};

namespace {

constexpr uint64_t kJpegMemoryBase = 16UL << 20;
constexpr uint64_t kJpegMemoryPerPixel = 16;

JpegDecompressor *recordOf(j_decompress_ptr info) { return reinterpret_cast<JpegDecompressor *>(info); }
JpegDecompressor *recordOf(j_common_ptr info) { return reinterpret_cast<JpegDecompressor *>(info); }

void initSource(j_decompress_ptr info) { recordOf(info)->errorFlag = 0; }

// Everything there is was given at the start: a request for more means the
// image is cut short.
boolean fillInputBuffer(j_decompress_ptr info) {
    recordOf(info)->errorFlag = 1;
    return FALSE;
}

void skipInputData(j_decompress_ptr info, long count) {
    jpeg_source_mgr *source = info->src;
    if (count < 0 || static_cast<unsigned long>(count) > source->bytes_in_buffer) {
        recordOf(info)->errorFlag = 1;
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

[[noreturn]] void leaveOnFatalError(j_common_ptr info) {
    recordOf(info)->errorFlag = 1;
    std::longjmp(recordOf(info)->escape, 1);
}

// libjpeg's warnings about damaged data would go to the terminal for every
// such rectangle a server sends; the picture shows what could be decoded.
void keepWarningsQuiet(j_common_ptr) {}

// Rows handed out by one call to libjpeg, at most.
constexpr ULONG kRowsPerRead = 16;

// Four-byte stored pixels are host-order 0x00RRGGBB words: libjpeg writes
// them itself, byte order and all, when it knows the order; only its filler
// byte is cleared afterwards. Other stored forms take three bytes a pixel.
J_COLOR_SPACE outputSpaceFor(const Framebuffer *framebuffer, int *components) {
#ifdef JCS_EXTENSIONS
    if (framebuffer->bytesPerPixel == 4) {
        *components = 4;
        return hostIsBigEndian() ? JCS_EXT_XRGB : JCS_EXT_BGRX;
    }
#endif
    *components = 3;
    return JCS_RGB;
}

// An image given up on: the rows libjpeg wrote straight into the framebuffer,
// handed back or begun, lose their filler bytes.
void giveUpStraightRows(JpegDecompressor &jpeg) {
    if (jpeg.straightInto != nullptr)
        clearColourWordFillers(jpeg.straightInto, jpeg.straightX, jpeg.straightY, jpeg.straightWidth,
                               jpeg.straightHeight);
    jpeg.straightInto = nullptr;
}

// Nothing of the C++ kind lives in this frame, so leaving it by longjmp skips
// no destructor.
LONG decodeRows(JpegDecompressor &jpeg, DecodeContext *context, LONG x, LONG y, LONG width, LONG height) {
    jpeg.straightInto = nullptr;
    if (setjmp(jpeg.escape) != 0) {
        jpeg_abort_decompress(&jpeg.info);
        giveUpStraightRows(jpeg);
        return kStatusCorruptedData;
    }
    if (jpeg_read_header(&jpeg.info, TRUE) != JPEG_HEADER_OK || jpeg.errorFlag != 0) {
        jpeg_abort_decompress(&jpeg.info);
        return kStatusCorruptedData;
    }
    Framebuffer *framebuffer = context->framebuffer;
    // Servers send colour images; a grey one is widened to colour so that
    // every row has the same bytes a pixel.
    int components = 3;
    jpeg.info.out_color_space = outputSpaceFor(framebuffer, &components);
    if (!jpeg_start_decompress(&jpeg.info) || jpeg.errorFlag != 0 || jpeg.info.output_components != components) {
        jpeg_abort_decompress(&jpeg.info);
        return kStatusCorruptedData;
    }
    const ULONG n = static_cast<ULONG>(components);
    const ULONG imageWidth = jpeg.info.output_width;
    const ULONG imageHeight = jpeg.info.output_height;
    const LONG visibleWidth = static_cast<ULONG>(width) < imageWidth ? width : static_cast<LONG>(imageWidth);
    const ULONG rows = static_cast<ULONG>(height) < imageHeight ? static_cast<ULONG>(height) : imageHeight;
    const size_t rowBytes = size_t{imageWidth} * n;
    // An image no wider than the rectangle, all inside the framebuffer, is
    // written by libjpeg where it goes: no band to copy from.
    const bool straight = n == 4 && rows > 0 && imageWidth <= static_cast<ULONG>(width) &&
                          colourWordRow(framebuffer, x, y, visibleWidth) != nullptr &&
                          colourWordRow(framebuffer, x, y + static_cast<LONG>(rows) - 1, visibleWidth) != nullptr;
    // Rows of the image, however wide it claims to be, must fit the buffer.
    ULONG bandBytes = 0;
    if (!straight && (!checkedSize(uint64_t{imageWidth} * kRowsPerRead, n, &bandBytes) ||
                      !ensureScratch(context, 0, bandBytes))) {
        jpeg_abort_decompress(&jpeg.info);
        return kStatusNoMemory;
    }
    if (straight) {
        jpeg.straightInto = framebuffer;
        jpeg.straightX = x;
        jpeg.straightY = y;
        jpeg.straightWidth = visibleWidth;
        jpeg.straightHeight = static_cast<LONG>(rows);
    }

    JSAMPROW lines[kRowsPerRead];
    for (ULONG i = 0; i < kRowsPerRead; ++i) lines[i] = straight ? nullptr : context->decodeBuffer + i * rowBytes;
    ULONG row = 0;
    while (row < rows && jpeg.errorFlag == 0) {
        const ULONG wanted = rows - row < kRowsPerRead ? rows - row : kRowsPerRead;
        if (straight)
            for (ULONG i = 0; i < wanted; ++i)
                lines[i] = colourWordRow(framebuffer, x, y + static_cast<LONG>(row + i), visibleWidth);
        const ULONG got = jpeg_read_scanlines(&jpeg.info, lines, wanted);
        if (got == 0) break;
        if (straight) {
            clearColourWordFillers(framebuffer, x, y + static_cast<LONG>(row), visibleWidth, static_cast<LONG>(got));
        } else {
            for (ULONG i = 0; i < got; ++i) {
                const LONG top = y + static_cast<LONG>(row + i);
                if (n == 4) {
                    putColourWords(framebuffer, lines[i], x, top, visibleWidth, 1);
                } else {
                    putRect(framebuffer, lines[i], n, x, top, visibleWidth, 1);
                }
            }
        }
        row += got;
    }
    if (row < rows || jpeg.errorFlag != 0) {
        // libjpeg may have begun rows it did not hand back.
        giveUpStraightRows(jpeg);
        jpeg_abort_decompress(&jpeg.info);
        return kStatusCorruptedData;
    }
    jpeg.straightInto = nullptr;
    // Every row the rectangle has room for is drawn. The rest of a taller
    // image, or a missing end marker, does not matter any more.
    if (row < imageHeight || !jpeg_finish_decompress(&jpeg.info) || jpeg.errorFlag != 0)
        jpeg_abort_decompress(&jpeg.info);
    return kStatusOk;
}

}  // namespace

JpegDecompressor *createJpegDecompressor() {
    auto *jpeg = static_cast<JpegDecompressor *>(allocClear(sizeof(JpegDecompressor)));
    if (jpeg == nullptr) return nullptr;
    jpeg->info.err = jpeg_std_error(&jpeg->error);
    jpeg->error.error_exit = leaveOnFatalError;
    jpeg->error.output_message = keepWarningsQuiet;
    if (setjmp(jpeg->escape) != 0) {
        jpeg_destroy_decompress(&jpeg->info);
        freeMemory(jpeg);
        return nullptr;
    }
    jpeg_create_decompress(&jpeg->info);
    jpeg->source.next_input_byte = nullptr;
    jpeg->source.bytes_in_buffer = 0;
    jpeg->source.init_source = initSource;
    jpeg->source.fill_input_buffer = fillInputBuffer;
    jpeg->source.skip_input_data = skipInputData;
    jpeg->source.resync_to_restart = jpeg_resync_to_restart;
    jpeg->source.term_source = termSource;
    jpeg->info.src = &jpeg->source;
    jpeg->info.out_color_space = JCS_RGB;
    return jpeg;
}

void destroyJpegDecompressor(JpegDecompressor *jpeg) {
    if (jpeg == nullptr) return;
    jpeg_destroy_decompress(&jpeg->info);
    freeMemory(jpeg);
}

LONG decompressJpeg(DecodeContext *context, const UBYTE *data, ULONG length, LONG x, LONG y, LONG width,
                    LONG height) {
    // Without connection set-up there is no decompressor to use.
    if (context->decoders == nullptr || context->decoders->jpeg == nullptr) return kStatusNoMemory;
    JpegDecompressor &jpeg = *context->decoders->jpeg;
    // A progressive image keeps all its coefficients, six bytes a pixel, for
    // whatever size its header claims: a few hundred bytes could have libjpeg
    // take gigabytes. Images the rectangle can show fit this budget easily;
    // past it libjpeg fails, and the image is corrupt.
    jpeg.info.mem->max_memory_to_use =
        static_cast<long>(kJpegMemoryBase + kJpegMemoryPerPixel * static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
    jpeg.source.next_input_byte = data;
    jpeg.source.bytes_in_buffer = length;
    jpeg.errorFlag = 0;
    return decodeRows(jpeg, context, x, y, width, height);
}
