// The reports of the platform's failures on standard error: each kind once, with its detail.
#include "platform/FailureReport.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

TEST(FailureReport, EachKindIsWrittenOnceWithItsDetail) {
    // The title set here begins each expected line.
    SetFailureReportTitle("Pelkar_Editor");
    struct Row {
        PlatformFailure kind;
        const char* expected;
    };
    const Row rows[] = {
        {PlatformFailure::TextRendering, "Pelkar_Editor: Text cannot be drawn: out of memory\n"},
        {PlatformFailure::WindowIcon,
         "Pelkar_Editor: The window icon cannot be set: out of memory\n"},
    };
    for (const Row& row : rows) {
        // Each row captures its own output, so what is compared holds only that kind's reports.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(ReportFailure(row.kind, "out of memory"));
        // A second report of the same kind returns false and writes nothing, which is why the
        // captured text holds exactly one line.
        EXPECT_FALSE(ReportFailure(row.kind, "out of memory"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.expected);
    }
}

} // namespace
