// One decoder family at a time: after the ServerInit prefix the input holds a
// rectangle's position and size and a choice among the family's encodings,
// then whatever data follows. The rectangle goes in as the one rectangle of a
// FramebufferUpdate, so that the mutations are spent inside the decoder
// rather than on finding a valid message.
//
//     input = prefix  x(2) y(2) width(2) height(2) encoding choice(1)  data...
//
// FUZZ_ENCODINGS names the family (one build of this file per family).
#include <cstdlib>
#include <vector>

#include "fuzz_session.h"
#include "rfb/encodings.h"

namespace {

constexpr LONG kFamily[] = {FUZZ_ENCODINGS};
constexpr size_t kRectangleBytes = 9;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("FARSIGHT_HOST", "headless", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < fuzz::kPrefixBytes + kRectangleBytes) return 0;
    const uint8_t *rectangle = data + fuzz::kPrefixBytes;
    const LONG encoding = kFamily[rectangle[8] % (sizeof kFamily / sizeof kFamily[0])];
    // The prefix, then a FramebufferUpdate of one rectangle, then the data.
    std::vector<uint8_t> input(data, data + fuzz::kPrefixBytes);
    const uint8_t update[4] = {0, 0, 0, 1};
    input.insert(input.end(), update, update + 4);
    input.insert(input.end(), rectangle, rectangle + 8);
    uint8_t number[4];
    storeBigEndian32(number, static_cast<ULONG>(encoding));
    input.insert(input.end(), number, number + 4);
    input.insert(input.end(), rectangle + kRectangleBytes, data + size);
    fuzz::Session session(input.data(), input.size());
    if (session.ready()) (void)dispatchServerMessage(session.context());
    return 0;
}
