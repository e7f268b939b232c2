#include <gtest/gtest.h>

#include "platform/log/Log.h"

// A missing reference met every frame is said once; a different message is still said.
TEST(LogTest, ErrorOnceSaysEachMessageOnce) {
    Platform::LogCapture capture;
    for (int i = 0; i < 3; ++i) Platform::Log::ErrorOnce("LogTest: no widget");
    Platform::Log::ErrorOnce("LogTest: no other widget");
    Platform::Log::Error("LogTest: no widget");
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"LogTest: no widget", "LogTest: no other widget",
                                                          "LogTest: no widget"}));
}
