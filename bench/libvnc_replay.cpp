// libvnc_replay: the peer of the whole-program benchmark, a viewer in the
// form libvncclient's documentation gives it. It connects, takes the server's
// own pixel format, asks for a full update, then waits for and handles
// server messages until the server closes, and prints the rectangle area it
// decoded ("area N").
//
//     libvnc_replay HOST PORT PASSWORD
//
// Exit status 0 after the server closed the connection, 1 when the session
// could not be set up.
#include <rfb/rfbclient.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *password = "";
unsigned long long decodedArea = 0;

char *givePassword(rfbClient *) { return strdup(password); }

void countArea(rfbClient *, int, int, int width, int height) {
    decodedArea += static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("usage: libvnc_replay HOST PORT PASSWORD\n", stderr);
        return 1;
    }
    password = argv[3];
    rfbEnableClientLogging = FALSE;
    rfbClient *client = rfbGetClient(8, 3, 4);
    if (client == nullptr) return 1;
    client->GetPassword = givePassword;
    client->GotFrameBufferUpdate = countArea;
    // What rfbInitClient does, with the server's own format in place of the
    // one given to rfbGetClient.
    if (!ConnectToRFBServer(client, argv[1], std::atoi(argv[2])) || !InitialiseRFBConnection(client)) return 1;
    client->format = client->si.format;
    client->width = client->si.framebufferWidth;
    client->height = client->si.framebufferHeight;
    if (!client->MallocFrameBuffer(client) || !SetFormatAndEncodings(client) ||
        !SendFramebufferUpdateRequest(client, 0, 0, client->width, client->height, FALSE))
        return 1;
    for (;;) {
        const int ready = WaitForMessage(client, 500000);
        if (ready < 0) break;
        if (ready > 0 && !HandleRFBServerMessage(client)) break;
    }
    std::printf("area %llu\n", decodedArea);
    free(client->frameBuffer);
    client->frameBuffer = nullptr;
    rfbClientCleanup(client);
    return 0;
}
