// EasyRequest: the text and buttons formatted from the program's arguments,
// shown by the host, the choice numbered as the system numbers it.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "intuition_private.h"

namespace {

struct Arguments {
    const uintptr_t *next;
    uintptr_t take() { return next != nullptr ? *next++ : 0; }
};

// The items the program's texts use: %s, %ld, %lu, %lx (and the same
// without l), %%.
std::string format(const char *text, Arguments *arguments) {
    std::string out;
    for (const char *c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        const char *item = c + 1;
        if (*item == '%') {
            out += '%';
            c = item;
            continue;
        }
        if (*item == 'l') ++item;
        char buffer[32];
        switch (*item) {
        case 's': {
            const auto *string = reinterpret_cast<const char *>(arguments->take());
            out += string != nullptr ? string : "";
            break;
        }
        case 'd':
            std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(static_cast<LONG>(arguments->take())));
            out += buffer;
            break;
        case 'u':
            std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(static_cast<ULONG>(arguments->take())));
            out += buffer;
            break;
        case 'x':
            std::snprintf(buffer, sizeof buffer, "%lx", static_cast<unsigned long>(static_cast<ULONG>(arguments->take())));
            out += buffer;
            break;
        default:  // not an item we know: shown as it stands
            out += '%';
            continue;
        }
        c = item;
    }
    return out;
}

}  // namespace

LONG EasyRequestArgs(Window *, const EasyStruct *easyStruct, ULONG *, const void *args) {
    if (easyStruct == nullptr || host().request == nullptr) return -1;
    Arguments arguments{static_cast<const uintptr_t *>(args)};
    const std::string text = utf8FromLatin1Text(format(easyStruct->es_TextFormat, &arguments).c_str());
    const std::string gadgets = utf8FromLatin1Text(format(easyStruct->es_GadgetFormat, &arguments).c_str());
    std::vector<std::string> buttons;
    size_t start = 0;
    for (;;) {
        const size_t bar = gadgets.find('|', start);
        buttons.push_back(gadgets.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<const char *> labels;
    for (const std::string &button : buttons) labels.push_back(button.c_str());
    const std::string title =
        utf8FromLatin1Text(easyStruct->es_Title != nullptr ? easyStruct->es_Title : "System Request");
    presentAll();
    const int chosen = host().request(title.c_str(), text.c_str(), labels.data(), static_cast<int>(labels.size()));
    if (chosen < 0 || chosen >= static_cast<int>(labels.size())) return -1;
    // Left to right from 1; the rightmost button is 0.
    return chosen == static_cast<int>(labels.size()) - 1 ? 0 : chosen + 1;
}
