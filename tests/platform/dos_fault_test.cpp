#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"

namespace {

std::string fault(LONG code, const char *header) {
    char buffer[128];
    const LONG length = Fault(code, header, buffer, sizeof buffer);
    EXPECT_EQ(length, static_cast<LONG>(std::string(buffer).size()));
    return buffer;
}

TEST(Fault, GivesTheSystemTexts) {
    const std::pair<LONG, const char *> texts[] = {
        {ERROR_NO_FREE_STORE, "not enough memory available"},
        {ERROR_BAD_TEMPLATE, "bad template"},
        {ERROR_BAD_NUMBER, "bad number"},
        {ERROR_REQUIRED_ARG_MISSING, "required argument missing"},
        {ERROR_KEY_NEEDS_ARG, "value after keyword missing"},
        {ERROR_TOO_MANY_ARGS, "wrong number of arguments"},
        {ERROR_LINE_TOO_LONG, "argument line invalid or too long"},
        {ERROR_OBJECT_NOT_FOUND, "object not found"},
        {999, "Error code 999"},
        {0, ""},
    };
    for (const auto &[code, text] : texts) EXPECT_EQ(fault(code, nullptr), text) << code;
    EXPECT_EQ(fault(ERROR_BAD_NUMBER, "farsight"), "farsight: bad number");
}

TEST(Fault, CutsToTheBuffer) {
    char buffer[5];
    EXPECT_EQ(Fault(ERROR_BAD_NUMBER, nullptr, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "bad ");
}

TEST(PrintFault, PrintsOneLineOnStandardErrorAndSetsIoErr) {
    SetIoErr(0);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    PrintFault(ERROR_REQUIRED_ARG_MISSING, nullptr);
    PrintFault(ERROR_TOO_MANY_ARGS, "farsight");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "required argument missing\nfarsight: wrong number of arguments\n");
    EXPECT_EQ(IoErr(), ERROR_TOO_MANY_ARGS);
}

TEST(IoErr, SetIoErrReturnsTheOldCode) {
    SetIoErr(ERROR_BAD_NUMBER);
    EXPECT_EQ(SetIoErr(0), ERROR_BAD_NUMBER);
    EXPECT_EQ(IoErr(), 0);
}

}  // namespace
