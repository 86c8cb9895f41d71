/*
 * Swaps in a SIGHUP handler that raises SIGTERM, keeps ignoring hang-ups when they were ignored
 * before, and puts the earlier handler back on destruction.
 */
#include "platform/HangUp.h"

#include <csignal>

namespace platform {

namespace {

extern "C" void EndAsOnTerminate(int) {
    std::raise(SIGTERM);
}

} // namespace

HangUpAsTerminate::HangUpAsTerminate() {
    m_previous = std::signal(SIGHUP, EndAsOnTerminate);
    if (m_previous == SIG_IGN) // started to outlive its terminal
        std::signal(SIGHUP, SIG_IGN);
}

HangUpAsTerminate::~HangUpAsTerminate() {
    if (m_previous != SIG_ERR)
        std::signal(SIGHUP, m_previous);
}

} // namespace platform
