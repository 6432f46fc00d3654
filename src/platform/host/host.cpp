#include <cstdlib>
#include <cstring>

#include "host.h"

namespace {
const HostOps *testHost = nullptr;

const HostOps &chosen() {
    static const HostOps *const backend = [] {
        const char *wanted = std::getenv("FARSIGHT_HOST");
        if (wanted != nullptr && std::strcmp(wanted, "headless") == 0) return &headlessHost();
        const HostOps *sdl = sdlHost();
        return sdl != nullptr ? sdl : &headlessHost();
    }();
    return *backend;
}
}  // namespace

const HostOps &host() {
    if (testHost != nullptr) return *testHost;
    return chosen();
}

void setHostForTesting(const HostOps *ops) { testHost = ops; }
