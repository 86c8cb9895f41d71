// Program entry: the application object, its title, the main window, the message loop.
#include "app/TForm1.h"
#include "platform/Application.h"

#include <cstdio>
#include <exception>
#include <new>

int main() {
    try {
        platform::Application application(app::kApplicationTitle);
        app::TForm1 form1(application);
        return application.run(form1);
    } catch (const std::bad_alloc&) {
        platform::ReportOutOfMemory(app::kApplicationTitle);
        return static_cast<int>(platform::ExitStatus::OutOfMemory);
    } catch (const std::exception& error) {
        // Only reached when SDL itself or the built-in pictures cannot be brought up.
        std::fprintf(stderr, "%s: %s\n", app::kApplicationTitle, error.what());
        return 1;
    }
}
