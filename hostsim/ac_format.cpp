// The .ac file's object list: what compares equal. Reading, writing and files have their own
// files (ac_reader.cpp, ac_writer.cpp, ac_files.cpp).
#include "hostsim/ac_format.h"

namespace hostsim {

const char *const kAcNoFinalNewline = "\x01no final newline";
const char *const kAcMainLineEnd = "\x01main line end\x02";

// Returns what follows the marker in the first trailer entry that starts with it: an entry of the
// marker plus "\r\n" gives "\r\n".
std::string_view ac_main_line_end(const AcFile &file) {
    constexpr std::string_view kMarker = "\x01main line end\x02";
    for (const std::string &entry : file.trailer) {
        std::string_view view(entry);
        if (view.substr(0, kMarker.size()) == kMarker)
            return view.substr(kMarker.size());
    }
    return "\n";
}

// file_lines take part, so two objects with equal fields but different kept lines compare unequal.
bool operator==(const AcObject &left, const AcObject &right) {
    return left.type == right.type && left.name == right.name && left.data == right.data &&
           left.hidden == right.hidden && left.file_lines == right.file_lines && left.parent == right.parent;
}

bool operator!=(const AcObject &left, const AcObject &right) {
    return !(left == right);
}

bool operator==(const AcFile &left, const AcFile &right) {
    return left.preamble == right.preamble && left.objects == right.objects && left.trailer == right.trailer;
}

bool operator!=(const AcFile &left, const AcFile &right) {
    return !(left == right);
}

}  // namespace hostsim
