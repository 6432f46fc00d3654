// The clipboard exchange on the headless host's in-memory clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clipboard/clipboard.h"
#include "clipboard/clipboard_to_server.h"
#include "platform/clipboard_device.h"
#include "platform/exec.h"
#include "platform/host/host.h"
#include "rfb/client_messages.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "base/resources.h"
#include "support/rfb_bytes.h"
#include "support/scripted_server.h"

namespace {

std::string hostClipboard() {
    char *text = headlessClipboardText();
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

// A second opener of the device, as another program would be.
class RawClip {
public:
    RawClip() {
        port_ = CreateMsgPort();
        request_ = reinterpret_cast<IOClipReq *>(CreateIORequest(port_, sizeof(IOClipReq)));
        open_ = request_ != nullptr &&
                OpenDevice("clipboard.device", PRIMARY_CLIP, reinterpret_cast<IORequest *>(request_), 0) == 0;
    }
    ~RawClip() {
        if (open_) CloseDevice(reinterpret_cast<IORequest *>(request_));
        DeleteIORequest(reinterpret_cast<IORequest *>(request_));
        DeleteMsgPort(port_);
    }
    bool open() const { return open_; }

    // The whole clip, read to its end.
    std::vector<UBYTE> read() {
        std::vector<UBYTE> clip;
        request_->io_Offset = 0;
        request_->io_ClipID = 0;
        for (;;) {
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

std::vector<UBYTE> chunk(const char *id, const std::string &data) {
    RfbBytes bytes;
    bytes.append(id, 4).u32(static_cast<ULONG>(data.size())).append(data.data(), data.size());
    if (data.size() & 1) bytes.u8(0);
    return bytes.bytes;
}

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
        ASSERT_TRUE(openClipboard(&hookData_));
        headlessClipboardSetByOtherProgram("");
        signalled();
    }
    void TearDown() override {
        closeClipboard();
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
        UBYTE *text = readClipboard(&length);
        return textOf(text, length);
    }

    ClipboardHookData hookData_{};
};

TEST_F(Clipboard, WriteMakesAnFtxtClipAndHostText) {
    RawClip other;
    ASSERT_TRUE(other.open());
    writeClipboard(reinterpret_cast<const UBYTE *>("abc"), 3);
    const std::vector<UBYTE> expected = {'F', 'O', 'R', 'M', 0, 0, 0, 16, 'F', 'T', 'X', 'T',
                                         'C', 'H', 'R', 'S', 0, 0, 0, 3,  'a', 'b', 'c', 0};
    EXPECT_EQ(other.read(), expected);
    EXPECT_EQ(hostClipboard(), "abc");

    const UBYTE even[] = {'h', 0xE9};
    writeClipboard(even, sizeof even);
    const std::vector<UBYTE> expectedEven = {'F', 'O', 'R', 'M', 0, 0, 0, 14, 'F', 'T', 'X', 'T',
                                             'C', 'H', 'R', 'S', 0, 0, 0, 2,  'h', 0xE9};
    EXPECT_EQ(other.read(), expectedEven);
    EXPECT_EQ(hostClipboard(), "h\xC3\xA9");
}

TEST_F(Clipboard, EveryChrsChunkIsRead) {
    RawClip other;
    ASSERT_TRUE(other.open());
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
    other.write(form("ILBM", {chunk("CHRS", "not text")}));
    EXPECT_EQ(readText(), "<none>");
    other.write({'F', 'O', 'R'});
    EXPECT_EQ(readText(), "<none>");
}

TEST_F(Clipboard, HostTextIsIso8859) {
    headlessClipboardSetByOtherProgram("caf\xC3\xA9 \xE2\x82\xAC\r\n");  // é, then € which has no ISO 8859-1 code
    EXPECT_EQ(readText(), "caf\xE9 ?\r\n");
    // A read leaves the clip for the next reader.
    EXPECT_EQ(readText(), "caf\xE9 ?\r\n");
}

TEST_F(Clipboard, OnlyOtherProgramsChangesSignal) {
    writeClipboard(reinterpret_cast<const UBYTE *>("ours"), 4);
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
    writeClipboard(reinterpret_cast<const UBYTE *>("ours"), 4);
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
        EXPECT_EQ(sendClipboard(peer.context(), noClipboard) > 0, true);
        const std::vector<UBYTE> sent = peer.finish();
        if (noClipboard)
            EXPECT_TRUE(sent.empty());
        else
            EXPECT_EQ(sent, RfbBytes().u8(6).u8(0).u16(0).u32(5).append("na\xEFve", 5).bytes);
    }
}

TEST_F(Clipboard, EmptyClipboardSendsNothing) {
    ScriptedConnection peer(Script().close());
    ASSERT_TRUE(peer.connected());
    EXPECT_EQ(sendClipboard(peer.context(), false), kStatusOk);
    EXPECT_TRUE(peer.finish().empty());
}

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
