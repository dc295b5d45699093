// The messages the plug-in shows.
#include "layers/messages.h"

#include <cstdarg>
#include <cstdio>

#include "host/host.h"

namespace {

void (*message_listener)(const char *) = nullptr;

}  // namespace

void tell(const char *format, ...) {
    // Long enough for any message of the plug-in's: names are cut to 100 bytes.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    display_message("%s", text);
    if (message_listener != nullptr)
        message_listener(text);
}

void warn(const char *text) {
    windows_message_dialog(text);
    if (message_listener != nullptr)
        message_listener(text);
}

void set_message_listener(void (*listener)(const char *text)) {
    message_listener = listener;
}
