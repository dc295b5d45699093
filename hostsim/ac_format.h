// The .ac scene file format: reading a file into a plain list of objects and writing it back.
//
// This knows nothing of the scene model or of Tcl: host::load turns an AcFile into scene objects,
// host::save builds an AcFile from the scene and hands it to ac_write_file. A file read and
// written back with no change is reproduced byte for byte, whatever line endings it used.
//
// Every line end convention is read: LF, CR LF, a lone CR, and any mix of them. Every kept line
// carries its own line end, so it is written back exactly as it was; the lines the writer makes
// end with the file's main convention (see ac_main_line_end).
//
// A file that deviates from the format in a way other readers tolerate is read as they read it,
// with one warning per deviation (see AcReadResult); the writer then writes a correct file. A
// file read without warnings is written back byte for byte.
//
// Every object keeps the lines it had in the file (`file_lines`). Most are kept raw; the lines
// whose meaning lives in the object's own fields are replaced by slot lines, so that the writer
// fills them from the object's current state:
//
//   "\x01type\x02" + the OBJECT line            from `type`
//   "\x01name\x02" + the name line              from `name` (nothing when it is absent)
//   "\x01data\x02" + the data line + "\x02" + the line end that followed the data text
//                                               from `data` (the byte count is re-computed)
//   "\x01hidden\x02" + the hidden line          from `hidden` (nothing when visible)
//   "\x01kids\x02" + the kids line              from the number of children; always written last
//   "\x01raw\x02" + a file line that itself began with \x01 (written back unchanged)
//
// A slot whose value did not change is written as its original line, so odd spacing survives. A
// field that is set but has no slot gets its canonical place: the name right after the OBJECT
// line, the data right after the name (or the OBJECT line), `hidden` just before `kids`. An object
// with no file_lines at all (made in memory) is written canonically: OBJECT, name, data, hidden,
// kids. The scene model stores file_lines as they are and copies them with the object; it never
// needs to look inside them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

// Object type codes as the host numbers them. Any other integer may be held in memory (999 marks
// an object the plug-in must leave alone); it is written to a file as a poly.
enum AcTypeCode : int { kAcWorld = 0, kAcPoly = 1, kAcGroup = 2, kAcLight = 3 };

// The most warnings a read keeps: a hostile file cannot flood the terminal or the window.
constexpr std::size_t kAcMostWarnings = 100;

// The parent of the world, which has none.
constexpr std::size_t kAcNoParent = static_cast<std::size_t>(-1);

struct AcObject {
    int type = kAcPoly;
    std::optional<std::string> name;  // absent: the object has no name line
    std::optional<std::string> data;  // absent: no data text; present but empty is a real text
    bool hidden = false;
    std::vector<std::string> file_lines;  // see the top of this file; empty for a new object
    std::size_t parent = kAcNoParent;     // index of the parent in AcFile::objects
};

// A whole scene file. The objects are stored flat, so no walk over them needs recursion however
// deep the scene: objects[0] is the world, and every other object's parent comes before it. The
// reader lists them depth first, as the file does; the writer writes each object's children in
// the order they appear in the list.
//
// The three vectors are all a scene needs to keep to write the file back as it was. Besides its
// blank lines, the trailer holds two kinds of marker entries, which start with \x01: the file's
// main line end (kAcMainLineEnd followed by it), and kAcNoFinalNewline when the file's last line
// had no line end.
struct AcFile {
    std::vector<std::string> preamble;  // header, MATERIAL lines, anything before the world; raw
    std::vector<AcObject> objects;
    std::vector<std::string> trailer;  // the blank lines after the world, raw; then markers
};

// The trailer's entry when the file's last line had no line end.
extern const char *const kAcNoFinalNewline;
// The start of the trailer's entry that names the main line end: "\n", "\r\n" or "\r" follows.
extern const char *const kAcMainLineEnd;

// The line end the file's lines mostly end with: the one lines made by the writer get. "\n" for
// a file that names none (a scene made in memory).
std::string_view ac_main_line_end(const AcFile &file);

bool operator==(const AcObject &left, const AcObject &right);
bool operator!=(const AcObject &left, const AcObject &right);
bool operator==(const AcFile &left, const AcFile &right);
bool operator!=(const AcFile &left, const AcFile &right);

// `file` and `warnings` are meaningful only when `error` is empty; a refused file leaves them
// empty.
struct AcReadResult {
    AcFile file;
    std::string error;  // "SOURCE:LINE: reason"
    // One "SOURCE:LINE: warning: reason" per deviation the reader tolerated, in file order;
    // empty for a file that follows the format. At most kAcMostWarnings, the last of them then
    // saying how many more there were.
    std::vector<std::string> warnings;
    bool ok() const { return error.empty(); }
};

// `text` is meaningful only when `error` is empty.
struct AcWriteResult {
    std::string text;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Parses the bytes of a whole .ac file; `source_name` names it in error messages. Borrows
// `text` only for the call; the result owns copies of everything it keeps.
AcReadResult ac_read_text(std::string_view text, std::string_view source_name);

// Reads and parses the file at `path`. Errors: "PATH: reason" when it cannot be read,
// "PATH:LINE: reason" when it cannot be parsed.
AcReadResult ac_read_file(const std::string &path);

// The file's text. Fails only when the object list is not a tree (a parent that does not come
// before its child, no world).
AcWriteResult ac_write_text(const AcFile &file);

// Writes the file atomically: a temporary file in the same folder, then a rename over `path`.
// On any failure the file at `path` is untouched and no temporary is left behind. An existing
// file keeps its permission bits; a symbolic link is written through, not replaced. Returns an
// empty string on success, else "PATH: reason".
std::string ac_write_file(const AcFile &file, const std::string &path);

}  // namespace hostsim
