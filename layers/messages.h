// Every message the plug-in shows the user goes through here: the host shows it, and whoever
// listens (the dialog side, which shows it in the panel) hears it too.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define LAYER_PRINTF_FORMAT(format_index, first_argument)                                                    \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define LAYER_PRINTF_FORMAT(format_index, first_argument)
#endif

// A result or a refusal, in the host's status line (display_message). The text is formatted here
// and handed to the host as data.
void tell(const char *format, ...) LAYER_PRINTF_FORMAT(1, 2);

// Something the user must see before going on, in the host's modal message (windows_message_dialog).
void warn(const char *text);

// The listener; null for none (the default). Nothing is owned; text lives for the call only.
void set_message_listener(void (*listener)(const char *text));
