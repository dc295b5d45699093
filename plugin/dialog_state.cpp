// The dialog's state variables, set through the host's interpreter.
#include "plugin/dialog_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "layers/layer_table.h"
#include "layers/messages.h"
#include "layers/root_lines.h"
#include "plugin/selection_watcher.h"
#include "plugin/tcl_word.h"

namespace {

// Every command opens with this: the variables live in the dialog's namespace, which may not
// exist yet (a dialog script that was not sourced).
#define IN_LAYER_NAMESPACE "namespace eval ::layer {}; "

// What each state's command was last time, from malloc; null: the variables' defaults.
char *last_published[static_cast<int>(DialogState::kCount)] = {};

// The commands that set every state to its default: what a missing variable stands for.
const char *default_command(DialogState state) {
    switch (state) {
    case DialogState::kSwitches:
        return IN_LAYER_NAMESPACE
            "array set ::layer::state {0 {} 1 {} 2 {} 3 {} 4 {} 5 {} 6 {} 7 {} 8 {} 9 {} none {}}";
    case DialogState::kFlags:
        return IN_LAYER_NAMESPACE
            "set ::layer::usedata 0; set ::layer::auto 0; set ::layer::nolayer 0; set ::layer::isolated {}";
    case DialogState::kNames:
        return IN_LAYER_NAMESPACE
            "array set ::layer::name [list 0 {} 1 {} 2 {} 3 {} 4 {} 5 {} 6 {} 7 {} 8 {} 9 {}]";
    case DialogState::kMarks:
        return IN_LAYER_NAMESPACE "array set ::layer::selected {0 0 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0}";
    case DialogState::kLocks:
        return IN_LAYER_NAMESPACE "array set ::layer::locked {0 0 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0}";
    case DialogState::kStates:
        return IN_LAYER_NAMESPACE "set ::layer::states [list]";
    case DialogState::kCount:
        break;
    }
    return "";
}

const char *switch_word(LayerSwitch state) {
    switch (state) {
    case LayerSwitch::kShown:
        return "shown";
    case LayerSwitch::kHidden:
        return "hidden";
    case LayerSwitch::kUnset:
        break;
    }
    return "{}";
}

// A command built in a fixed buffer from pieces; what would not fit is left out (the buffer is
// sized for the longest command, so nothing ever is).
class CommandText {
public:
    void append(const char *piece) {
        for (; *piece != '\0' && length_ < sizeof text_ - 1; ++piece)
            text_[length_++] = *piece;
        text_[length_] = '\0';
    }
    void append(int number) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", number);
        append(digits);
    }
    const char *text() const { return text_; }

private:
    char text_[256] = {};
    std::size_t length_ = 0;
};

}  // namespace

void publish(DialogState state, const char *command, bool force) {
    const int slot = static_cast<int>(state);
    const char *last = last_published[slot] != nullptr ? last_published[slot] : default_command(state);
    if (!force && std::strcmp(command, last) == 0)
        return;
    tcl_command("%s", command);
    const std::size_t length = std::strlen(command) + 1;
    auto *copy = static_cast<char *>(std::malloc(length));
    if (copy != nullptr)
        std::memcpy(copy, command, length);
    std::free(last_published[slot]);
    last_published[slot] = copy;
}

void forget_published() {
    for (char *&last : last_published) {
        std::free(last);
        last = nullptr;
    }
}

void publish_switches(bool force) {
    const LayerTable *table = existing_instance();
    // Ten short fixed words: the command fits a small buffer of its own.
    CommandText switches;
    switches.append(IN_LAYER_NAMESPACE "array set ::layer::state {");
    for (int layer = 0; layer < kSwitchCount; ++layer) {
        const LayerSwitch state = table != nullptr ? table->layer_switch(layer) : LayerSwitch::kUnset;
        switches.append(layer == 0 ? "" : " ");
        if (layer == kNoLayer)
            switches.append("none");
        else
            switches.append(layer);
        switches.append(" ");
        switches.append(switch_word(state));
    }
    switches.append("}");
    publish(DialogState::kSwitches, switches.text(), force);

    CommandText flags;
    flags.append(IN_LAYER_NAMESPACE "set ::layer::usedata ");
    flags.append(table != nullptr && table->use_data() ? 1 : 0);
    flags.append("; set ::layer::auto ");
    flags.append(watcher_is_registered() ? 1 : 0);
    flags.append("; set ::layer::nolayer ");
    flags.append(table != nullptr ? table->no_layer_count() : 0);
    flags.append("; set ::layer::isolated ");
    const int isolated = table != nullptr ? table->isolation().layer : -1;
    if (isolated == kSelectionIsolated)
        flags.append("selection");
    else if (isolated >= 0)
        flags.append(isolated);
    else
        flags.append("{}");
    publish(DialogState::kFlags, flags.text(), force);
}

namespace {

// Every layer's name, as its first name line holds it (null text: none), in one pass over the text.
void read_names(const char *root_text, Piece (&names)[LAYER_COUNT]) {
    for (Piece &name : names)
        name = Piece{nullptr, 0};
    for_each_root_line(root_text, [root_text, &names](const RootLine &line) {
        if (line.kind == RootLine::kName && names[line.layer].bytes == nullptr)
            names[line.layer] = Piece{root_text + line.name_start, line.name_end - line.name_start};
        return true;
    });
}

void publish_names(const char *root_text, bool force) {
    Piece names[LAYER_COUNT];
    read_names(root_text, names);
    char *words[LAYER_COUNT] = {};
    const char opening[] = IN_LAYER_NAMESPACE "array set ::layer::name [list";
    std::size_t length = sizeof opening + 1;  // the opening, "]" and the NUL
    bool complete = true;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        // A name line written by hand may hold anything: what reaches the dialog is cleaned and
        // cut as a typed name is (one line, at most 100 bytes, no marker).
        CleanName clean;
        clean_name_into(names[layer].bytes, names[layer].length, clean);
        words[layer] = tcl_word_bytes(clean.text, clean.length);
        complete = complete && words[layer] != nullptr;
        length += words[layer] != nullptr ? std::strlen(words[layer]) + 3 : 0;  // " i " and the word
    }
    auto *command = complete ? static_cast<char *>(std::malloc(length)) : nullptr;
    if (command != nullptr) {
        std::size_t at = static_cast<std::size_t>(std::snprintf(command, length, "%s", opening));
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            at += static_cast<std::size_t>(
                std::snprintf(command + at, length - at, " %d %s", layer, words[layer]));
        std::snprintf(command + at, length - at, "]");
        publish(DialogState::kNames, command, force);
    } else {
        warn("layer : out of memory: the layers' names could not be shown");
    }
    std::free(command);
    for (char *word : words)
        std::free(word);
}

void publish_locks(const char *root_text, bool force) {
    bool locked[LAYER_COUNT] = {};
    read_locks(root_text, locked);
    CommandText locks;
    locks.append(IN_LAYER_NAMESPACE "array set ::layer::locked {");
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        locks.append(layer == 0 ? "" : " ");
        locks.append(layer);
        locks.append(locked[layer] ? " 1" : " 0");
    }
    locks.append("}");
    publish(DialogState::kLocks, locks.text(), force);
}

// The states' names, each cleaned as a layer name (as a look-up reads it) and quoted as one word:
// one pass over the text to learn the command's length, one to write it.
void publish_states(const char *root_text, bool force) {
    const char opening[] = IN_LAYER_NAMESPACE "set ::layer::states [list";
    std::size_t length = sizeof opening + 1;  // the opening, "]" and the NUL
    char *command = nullptr;
    std::size_t at = 0;
    bool complete = true;
    const auto add_state = [&command, &at, &length, &complete](const LayerState &state) {
        if (!complete)
            return;
        CleanName clean;
        clean_name_into(state.name.bytes, state.name.length, clean);
        char *word = tcl_word_bytes(clean.text, clean.length);
        complete = word != nullptr;
        if (complete && command == nullptr)
            length += std::strlen(word) + 1;
        if (complete && command != nullptr) {
            command[at++] = ' ';
            std::memcpy(command + at, word, std::strlen(word));
            at += std::strlen(word);
        }
        std::free(word);
    };
    for_each_layer_state(root_text, add_state);
    if (complete) {
        command = static_cast<char *>(std::malloc(length));
        complete = command != nullptr;
    }
    if (complete) {
        std::memcpy(command, opening, sizeof opening - 1);
        at = sizeof opening - 1;
        for_each_layer_state(root_text, add_state);
    }
    if (complete) {
        command[at++] = ']';
        command[at] = '\0';
        publish(DialogState::kStates, command, force);
    } else {
        warn("layer : out of memory: the layer states could not be shown");
    }
    std::free(command);
}

}  // namespace

void publish_names(bool force) {
    publish_names(ac_object_get_data(ac_get_world()), force);
}

void publish_message(const char *text) {
    char *word = tcl_word_bytes(text, std::strlen(text));
    if (word == nullptr)
        return;
    tcl_command(IN_LAYER_NAMESPACE "set ::layer::message %s", word);
    std::free(word);
}

void publish_root_text(bool force) {
    const char *root_text = ac_object_get_data(ac_get_world());
    publish_names(root_text, force);
    publish_locks(root_text, force);
    publish_states(root_text, force);
}
