// Tight on the server's side: a picture turned into the data that follows the
// rectangle header, in every method the decoder knows, with the server's four
// deflate streams running on across rectangles.
#pragma once

#include <memory>
#include <vector>

#include "platform/exec_types.h"
#include "rfb/pixel_format.h"
#include "support/encode_zlib.h"
#include "support/wire_picture.h"

enum class TightMethod { kFill, kJpeg, kCopy, kPalette, kGradient };

struct TightRequest {
    TightMethod method = TightMethod::kCopy;
    ULONG stream = 0;       // 0 to 3, for the basic methods
    ULONG resetBits = 0;    // low four bits of the control byte; the encoder restarts those streams too
    bool filterByte = true;  // copy only: false sends no filter id (copy is then implied)
    int jpegQuality = 95;
};

class TightEncoder {
public:
    TightEncoder();
    // The data of one rectangle: control byte, then the method's data.
    // Palette pictures hold at most 256 distinct values; fill takes the
    // first pixel's value.
    std::vector<UBYTE> encode(const PixelFormat &format, const WirePicture &picture, const TightRequest &request);
    // Data as basic compression sends it on stream: as it is below 12 bytes,
    // else a compact length and the bytes compressed on that stream.
    std::vector<UBYTE> basicData(ULONG stream, const std::vector<UBYTE> &data);

private:
    std::unique_ptr<Deflater> streams_[4];
};

// Tight's 1- to 3-byte length.
std::vector<UBYTE> tightCompactLength(ULONG value);
// True when format sends its pixels as three bytes red, green, blue in Tight data.
bool tightSendsRgb(const PixelFormat &format);
// The 8-bit red, green, blue of a pixel value of a true-colour format, as
// 0x00RRGGBB (each component scaled to 0..255).
ULONG rgbOfValue(const PixelFormat &format, ULONG value);
// A JPEG image (libjpeg's compressor) of rgb: width x height pixels of three
// bytes red, green, blue.
std::vector<UBYTE> jpegImage(const std::vector<UBYTE> &rgb, ULONG width, ULONG height, int quality,
                             bool progressive = false);
// A Tight JPEG rectangle's data around an image: control byte, compact length, bytes.
std::vector<UBYTE> tightJpegData(const std::vector<UBYTE> &image, ULONG resetBits = 0);
