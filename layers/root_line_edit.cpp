// Doing and undoing one step's line of the root object's data text.
#include "layers/root_line_edit.h"

#include <cstdlib>
#include <cstring>

RootLineEdit::RootLineEdit(HostObject *root, const RootLineKey &key, const char *old_line,
                           std::size_t old_length, const char *new_line, std::size_t new_length)
    : root_(root), key_(key), old_line_(copy_bytes(old_line, old_length)), old_length_(old_length),
      new_line_(copy_bytes(new_line, new_length)), new_length_(new_length) {
    if (key.state != nullptr) {
        state_ = copy_text(key.state);
        key_.state = state_;
    }
    ready_ = (old_line == nullptr || old_line_ != nullptr) && (new_line == nullptr || new_line_ != nullptr) &&
             (key.state == nullptr || state_ != nullptr);
}

RootLineEdit::~RootLineEdit() {
    std::free(state_);
    std::free(old_line_);
    std::free(new_line_);
}

char *RootLineEdit::replayed(const char *text, bool forward, bool *left) {
    const char *from = forward ? old_line_ : new_line_;
    const std::size_t from_length = forward ? old_length_ : new_length_;
    const Piece found = find_root_line(text, key_);
    *left = found.bytes == nullptr ? from != nullptr
                                   : from == nullptr || found.length != from_length ||
                                         std::memcmp(found.bytes, from, from_length) != 0;
    if (*left)
        return nullptr;
    if (forward) {
        if (new_line_ != nullptr)
            return with_root_line(text, key_, new_line_, new_length_);
        // The lines go again, and are noted again: the text may have changed since the last time.
        removed_.clear();
        return without_root_lines(text, key_, false, nullptr, &removed_);
    }
    if (old_line_ == nullptr)
        return without_root_lines(text, key_, true, nullptr, nullptr);
    if (new_line_ != nullptr)
        return with_root_line(text, key_, old_line_, old_length_);
    return removed_.restored_into(text != nullptr ? text : "");
}

RootLineEdit::Outcome RootLineEdit::replay(bool forward) {
    // The root of the scene the step was made in: the world, unless the scene was replaced.
    if (ac_get_world() != root_)
        return Outcome::kNoRoot;
    const char *text = ac_object_get_data(root_);
    bool left = false;
    char *result = replayed(text, forward, &left);
    if (left)
        return Outcome::kLeft;
    if (result == nullptr)
        return Outcome::kNoMemory;
    if (forward)
        made_text_ = text == nullptr;
    // No text stays no text: an undo that leaves nothing of a text the edit made takes it away.
    const bool none = !forward && made_text_ && result[0] == '\0';
    object_set_userdata(root_, none ? nullptr : result);
    std::free(result);
    return Outcome::kDone;
}
