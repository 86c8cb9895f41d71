/*
 * Checks the error type that carries a numeric I/O code. Codes 2 to 5, 100, 101 and 106 have fixed
 * messages, and any other code, negative ones included, falls back to "I/O error N". It also
 * checks how system errno values turn into these codes; an errno value with no mapping comes back
 * unchanged.
 */
#include "level/IoError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace level {
namespace {

TEST(IoErrorTest, MessagesForCodes) {
    const struct {
        int code;
        std::string message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {0, "I/O error 0"},
        {6, "I/O error 6"},
        {102, "I/O error 102"},
        {112, "I/O error 112"},
        {-1, "I/O error -1"},
    };
    for (const auto& [code, message] : cases) {
        // The static lookup and the message of a constructed error must agree, so an error never
        // shows a different text from MessageFor.
        EXPECT_EQ(IoError::MessageFor(code), message);
        const IoError error(code);
        EXPECT_EQ(error.code(), code);
        EXPECT_EQ(std::string(error.what()), message);
    }
}

TEST(IoErrorTest, CodesFromErrno) {
    const struct {
        int err;
        int code;
    } cases[] = {
        {ENOENT, 2},   {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EINVAL, 3},    {EMFILE, 4},  {ENFILE, 4},
        {EACCES, 5},   {EPERM, 5},   {EROFS, 5},        {EISDIR, 5},    {ETXTBSY, 5}, {ENOSPC, 101},
        {EDQUOT, 101}, {ELOOP, 3},   {ENXIO, ENXIO},    {EXDEV, EXDEV},
    };
    // ENXIO and EXDEV have no code of their own, so the expected code is the errno value itself.
    for (const auto& [err, code] : cases) {
        EXPECT_EQ(IoCodeFromErrno(err), code) << "errno " << err;
    }
}

} // namespace
} // namespace level
