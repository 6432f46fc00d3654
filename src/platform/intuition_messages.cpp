// IDCMP messages: made for a window's port, freed once the program replies.
//
// Messages go out without a reply port, so that a reply raises no signal the
// program never waits for; ReplyMsg marks them instead, and they are freed
// at the next pump.
#include <sys/time.h>

#include <algorithm>
#include <vector>

#include "intuition_private.h"

namespace {

std::vector<IntuiMessage *> outstanding;  // sent, not yet seen replied
UWORD qualifiers = 0;

bool replied(const IntuiMessage *message) { return message->ExecMessage.mn_Node.ln_Type == NT_UNKNOWN; }

}  // namespace

UWORD currentQualifiers() { return qualifiers; }
void noteQualifiers(UWORD value) { qualifiers = value; }

namespace {

// A message and, for raw keys, the two keys pressed before it (code and
// qualifier each), where IAddress points.
struct KeyedMessage {
    IntuiMessage message;
    PreviousKeys previousKeys;
};

// An update's attributes, where IAddress points; longer lists are cut (the
// gadgets here send two or three).
constexpr size_t kUpdateTags = 8;
struct TaggedMessage {
    IntuiMessage message;
    TagItem tags[kUpdateTags];
};

IntuiMessage *made(Window *window, ULONG messageClass) {
    if (window == nullptr || window->UserPort == nullptr || (window->IDCMPFlags & messageClass) == 0) return nullptr;
    constexpr size_t size = std::max(sizeof(KeyedMessage), sizeof(TaggedMessage));
    return static_cast<IntuiMessage *>(AllocVec(static_cast<ULONG>(size), MEMF_CLEAR));
}

void send(Window *window, IntuiMessage *message, ULONG messageClass, UWORD code, UWORD qualifier, APTR address) {
    timeval now{};
    gettimeofday(&now, nullptr);
    message->ExecMessage.mn_Length = sizeof(IntuiMessage);
    message->Class = messageClass;
    message->Code = code;
    message->Qualifier = qualifier;
    message->IAddress = address;
    message->MouseX = window->MouseX;
    message->MouseY = window->MouseY;
    message->Seconds = static_cast<ULONG>(now.tv_sec);
    message->Micros = static_cast<ULONG>(now.tv_usec);
    message->IDCMPWindow = window;
    outstanding.push_back(message);
    PutMsg(window->UserPort, &message->ExecMessage);
}

}  // namespace

void postMessage(Window *window, ULONG messageClass, UWORD code, UWORD qualifier, APTR address) {
    IntuiMessage *message = made(window, messageClass);
    if (message != nullptr) send(window, message, messageClass, code, qualifier, address);
}

void postKey(Window *window, UWORD code, UWORD qualifier, const PreviousKeys &previousKeys) {
    IntuiMessage *message = made(window, IDCMP_RAWKEY);
    if (message == nullptr) return;
    auto *keyed = reinterpret_cast<KeyedMessage *>(message);
    keyed->previousKeys = previousKeys;
    send(window, message, IDCMP_RAWKEY, code, qualifier, &keyed->previousKeys);
}

void postUpdate(Window *window, const TagItem *tags, UWORD qualifier) {
    IntuiMessage *message = made(window, IDCMP_IDCMPUPDATE);
    if (message == nullptr) return;
    auto *tagged = reinterpret_cast<TaggedMessage *>(message);
    size_t count = 0;
    TagItem *state = const_cast<TagItem *>(tags);
    while (TagItem *item = NextTagItem(&state)) {
        if (count + 1 >= kUpdateTags) break;
        tagged->tags[count++] = *item;
    }
    tagged->tags[count] = {TAG_DONE, 0};
    send(window, message, IDCMP_IDCMPUPDATE, 0, qualifier, tagged->tags);
}

void collectReplies() {
    auto done = std::stable_partition(outstanding.begin(), outstanding.end(),
                                      [](IntuiMessage *message) { return !replied(message); });
    for (auto it = done; it != outstanding.end(); ++it) FreeVec(*it);
    outstanding.erase(done, outstanding.end());
}

void dropMessages(Window *window) {
    MsgPort *port = window->UserPort;
    if (port != nullptr) {
        Forbid();
        Node *node = port->mp_MsgList.lh_Head;
        while (node->ln_Succ != nullptr) {
            Node *next = node->ln_Succ;
            auto *message = reinterpret_cast<IntuiMessage *>(node);
            const bool ours = std::find(outstanding.begin(), outstanding.end(), message) != outstanding.end();
            if (ours && message->IDCMPWindow == window) {
                Remove(node);
                message->ExecMessage.mn_Node.ln_Type = NT_UNKNOWN;
            }
            node = next;
        }
        Permit();
    }
    // Messages the program still holds keep their window pointer, but nobody
    // may read the window through them after closing it; they are freed when
    // replied like any other.
    collectReplies();
}
