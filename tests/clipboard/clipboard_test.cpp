// The clipboard exchange on the headless host's in-memory clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clipboard/cut_text.h"
#include "clipboard/clipboard.h"
#include "platform/clipboard_device.h"
#include "platform/exec.h"
#include "platform/host/host.h"
#include "rfb/client_messages.h"
#include "shell/server_dispatch.h"

#include <zlib.h>
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

namespace {

std::string takeText(char *text) {
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

std::string hostClipboard() { return takeText(headlessClipboardText()); }
std::string hostPrimarySelection() { return takeText(headlessPrimarySelectionText()); }

// A second opener of the device, as another program would be.
class RawClip {
public:
    // The request needs the port for its replies, and the device needs the request. A failure
    // leaves open_ false, so tests check open() before using the object.
    RawClip() {
        port_ = CreateMsgPort();
        request_ = reinterpret_cast<IOClipReq *>(CreateIORequest(port_, sizeof(IOClipReq)));
        open_ = request_ != nullptr &&
                OpenDevice("clipboard.device", PRIMARY_CLIP, reinterpret_cast<IORequest *>(request_), 0) == 0;
    }
    // The device is closed only if it was opened, and the request goes before the port it replies
    // to.
    ~RawClip() {
        if (open_) CloseDevice(reinterpret_cast<IORequest *>(request_));
        DeleteIORequest(reinterpret_cast<IORequest *>(request_));
        DeleteMsgPort(port_);
    }
    bool open() const { return open_; }

    // The whole clip, read to its end.
    std::vector<UBYTE> read() {
        std::vector<UBYTE> clip;
        // Offset and clip ID of zero start a new read; the device then advances the offset itself,
        // so the loop leaves both alone.
        request_->io_Offset = 0;
        request_->io_ClipID = 0;
        for (;;) {
            // A small odd size makes chunk headers straddle reads: a 24-byte clip comes as 7, 7, 7
            // and 3 bytes. The loop goes on to the read that returns nothing, because that is what
            // tells the device the reader is done.
            UBYTE piece[7];
            if (command(CMD_READ, piece, sizeof piece) != 0 || request_->io_Actual == 0) break;
            clip.insert(clip.end(), piece, piece + request_->io_Actual);
        }
        return clip;
    }
    // Writes clip in pieces and makes it the clipboard's.
    void write(const std::vector<UBYTE> &clip) {
        writeWithoutUpdate(clip);
        update();
    }
    // Leaves the write unfinished: the clip becomes current only with update(), which lets a test
    // put another program's action in between. Pieces are 5 bytes, so 24 bytes go out as 5, 5, 5,
    // 5 and 4.
    void writeWithoutUpdate(const std::vector<UBYTE> &clip) {
        request_->io_Offset = 0;
        request_->io_ClipID = 0;
        for (size_t at = 0; at < clip.size(); at += 5) {
            const ULONG piece = static_cast<ULONG>(std::min<size_t>(5, clip.size() - at));
            command(CMD_WRITE, const_cast<UBYTE *>(clip.data() + at), piece);
        }
    }
    void update() { command(CMD_UPDATE, nullptr, 0); }

private:
    // Waits for the device to finish and returns its error code, zero for success. io_Actual then
    // holds the count moved, which read() depends on.
    BYTE command(UWORD code, APTR data, ULONG length) {
        request_->io_Command = code;
        request_->io_Data = static_cast<STRPTR>(data);
        request_->io_Length = length;
        return DoIO(reinterpret_cast<IORequest *>(request_));
    }
    MsgPort *port_ = nullptr;
    IOClipReq *request_ = nullptr;
    bool open_ = false;
};

// An IFF chunk: a four-letter id, the data's size, the data. Odd data gets a zero byte after it
// that the size does not count, so "hello" states 5 but takes 6 bytes.
std::vector<UBYTE> chunk(const char *id, const std::string &data) {
    RfbBytes bytes;
    bytes.append(id, 4).u32(static_cast<ULONG>(data.size())).append(data.data(), data.size());
    if (data.size() & 1) bytes.u8(0);
    return bytes.bytes;
}

// The form's size counts the four type bytes and the chunks with their padding, but not the 8
// bytes of "FORM" and the size itself. A CHRS chunk of "abc" takes 12 bytes, so the form states
// 16.
std::vector<UBYTE> form(const char *type, const std::vector<std::vector<UBYTE>> &chunks) {
    std::vector<UBYTE> body;
    for (const auto &c : chunks) body.insert(body.end(), c.begin(), c.end());
    RfbBytes bytes;
    bytes.append("FORM", 4).u32(static_cast<ULONG>(body.size() + 4)).append(type, 4).append(body);
    return bytes.bytes;
}

std::string textOf(UBYTE *text, ULONG length) {
    std::string copy = text != nullptr ? std::string(reinterpret_cast<char *>(text), length) : "<none>";
    freeMemory(text);
    return copy;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        setHostForTesting(&headlessHost());
        hookData_ = {FindTask(nullptr), AllocSignal(-1)};
        ASSERT_GE(hookData_.signal, 0);
        ASSERT_TRUE(openClipboard(&clipboard_, &hookData_));
        headlessClipboardSetByOtherProgram("");
        headlessPrimarySelectionSetByOtherProgram("");
        signalled();
    }
    void TearDown() override {
        closeClipboard(&clipboard_);
        FreeSignal(hookData_.signal);
        setHostForTesting(nullptr);
    }
    // Whether the change hook signalled since the last look.
    bool signalled() {
        const ULONG mask = 1UL << hookData_.signal;
        return (SetSignal(0, mask) & mask) != 0;
    }
    std::string readText() {
        ULONG length = 0;
        UBYTE *text = readClipboard(&clipboard_, &length);
        return textOf(text, length);
    }

    ClipboardHookData hookData_{};
    ClipboardState clipboard_{};
};

TEST_F(Clipboard, WriteMakesAnFtxtClipAndHostText) {
    RawClip other;
    ASSERT_TRUE(other.open());
    writeClipboard(&clipboard_, reinterpret_cast<const UBYTE *>("abc"), 3);
    const std::vector<UBYTE> expected = {'F', 'O', 'R', 'M', 0, 0, 0, 16, 'F', 'T', 'X', 'T',
                                         'C', 'H', 'R', 'S', 0, 0, 0, 3,  'a', 'b', 'c', 0};
    EXPECT_EQ(other.read(), expected);
    EXPECT_EQ(hostClipboard(), "abc");

    const UBYTE even[] = {'h', 0xE9};
    writeClipboard(&clipboard_, even, sizeof even);
    const std::vector<UBYTE> expectedEven = {'F', 'O', 'R', 'M', 0, 0, 0, 14, 'F', 'T', 'X', 'T',
                                             'C', 'H', 'R', 'S', 0, 0, 0, 2,  'h', 0xE9};
    EXPECT_EQ(other.read(), expectedEven);
    EXPECT_EQ(hostClipboard(), "h\xC3\xA9");
}

TEST_F(Clipboard, EveryChrsChunkIsRead) {
    RawClip other;
    ASSERT_TRUE(other.open());
    // The odd-sized chunks check the padding: a reader that did not step over it would look for
    // the next header one byte early, and one that took it for text would put a zero between
    // "hello" and "world!!".
    other.write(form("FTXT", {chunk("FONS", "odd"), chunk("CHRS", "hello"), chunk("FONS", "x"),
                              chunk("CHRS", "world!!")}));
    EXPECT_EQ(readText(), "helloworld!!");
    EXPECT_EQ(hostClipboard(), "helloworld!!");
}

TEST_F(Clipboard, ClipsWithoutTextReadAsNone) {
    RawClip other;
    ASSERT_TRUE(other.open());
    EXPECT_EQ(readText(), "<none>");  // empty
    other.write(form("FTXT", {chunk("FONS", "ab")}));
    EXPECT_EQ(readText(), "<none>");
    // The form's type decides: a CHRS chunk inside a form that is not FTXT does not count as text.
    other.write(form("ILBM", {chunk("CHRS", "not text")}));
    EXPECT_EQ(readText(), "<none>");
    // Shorter than a form's header, so the reader must cope with a clip that ends before its size
    // field.
    other.write({'F', 'O', 'R'});
    EXPECT_EQ(readText(), "<none>");
}

TEST_F(Clipboard, HostTextIsIso8859) {
    headlessClipboardSetByOtherProgram("caf\xC3\xA9 \xE2\x82\xAC\r\n");  // é, then € which has no ISO 8859-1 code
    // The three UTF-8 bytes of the euro sign become one question mark, not three, and the CR LF
    // pair stays as it is.
    EXPECT_EQ(readText(), "caf\xE9 ?\r\n");
    // A read leaves the clip for the next reader.
    EXPECT_EQ(readText(), "caf\xE9 ?\r\n");
}

TEST_F(Clipboard, OnlyOtherProgramsChangesSignal) {
    writeClipboard(&clipboard_, reinterpret_cast<const UBYTE *>("ours"), 4);
    EXPECT_FALSE(signalled());
    headlessClipboardSetByOtherProgram("theirs");
    EXPECT_TRUE(signalled());
    RawClip other;
    ASSERT_TRUE(other.open());
    other.write(form("FTXT", {chunk("CHRS", "amiga side")}));
    EXPECT_TRUE(signalled());
    EXPECT_EQ(readText(), "amiga side");
}

TEST_F(Clipboard, OurWriteDuringAnotherProgramsWriteKeepsBothWhole) {
    RawClip other;
    ASSERT_TRUE(other.open());
    other.writeWithoutUpdate(form("FTXT", {chunk("CHRS", "theirs, written slowly")}));
    writeClipboard(&clipboard_, reinterpret_cast<const UBYTE *>("ours"), 4);
    EXPECT_EQ(hostClipboard(), "ours");
    EXPECT_FALSE(signalled());
    other.update();
    EXPECT_TRUE(signalled());  // the hook is installed again
    EXPECT_EQ(hostClipboard(), "theirs, written slowly");
    EXPECT_EQ(readText(), "theirs, written slowly");
}

TEST_F(Clipboard, ChangeIsSentAsCutTextUnlessNoClipboard) {
    headlessClipboardSetByOtherProgram("na\xC3\xAFve");
    ASSERT_TRUE(signalled());
    for (bool noClipboard : {false, true}) {
        SCOPED_TRACE(noClipboard ? "NOCLIPBOARD" : "exchange on");
        ScriptedConnection peer(Script().close());
        ASSERT_TRUE(peer.connected());
        EXPECT_EQ(sendClipboard(&clipboard_, peer.context(), noClipboard) > 0, true);
        const std::vector<UBYTE> sent = peer.finish();
        if (noClipboard)
            EXPECT_TRUE(sent.empty());
        else
            EXPECT_EQ(sent, RfbBytes().u8(6).u8(0).u16(0).u32(5).append("na\xEFve", 5).bytes);
    }
}

// Selecting text in another program makes it the clip, sent as a clipboard
// change is; the same selection again (a drag over it) is no change, and
// neither is the selection we made of the server's text.
TEST_F(Clipboard, FollowedPrimarySelectionIsTheClipUntilTheClipboardChanges) {
    followPrimarySelection(&clipboard_, true);
    headlessPrimarySelectionSetByOtherProgram("s\xC3\xA9lection \xE2\x82\xAC");
    EXPECT_TRUE(signalled());
    EXPECT_EQ(readText(), "s\xE9lection ?");
    ULONG length = 0;
    UBYTE *wide = readClipboardUtf8(&clipboard_, &length);
    EXPECT_EQ(textOf(wide, length), "s\xC3\xA9lection \xE2\x82\xAC");
    {
        ScriptedConnection peer(Script().close());
        ASSERT_TRUE(peer.connected());
        EXPECT_GT(sendClipboard(&clipboard_, peer.context(), false), 0);
        EXPECT_EQ(peer.finish(), RfbBytes().u8(6).u8(0).u16(0).u32(11).append("s\xE9lection ?", 11).bytes);
    }
    headlessPrimarySelectionSetByOtherProgram("s\xC3\xA9lection \xE2\x82\xAC");
    EXPECT_FALSE(signalled());

    headlessClipboardSetByOtherProgram("copied");
    EXPECT_TRUE(signalled());
    EXPECT_EQ(readText(), "copied");

    writeClipboard(&clipboard_, reinterpret_cast<const UBYTE *>("from the server"), 15);
    EXPECT_EQ(hostClipboard(), "from the server");
    EXPECT_EQ(hostPrimarySelection(), "from the server");
    // A host that reports our own selection back anyway.
    headlessPrimarySelectionSetByOtherProgram("from the server");
    EXPECT_FALSE(signalled());
    headlessPrimarySelectionSetByOtherProgram("");  // the selection's owner went away
    EXPECT_FALSE(signalled());
    EXPECT_EQ(readText(), "from the server");
}

TEST_F(Clipboard, PrimarySelectionIsLeftAloneUnlessFollowed) {
    headlessClipboardSetByOtherProgram("copied");
    ASSERT_TRUE(signalled());
    headlessPrimarySelectionSetByOtherProgram("selected");
    EXPECT_FALSE(signalled());
    EXPECT_EQ(readText(), "copied");
    writeClipboard(&clipboard_, reinterpret_cast<const UBYTE *>("from the server"), 15);
    EXPECT_EQ(hostPrimarySelection(), "selected");

    // No longer followed, a selection that was the clip is forgotten.
    followPrimarySelection(&clipboard_, true);
    headlessPrimarySelectionSetByOtherProgram("selected again");
    EXPECT_TRUE(signalled());
    EXPECT_EQ(readText(), "selected again");
    followPrimarySelection(&clipboard_, false);
    EXPECT_EQ(readText(), "from the server");
    headlessPrimarySelectionSetByOtherProgram("unseen");
    EXPECT_FALSE(signalled());
}

TEST_F(Clipboard, EmptyClipboardSendsNothing) {
    ScriptedConnection peer(Script().close());
    ASSERT_TRUE(peer.connected());
    EXPECT_EQ(sendClipboard(&clipboard_, peer.context(), false), kStatusOk);
    EXPECT_TRUE(peer.finish().empty());
}

// Neither open succeeds, so the request is deleted without a CloseDevice.
TEST(ClipboardDevice, OnlyUnitZeroOpens) {
    MsgPort *port = CreateMsgPort();
    auto *request = reinterpret_cast<IOClipReq *>(CreateIORequest(port, sizeof(IOClipReq)));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(OpenDevice("clipboard.device", 1, reinterpret_cast<IORequest *>(request), 0), IOERR_OPENFAIL);
    EXPECT_EQ(OpenDevice("other.device", 0, reinterpret_cast<IORequest *>(request), 0), IOERR_OPENFAIL);
    DeleteIORequest(reinterpret_cast<IORequest *>(request));
    DeleteMsgPort(port);
}

}  // namespace

namespace {

// The extended form's flags and what they mean to the exchange.
constexpr ULONG kText = 1, kCaps = 1UL << 24, kRequest = 1UL << 25, kPeek = 1UL << 26, kNotify = 1UL << 27,
                kProvide = 1UL << 28;

// A negative length marks the extended form; its size covers the 4 flag bytes and the payload. A
// bare request thus states -4, and 10 bytes of payload make it -14.
RfbBytes extendedServerCutText(ULONG flags, const std::vector<UBYTE> &payload = {}) {
    return RfbBytes().u8(3).u8(0).u16(0).s32(-static_cast<LONG>(4 + payload.size())).u32(flags).append(payload);
}

// A provide's payload: the text's length and bytes, compressed.
std::vector<UBYTE> providedText(const std::string &text) {
    // The length counts every byte of text, including a closing zero if the caller put one there.
    // The buffer starts at the worst case of compressBound and is then cut to the size compress
    // reports.
    const std::vector<UBYTE> plain = RfbBytes().u32(static_cast<ULONG>(text.size())).append(text.data(), text.size()).bytes;
    uLongf size = compressBound(plain.size());
    std::vector<UBYTE> packed(size);
    EXPECT_EQ(compress(packed.data(), &size, plain.data(), plain.size()), Z_OK);
    packed.resize(size);
    return packed;
}

// The client's messages, split: each is (flags, payload) for the extended
// form, or (0, text) for the classic one.
struct SentCutText {
    ULONG flags;
    std::vector<UBYTE> payload;
};

// Walks the bytes message by message, each with an 8-byte header of type, padding and length. It
// stops at another type or an incomplete header, and the check at the end then fails because bytes
// are left over.
std::vector<SentCutText> cutTextsIn(const std::vector<UBYTE> &sent) {
    std::vector<SentCutText> messages;
    size_t at = 0;
    auto u32 = [&](size_t offset) {
        return (ULONG{sent[offset]} << 24) | (ULONG{sent[offset + 1]} << 16) | (ULONG{sent[offset + 2]} << 8) |
               sent[offset + 3];
    };
    while (at + 8 <= sent.size() && sent[at] == 6) {
        const ULONG length = u32(at + 4);
        // The top bit means a negative length, hence the extended form. FFFFFFFC gives a size of
        // 4: flags only, an empty payload, and the next message 12 bytes on.
        if (length & 0x80000000UL) {
            const ULONG size = 0UL - length;
            // The payload starts after 8 bytes of header and 4 of flags, but ends at 8 + size
            // because size includes the flags.
            messages.push_back({u32(at + 8), {sent.begin() + at + 12, sent.begin() + at + 8 + size}});
            at += 8 + size;
        } else {
            messages.push_back({0, {sent.begin() + at + 8, sent.begin() + at + 8 + length}});
            at += 8 + length;
        }
    }
    EXPECT_EQ(at, sent.size()) << "bytes that are no cut text";
    return messages;
}

// Undoes providedText for texts that fit in 4096 bytes with their length. The stream may end or
// merely be flushed, so both result codes pass.
std::string inflatedText(const std::vector<UBYTE> &payload) {
    std::vector<UBYTE> plain(4096);
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = const_cast<UBYTE *>(payload.data());
    stream.avail_in = static_cast<uInt>(payload.size());
    stream.next_out = plain.data();
    stream.avail_out = static_cast<uInt>(plain.size());
    const int code = inflate(&stream, Z_SYNC_FLUSH);
    EXPECT_TRUE(code == Z_OK || code == Z_STREAM_END);
    const size_t produced = plain.size() - stream.avail_out;
    inflateEnd(&stream);
    if (produced < 4) return "(short)";
    const ULONG length = (ULONG{plain[0]} << 24) | (ULONG{plain[1]} << 16) | (ULONG{plain[2]} << 8) | plain[3];
    // The stated length is limited to the bytes really produced, so a wrong length shows up as a
    // mismatch and not as a read past the data.
    return std::string(plain.begin() + 4, plain.begin() + 4 + std::min<size_t>(length, produced - 4));
}

}  // namespace

// A server of the extended form: its capabilities are answered with ours, its
// text arrives whole (CR LF lines become LF), and asked for ours it gets the
// clipboard in UTF-8 with CR LF lines and a closing zero.
TEST_F(Clipboard, ExtendedFormCarriesUnicodeBothWays) {
    const std::string wire = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\nzwei";
    ScriptedConnection peer(Script()
                                .send(extendedServerCutText(kCaps | kRequest | kPeek | kNotify | kProvide | kText,
                                                            RfbBytes().u32(1 << 20).bytes))
                                .send(extendedServerCutText(kProvide | kText, providedText(wire + std::string(1, '\0'))))
                                .send(extendedServerCutText(kRequest | kText))
                                .send(extendedServerCutText(kNotify | kText))
                                .close());
    ASSERT_TRUE(peer.connected());
    peer.context()->clipboard = &clipboard_;
    ClientContext *context = peer.context();
    for (int message = 0; message < 4; ++message) ASSERT_GT(dispatchServerMessage(context), 0) << message;
    EXPECT_EQ(hostClipboard(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\nzwei");
    // Programs that read the classic chunk only get what ISO 8859-1 holds.
    EXPECT_EQ(readText(), "Gr\xFC\xDF" "e ?\nzwei");

    const std::vector<SentCutText> sent = cutTextsIn(peer.finish());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].flags, kCaps | kRequest | kPeek | kNotify | kProvide | kText);
    EXPECT_EQ(sent[1].flags, kProvide | kText);
    EXPECT_EQ(inflatedText(sent[1].payload), wire + std::string(1, '\0'));
    // Told of new text, it asks for it.
    EXPECT_EQ(sent[2].flags, kRequest | kText);
    EXPECT_TRUE(sent[2].payload.empty());
}

// What the client says when its clipboard changes depends on the server: a
// notice to a server that gives notices itself, else classic cut text.
TEST_F(Clipboard, ChangeIsToldAsTheServerTakesIt) {
    headlessClipboardSetByOtherProgram("1 \xE2\x82\xAC");
    struct Case {
        const char *name;
        ULONG serverFlags;
        ULONG sentFlags;
    };
    for (const Case &c : {Case{"notices", kCaps | kRequest | kNotify | kProvide | kText, kNotify | kText},
                          Case{"no notices: classic", kCaps | kRequest | kProvide | kText, 0},
                          Case{"classic", 0, 0}}) {
        SCOPED_TRACE(c.name);
        ScriptedConnection peer(Script().close());
        ASSERT_TRUE(peer.connected());
        peer.context()->serverClipboardFlags = c.serverFlags;
        EXPECT_GT(sendClipboard(&clipboard_, peer.context(), false), 0);
        const std::vector<SentCutText> sent = cutTextsIn(peer.finish());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].flags, c.sentFlags);
        if (c.sentFlags == 0) {
            EXPECT_EQ(sent[0].payload, (std::vector<UBYTE>{'1', ' ', '?'}));
        }
    }
}

// Classic cut text beyond the limit, or an extended message too short for
// its flags, is read past without a buffer of the stated size.
TEST_F(Clipboard, OversizedOrBrokenCutTextLeavesTheClipboard) {
    headlessClipboardSetByOtherProgram("before");
    RfbBytes bytes;
    bytes.u8(3).u8(0).u16(0).u32(kLargestCutTextKept + 1);
    bytes.append(std::vector<UBYTE>(kLargestCutTextKept + 1, 'x'));
    bytes.u8(3).u8(0).u16(0).s32(-2).u8(0).u8(0);
    ScriptedConnection peer(bytes);
    ASSERT_TRUE(peer.connected());
    peer.context()->clipboard = &clipboard_;
    EXPECT_GT(dispatchServerMessage(peer.context()), 0);
    EXPECT_EQ(dispatchServerMessage(peer.context()), kStatusCorruptedData);
    EXPECT_EQ(hostClipboard(), "before");
}
