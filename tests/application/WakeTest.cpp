// Another thread waking the application's loop, and the main window told on the loop's thread.
#include "application/Application.h"
#include "platform/testing/DisplayProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;

namespace {

// A main window that counts the wakes it is told of, on which thread, and ends the loop at the
// third.
class WokenWindow : public TopLevelWindow {
public:
    explicit WokenWindow(Application& application) : m_application(application) {}
    void wakeEvent() override {
        threads.push_back(std::this_thread::get_id());
        if (threads.size() == 3)
            m_application.quit();
    }
    std::vector<std::thread::id> threads;

private:
    Application& m_application;
};

TEST(Wake, AnotherThreadWakesTheLoopsEndlessWaitAndTheWindowIsToldOnTheLoopsThread) {
    Application application{"Pelkar_Editor"};
    application.display().open("Pelkar_Editor");
    WokenWindow window(application);
    window.setSize({800, 600});
    // Nothing else would ever end the wait: with no idle handler it has no timeout (should the
    // wakes not arrive, the test's time runs out).
    std::thread waker([&application] {
        for (int wake = 0; wake < 3; ++wake) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            application.wake();
        }
    });
    EXPECT_EQ(application.run(window), 0);
    waker.join();
    EXPECT_EQ(window.threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

} // namespace
