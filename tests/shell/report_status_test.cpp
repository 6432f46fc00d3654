// How an attempt's ending reaches the user: the "Error" requester (the
// headless host writes it on standard error) and what comes next.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "base/status.h"
#include "shell/client_context.h"
#include "shell/connection.h"
#include "support/scripted_server.h"

namespace {

struct Shown {
    LONG result;
    std::string requester;
    std::string output;
};

Shown report(ClientContext *context, LONG status) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const LONG result = reportStatus(context, status);
    const std::string output = testing::internal::GetCapturedStdout();
    return {result, testing::internal::GetCapturedStderr(), output};
}

class ReportStatus : public ::testing::Test {
protected:
    void SetUp() override { setHostForTesting(&headlessHost()); }
    void TearDown() override { setHostForTesting(nullptr); }
    std::unique_ptr<ClientContext> context = makeClientContext();
};

}  // namespace

TEST_F(ReportStatus, EveryErrorShowsItsMessageAndEndsTheProgram) {
    const struct {
        LONG status;
        const char *message;
    } cases[] = {
        {kStatusDisconnected, "Disconnected"},
        {kStatusNetworkError, "Network error"},
        {kStatusNegotiationFailed, "Protocol negotiation failed"},
        {kStatusInvalidAuthentication, "Invalid authentification"},
        {kStatusAuthenticationFailed, "Authentification failed"},
        {kStatusTooManyUsers, "Too many users connected"},
        {kStatusNoMemory, "Not enough memory"},
        {kStatusCorruptedData, "Corrupted data"},
        {kStatusNoTcpStack, "TCP/IP stack not found"},
        {kStatusUnknownHost, "Unknown host server"},
        {kStatusBadScreenMode, "Bad screen mode"},
        {kStatusBadScreenDepth, "Bad screen depth"},
        {kStatusCannotOpenScreen, "Cannot open screen"},
        {kStatusNoVideoMemory, "Not enough video memory"},
    };
    for (const auto &c : cases) {
        const Shown shown = report(context.get(), c.status);
        EXPECT_EQ(shown.result, c.status);
        EXPECT_EQ(shown.requester, std::string("Error: ") + c.message + " [Ok]\n");
        EXPECT_EQ(shown.output, "");
    }
}

TEST_F(ReportStatus, TheServersReasonFollowsOnALineOfItsOwn) {
    std::strcpy(context->failureReason, "Too many %s tries\x1b[2J");
    const Shown shown = report(context.get(), kStatusAuthenticationFailed);
    // Shown as text (never as a format), without the control codes.
    EXPECT_EQ(shown.requester, "Error: Authentification failed\nReason=Too many %s tries?[2J [Ok]\n");
}

TEST_F(ReportStatus, QuitAndReconnectShowNothing) {
    const Shown quit = report(context.get(), kStatusQuit);
    EXPECT_EQ(quit.result, kStatusQuit);
    EXPECT_EQ(quit.requester, "");
    const Shown reconnect = report(context.get(), kStatusReconnect);
    EXPECT_EQ(reconnect.result, 1);  // back to the connection window
    EXPECT_EQ(reconnect.requester, "");
}

TEST_F(ReportStatus, AnUnexpectedStatusIsADiagnosticNotARequester) {
    const Shown shown = report(context.get(), 7);
    EXPECT_EQ(shown.result, kStatusQuit);
    EXPECT_EQ(shown.requester, "");
    EXPECT_EQ(shown.output, "default:7\nErrno=0\n");
}
