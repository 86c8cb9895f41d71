// Linux: the shared framebuffer through X11's MIT-SHM extension, on a server connection of its
// own, so that the server's word that it has copied a frame never lands in SDL's event queue.
#include "platform/SharedFramebuffer.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Frames the server may still have to copy when another is shown: while it copies one, the
// next is already waiting.
constexpr int kFramesInFlight = 2;
// A request the server refuses sends no word that it was done: after this long without one,
// a round trip tells that everything asked before has been done.
constexpr int kCopyWaitMilliseconds = 500;

struct ServerConnectionClose {
    void operator()(::Display* display) const { XCloseDisplay(display); }
};
using ServerConnection = std::unique_ptr<::Display, ServerConnectionClose>;

// Shared memory works only with a server on this machine.
bool IsLocal(const char* name) {
    return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// An error the server reports while a segment is attached means it cannot read the memory;
// caught here instead of ending the program.
bool g_attachRefused = false;
int NoteAttachRefused(::Display*, XErrorEvent*) {
    g_attachRefused = true;
    return 0;
}

class X11SharedFramebuffer final : public SharedFramebuffer {
public:
    X11SharedFramebuffer(ServerConnection connection, Window window, Visual* visual, int depth)
        : m_connection(std::move(connection)), m_window(window), m_visual(visual), m_depth(depth),
          m_gc(XCreateGC(m_connection.get(), window, 0, nullptr)),
          m_completionType(XShmGetEventBase(m_connection.get()) + ShmCompletion) {}
    ~X11SharedFramebuffer() override {
        release();
        XFreeGC(m_connection.get(), m_gc);
    }
    X11SharedFramebuffer(const X11SharedFramebuffer&) = delete;
    X11SharedFramebuffer& operator=(const X11SharedFramebuffer&) = delete;

    SDL_Surface* surface(Size size) override {
        if (m_image && size == m_size)
            return m_surface.get();
        release();
        if (size.width <= 0 || size.height <= 0 || !make(size))
            return nullptr;
        return m_surface.get();
    }

    bool waitUntilCopied() override { return waitUntilAtMost(0); }

    bool show(std::span<const SDL_Rect> areas) override {
        if (!m_image)
            return false;
        std::vector<SDL_Rect> inside;
        for (const SDL_Rect& area : areas) {
            const int left = std::max(area.x, 0);
            const int top = std::max(area.y, 0);
            const int right = std::min(area.x + area.w, m_size.width);
            const int bottom = std::min(area.y + area.h, m_size.height);
            if (left < right && top < bottom)
                inside.push_back({left, top, right - left, bottom - top});
        }
        if (inside.empty())
            return true;
        if (!waitUntilAtMost(kFramesInFlight - 1))
            return false;
        // The server copies in the order asked: the word for the last area is the frame's.
        for (std::size_t index = 0; index < inside.size(); ++index) {
            const SDL_Rect& area = inside[index];
            if (!XShmPutImage(m_connection.get(), m_window, m_gc, m_image, area.x, area.y, area.x,
                              area.y, static_cast<unsigned>(area.w), static_cast<unsigned>(area.h),
                              index + 1 == inside.size() ? True : False))
                return false;
        }
        XFlush(m_connection.get());
        ++m_framesInFlight;
        return true;
    }

private:
    bool make(Size size) {
        ::Display* connection = m_connection.get();
        XImage* image = XShmCreateImage(
            connection, m_visual, static_cast<unsigned>(m_depth), ZPixmap, nullptr, &m_segment,
            static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        if (!image)
            return false;
        const auto discard = [&] {
            image->data = nullptr; // not Xlib's to free
            XDestroyImage(image);
        };
        if (image->bits_per_pixel != 16 || image->byte_order != LSBFirst) {
            discard();
            return false;
        }
        m_segment.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
                   IPC_CREAT | 0600);
        if (m_segment.shmid < 0) {
            discard();
            return false;
        }
        void* memory = shmat(m_segment.shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            shmctl(m_segment.shmid, IPC_RMID, nullptr);
            discard();
            return false;
        }
        m_segment.shmaddr = image->data = static_cast<char*>(memory);
        m_segment.readOnly = False;

        g_attachRefused = false;
        const auto previousHandler = XSetErrorHandler(NoteAttachRefused);
        const Status attached = XShmAttach(connection, &m_segment);
        XSync(connection, False);
        XSetErrorHandler(previousHandler);
        // The segment goes away by itself once both sides have let it go, whatever happens.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        if (!attached || g_attachRefused) {
            shmdt(memory);
            discard();
            return false;
        }
        m_surface.reset(SDL_CreateRGBSurfaceWithFormatFrom(
            memory, size.width, size.height, 16, image->bytes_per_line, SDL_PIXELFORMAT_RGB565));
        if (!m_surface) {
            XShmDetach(connection, &m_segment);
            XSync(connection, False);
            shmdt(memory);
            discard();
            return false;
        }
        m_image = image;
        m_size = size;
        return true;
    }

    void release() {
        if (!m_image)
            return;
        waitUntilCopied();
        m_surface.reset();
        XShmDetach(m_connection.get(), &m_segment);
        XSync(m_connection.get(), False);
        shmdt(m_segment.shmaddr);
        m_image->data = nullptr;
        XDestroyImage(m_image);
        m_image = nullptr;
        m_size = {};
        m_framesInFlight = 0;
    }

    // Takes the server's words that frames were copied until at most `frames` are left.
    bool waitUntilAtMost(int frames) {
        ::Display* connection = m_connection.get();
        while (m_framesInFlight > frames) {
            while (m_framesInFlight > frames && XPending(connection) > 0) {
                XEvent event;
                XNextEvent(connection, &event);
                if (event.type == m_completionType)
                    m_framesInFlight = std::max(0, m_framesInFlight - 1);
            }
            if (m_framesInFlight <= frames)
                break;
            pollfd server{ConnectionNumber(connection), POLLIN, 0};
            const int ready = poll(&server, 1, kCopyWaitMilliseconds);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0) {
                XSync(connection, True); // everything asked is done; its words are dropped
                m_framesInFlight = 0;
                return ready == 0;
            }
        }
        return true;
    }

    ServerConnection m_connection;
    Window m_window;
    Visual* m_visual;
    int m_depth;
    GC m_gc;
    int m_completionType;
    XShmSegmentInfo m_segment{};
    XImage* m_image = nullptr;
    SurfacePointer m_surface;
    Size m_size;
    int m_framesInFlight = 0;
};

} // namespace

std::unique_ptr<SharedFramebuffer> SharedFramebuffer::ForWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    const char* name = DisplayString(info.info.x11.display);
    if (!IsLocal(name))
        return nullptr;
    ServerConnection connection(XOpenDisplay(name));
    if (!connection || !XShmQueryExtension(connection.get()))
        return nullptr;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection.get(), info.info.x11.window, &attributes))
        return nullptr;
    // The pixels go to the window as they are: a visual of RGB565 masks, whichever its class
    // (an X server of 16 bits may well give the window a DirectColor one), as SDL takes it too.
    const Visual* visual = attributes.visual;
    if (attributes.depth != 16 || visual == nullptr ||
        (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
        visual->red_mask != 0xF800 || visual->green_mask != 0x07E0 || visual->blue_mask != 0x001F)
        return nullptr;
    return std::make_unique<X11SharedFramebuffer>(std::move(connection), info.info.x11.window,
                                                  attributes.visual, attributes.depth);
}

} // namespace platform
