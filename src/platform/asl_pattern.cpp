// Name patterns as the file requester filters with them: ? one character,
// #x any number of x (#? anything), (a|b) either, ' quotes the next
// character, % nothing; ASCII letters match either case. The name is run through
// the pattern as a set of positions, so no pattern, however nested, costs
// more than its length times the name's.
#include <vector>

#include "asl_private.h"

namespace {

// Host names are UTF-8: only ASCII letters fold, so that no byte of a longer
// character is taken for another.
unsigned char folded(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c; }

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

struct Node;
using Sequence = std::vector<Node>;

struct Node {
    enum class Kind { character, any, repeat, either } kind;
    unsigned char character;
    std::vector<Sequence> choices;  // either: the alternatives; repeat: the one repeated
};

class Parser {
public:
    explicit Parser(const char *text) : at_(text) {}

    // Up to a '|' or ')' of the group being read, or the end.
    Sequence sequence(bool inGroup) {
        Sequence items;
        while (*at_ != '\0' && !(inGroup && (*at_ == '|' || *at_ == ')'))) {
            if (*at_ == '%') {
                ++at_;
                continue;
            }
            items.push_back(item(inGroup));
        }
        return items;
    }

private:
    Node item(bool inGroup) {
        const auto c = static_cast<unsigned char>(*at_++);
        switch (c) {
        case '?':
            return {Node::Kind::any, 0, {}};
        case '#': {
            if (*at_ == '\0') return {Node::Kind::character, '#', {}};
            Sequence repeated;
            if (*at_ == '%') {
                ++at_;  // nothing repeated is nothing
            } else {
                repeated.push_back(item(inGroup));
            }
            return {Node::Kind::repeat, 0, {repeated}};
        }
        case '(': {
            Node group{Node::Kind::either, 0, {}};
            for (;;) {
                group.choices.push_back(sequence(true));
                if (*at_ == '|') {
                    ++at_;
                    continue;
                }
                if (*at_ == ')') ++at_;  // an unclosed group ends with the pattern
                return group;
            }
        }
        case '\'':
            if (*at_ != '\0') return {Node::Kind::character, static_cast<unsigned char>(*at_++), {}};
            return {Node::Kind::character, '\'', {}};
        default:
            return {Node::Kind::character, c, {}};
        }
    }

    const char *at_;
};

using Positions = std::vector<char>;  // [i]: the name's first i characters are matched

Positions advance(const Sequence &sequence, const Positions &from, const unsigned char *name, size_t length);

Positions advance(const Node &node, const Positions &from, const unsigned char *name, size_t length) {
    Positions to(length + 1, 0);
    switch (node.kind) {
    case Node::Kind::character:
        for (size_t i = 0; i < length; ++i) {
            if (from[i] && folded(name[i]) == folded(node.character)) to[i + 1] = 1;
        }
        break;
    case Node::Kind::any:
        // One character, however many bytes it takes.
        for (size_t i = 0; i < length; ++i) {
            if (!from[i]) continue;
            size_t next = i + 1;
            while (next < length && continuation(name[next])) ++next;
            to[next] = 1;
        }
        break;
    case Node::Kind::either:
        for (const Sequence &choice : node.choices) {
            const Positions reached = advance(choice, from, name, length);
            for (size_t i = 0; i <= length; ++i) to[i] = static_cast<char>(to[i] | reached[i]);
        }
        break;
    case Node::Kind::repeat: {
        to = from;
        Positions frontier = from;
        for (bool grew = true; grew;) {
            const Positions reached = advance(node.choices[0], frontier, name, length);
            grew = false;
            for (size_t i = 0; i <= length; ++i) {
                frontier[i] = static_cast<char>(reached[i] && !to[i]);
                if (frontier[i]) to[i] = 1, grew = true;
            }
        }
        break;
    }
    }
    return to;
}

Positions advance(const Sequence &sequence, const Positions &from, const unsigned char *name, size_t length) {
    Positions at = from;
    for (const Node &node : sequence) at = advance(node, at, name, length);
    return at;
}

}  // namespace

bool patternMatches(const char *pattern, const char *name) {
    if (pattern == nullptr || *pattern == '\0') return true;  // no pattern lets everything through
    if (name == nullptr) name = "";
    Parser parser(pattern);
    const Sequence parsed = parser.sequence(false);
    const auto *bytes = reinterpret_cast<const unsigned char *>(name);
    size_t length = 0;
    while (bytes[length] != '\0') ++length;
    Positions start(length + 1, 0);
    start[0] = 1;
    return advance(parsed, start, bytes, length)[length] != 0;
}
