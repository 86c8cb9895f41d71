// The clipboard in the browser. The browser's clipboard API answers only later, so the page
// keeps the text (Module.clipboard): a copy writes it there and hands it to the browser's
// clipboard, and a paste key makes the page read the browser's clipboard into it before the
// program sees the key (the page holds input meanwhile, see ApplicationLoopWeb.cpp). Where the
// browser refuses either, the page's own copy is what copy and paste share.
#include "platform/ClipboardSystem.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

EM_JS(char*, PageClipboardText, (), {
    const text = (Module.clipboard && Module.clipboard.text) || "";
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    if (copy)
        stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(void, SetPageClipboardText, (const char* text, int size), {
    const value = UTF8ToString(text, size);
    if (Module.clipboard)
        Module.clipboard.put(value);
});

} // namespace

std::optional<std::string> SystemClipboardText() {
    const std::unique_ptr<char, decltype(&std::free)> text(PageClipboardText(), &std::free);
    return text ? std::string(text.get()) : std::string();
}

bool SetSystemClipboardText(std::string_view utf8) {
    SetPageClipboardText(utf8.data(), static_cast<int>(utf8.size()));
    return true;
}

} // namespace platform
