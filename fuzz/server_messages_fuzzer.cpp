// Arbitrary server messages after a ServerInit of the input's choosing, into
// the session's real server-message path.
#include <cstdlib>

#include "fuzz_session.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("FARSIGHT_HOST", "headless", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Session session(data, size);
    if (session.ready()) session.dispatchAll();
    return 0;
}
