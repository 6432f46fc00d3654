#include "host.h"

namespace {
const HostOps *testHost = nullptr;
}

const HostOps &host() {
    if (testHost != nullptr) return *testHost;
    return headlessHost();
}

void setHostForTesting(const HostOps *ops) { testHost = ops; }
