#include "support/eventually.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kRetryInterval = std::chrono::milliseconds(100);

}  // namespace

bool eventually(const std::function<bool()> &predicate) {
    return eventuallyWithin(static_cast<int>(kPatience.count()), predicate);
}

bool eventuallyWithin(int seconds, const std::function<bool()> &predicate) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(kRetryInterval);
    }
    return true;
}
