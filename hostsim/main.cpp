// hostsim's command line: start the host (scene, interpreter, plug-in, scene file), run the
// script or read commands from standard input, then shut down in the host's order.
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "hostsim/gui.h"
#include "hostsim/plugin_loader.h"
#include "hostsim/scene_file.h"
#include "hostsim/session.h"
#include "hostsim/tcl_bridge.h"

namespace {

// Exit statuses: 0 on success, 1 when start-up or a script fails, 2 for a command-line mistake; a
// host::quit request replaces them with its own code.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Printed alone to standard output for --help or -h, and after the error message on standard error
// for a bad command line.
const char kUsage[] =
    "usage: hostsim [--plugin FILE] [--plugin-dir DIR] [--no-plugin] [--host-version MAJOR.MINOR.REVISION]\n"
    "               [--sync-callbacks] [--reentrant-callbacks] [--fresh-world] [--no-handle-table]\n"
    "               [--lenient] [--gui] [--script FILE | --eval TEXT] [SCENE.ac]\n"
    "\n"
    "Strict by default, as a real host: a host function other than object_exists handed a handle\n"
    "that is not in the scene stops hostsim (status 70); freed objects' handles are reused, most\n"
    "recently freed first, the world's included.\n"
    "  --sync-callbacks       report every selection change at once, from inside the function\n"
    "  --reentrant-callbacks  a callback's selection change calls the callbacks again, from inside\n"
    "  --fresh-world          a new scene's world gets a handle never used (default: the old one's)\n"
    "  --no-handle-table      object_exists searches the scene's tree from the world\n"
    "  --lenient              stale handles are answered as if nothing were there (benchmarks only)\n";

struct Options {
    std::string plugin_path;  // empty: layer.p beside the executable
    std::string plugin_directory;
    bool no_plugin = false;
    bool sync_callbacks = false;
    hostsim::HostOptions host;
    bool gui = false;
    // At most one of script_file and script_text is set; with neither, standard input is read, or
    // with --gui the window alone runs.
    std::optional<std::string> script_file;
    std::optional<std::string> script_text;
    std::optional<std::string> scene_file;
    hostsim::HostVersion version;
};

// One unsigned decimal number at text[position], moving position past it; false without one.
bool read_number(const std::string &text, std::size_t &position, unsigned &value) {
    // The digit test comes first because strtoul would otherwise accept leading spaces, a sign or
    // no digits at all.
    if (position >= text.size() || text[position] < '0' || text[position] > '9')
        return false;
    const char *start = text.c_str() + position;
    char *end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(start, &end, 10);
    // ERANGE catches values past unsigned long; the UINT_MAX test catches those that fit where
    // unsigned long is wider than unsigned.
    if (errno == ERANGE || number > UINT_MAX)
        return false;
    value = static_cast<unsigned>(number);
    // For "5.0.21" at position 0, strtoul stops at the first dot, so position becomes 1.
    position += static_cast<std::size_t>(end - start);
    return true;
}

bool read_dot(const std::string &text, std::size_t &position) {
    if (position >= text.size() || text[position] != '.')
        return false;
    ++position;
    return true;
}

// MAJOR.MINOR.REVISION, three unsigned integers: 5.0.21 is number 5.0, revision 21.
bool parse_version(const std::string &text, hostsim::HostVersion &version) {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned revision = 0;
    std::size_t position = 0;
    // Each part must follow directly: "5.0" fails at the missing second dot, and "5.0.21x" fails
    // because position stops short of the end.
    if (!read_number(text, position, major) || !read_dot(text, position) ||
        !read_number(text, position, minor) || !read_dot(text, position) ||
        !read_number(text, position, revision) || position != text.size())
        return false;
    // Major and minor are joined through text into one floating number, so 5 and 0 give 5.0;
    // version is written only on success.
    version.number = std::strtod((std::to_string(major) + "." + std::to_string(minor)).c_str(), nullptr);
    version.revision = revision;
    return true;
}

// Fills options from the command line; on a mistake says why and returns false.
bool parse_command_line(int argc, char **argv, Options &options, std::string &error) {
    for (int index = 1; index < argc; ++index) {
        const std::string word = argv[index];
        // Takes the word after the option and moves index past it, so that value is never read as
        // an option or a scene; an option last on the line with no value is an error.
        auto next_value = [&](std::string &value) {
            if (index + 1 >= argc) {
                error = word + " needs a value";
                return false;
            }
            value = argv[++index];
            return true;
        };
        std::string value;
        if (word == "--plugin") {
            if (!next_value(options.plugin_path))
                return false;
        } else if (word == "--plugin-dir") {
            if (!next_value(options.plugin_directory))
                return false;
        } else if (word == "--no-plugin") {
            options.no_plugin = true;
        } else if (word == "--host-version") {
            if (!next_value(value))
                return false;
            if (!parse_version(value, options.version)) {
                error = "--host-version wants MAJOR.MINOR.REVISION, such as 5.0.21, not \"" + value + "\"";
                return false;
            }
        } else if (word == "--sync-callbacks") {
            options.sync_callbacks = true;
        } else if (word == "--reentrant-callbacks") {
            options.host.reentrant_callbacks = true;
        } else if (word == "--fresh-world") {
            options.host.reuse_world = false;
        } else if (word == "--no-handle-table") {
            options.host.handle_table = false;
        } else if (word == "--lenient") {
            options.host.lenient = true;
        } else if (word == "--gui") {
            options.gui = true;
        } else if (word == "--script" || word == "--eval") {
            // Checked before the value is read, so a second --script or --eval fails even when the
            // first was the other kind.
            if (options.script_file || options.script_text) {
                error = "give one of --script and --eval, once";
                return false;
            }
            if (!next_value(value))
                return false;
            (word == "--script" ? options.script_file : options.script_text) = value;
        } else if (word.size() > 1 && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else if (options.scene_file) {
            error = "one scene at most: " + *options.scene_file + " and " + word;
            return false;
        } else {
            options.scene_file = word;
        }
    }
    // Checked after the loop so the two conflict in either order; an empty --plugin value does not
    // count as given.
    if (options.no_plugin && !options.plugin_path.empty()) {
        error = "--plugin and --no-plugin contradict each other";
        return false;
    }
    return true;
}

std::string default_plugin_path() {
    // Valid only after Tcl_FindExecutable in main; a null or slash-free name gives "./layer.p",
    // and "/opt/hs/hostsim" gives "/opt/hs/layer.p".
    const char *executable = Tcl_GetNameOfExecutable();
    std::string path = executable ? executable : "";
    const std::size_t slash = path.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/layer.p";
}

// Module exit, undo records, interpreter, module, scene: in that order, as the host does it.
// The exit is owed to a plug-in that was started, even when a script already called it.
int shut_down(int status) {
    hostsim::PluginModule &module = hostsim::plugin_module();
    // A plug-in whose init returned non-zero is never marked initialised, so it gets no exit call.
    if (module.loaded() && module.initialised())
        module.exit();
    // Undo records and registered callbacks go while the module is still loaded, since both may
    // refer to the plug-in's code.
    hostsim::undo_history().clear();
    hostsim::notifications().clear();
    hostsim::stop_interpreter();
    module.unload();
    hostsim::current_scene().reset();
    Tcl_Finalize();
    return status;
}

int status_after_quit(int status) {
    // A quit request wins over the status the caller worked out: a quit with code 3 after a clean
    // run gives 3.
    return hostsim::quit_requested() ? hostsim::quit_exit_code() : status;
}

// Reads complete commands from standard input until its end; results on standard output,
// errors on standard error. A prompt only for a person at a terminal.
void read_commands_from_stdin() {
    Tcl_Channel input = Tcl_GetStdChannel(TCL_STDIN);
    Tcl_Channel output = Tcl_GetStdChannel(TCL_STDOUT);
    if (!input)
        return;
    const bool prompt = isatty(STDIN_FILENO) != 0;
    std::string pending;
    while (!hostsim::quit_requested()) {
        if (prompt && output) {
            // "% " starts a command; "> " asks for the rest of an unfinished one.
            Tcl_WriteChars(output, pending.empty() ? "% " : "> ", -1);
            Tcl_Flush(output);
        }
        Tcl_Obj *line = Tcl_NewObj();
        Tcl_IncrRefCount(line);
        // Negative at end of input; the newline Tcl_GetsObj strips is put back so multi-line
        // commands and the completeness test see it.
        const int length = Tcl_GetsObj(input, line);
        if (length >= 0) {
            pending += Tcl_GetString(line);
            pending += '\n';
        }
        Tcl_DecrRefCount(line);
        const bool at_end = length < 0;
        // Lines gather until Tcl_CommandComplete accepts them; at end of input whatever gathered
        // is evaluated anyway, complete or not.
        if (!at_end && !Tcl_CommandComplete(pending.c_str()))
            continue;
        if (pending.find_first_not_of(" \t\r\n") != std::string::npos) {
            std::string result;
            const int status = hostsim::evaluate(pending, result);
            // Once quit is asked, neither the result nor an error is printed and no more lines are
            // read.
            if (hostsim::quit_requested())
                break;
            // TCL_RETURN counts as success; any other non-OK status puts the message on standard
            // error and the loop goes on with the next command.
            if (status != TCL_OK && status != TCL_RETURN) {
                hostsim::flush_output();
                std::fprintf(stderr, "%s\n", result.c_str());
            } else if (!result.empty() && output) {
                Tcl_WriteChars(output, result.c_str(), static_cast<int>(result.size()));
                Tcl_WriteChars(output, "\n", 1);
                Tcl_Flush(output);
            }
        }
        pending.clear();
        if (at_end)
            break;
    }
}

// --gui, once the plug-in and the scene are in: the window comes up, the script (if any) runs,
// then the program stays until the window is closed or host::quit is asked for. A script's
// error ends it with status 1, as without a window. Returns the exit status.
int run_windowed(const Options &options) {
    if (options.scene_file)
        hostsim::set_window_scene_file(*options.scene_file);
    hostsim::update_window();
    if (options.script_file || options.script_text) {
        std::string result;
        const int status = options.script_file ? hostsim::evaluate_file(*options.script_file, result)
                                               : hostsim::evaluate(*options.script_text, result, true);
        // A quit asked by the script ends at once with its code, before the window's loop starts.
        if (hostsim::quit_requested())
            return hostsim::quit_exit_code();
        // Only TCL_ERROR fails here; a script ending in break or continue still leaves the window
        // up.
        if (status == TCL_ERROR) {
            hostsim::flush_output();
            std::fprintf(stderr, "%s\n", result.c_str());
            return kExitFailure;
        }
    }
    // Blocks until the window closes or quit is asked; a quit's code then replaces 0.
    hostsim::run_window();
    return status_after_quit(kExitOk);
}

}  // namespace

int main(int argc, char **argv) {
    // Must come first, since default_plugin_path reads the name back through
    // Tcl_GetNameOfExecutable.
    Tcl_FindExecutable(argv[0]);
    // Help only when it is the sole argument; mixed with others, --help is an unknown option and
    // gives status 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    Options options;
    std::string error;
    if (!parse_command_line(argc, argv, options, error)) {
        std::fprintf(stderr, "hostsim: %s\n%s", error.c_str(), kUsage);
        return kExitUsage;
    }

    // An empty scene first, with the host's version and notification mode.
    hostsim::Session &session = hostsim::session();
    // Version, notification mode and host options are set before the interpreter, the plug-in or
    // the scene can call into the host.
    session.version = options.version;
    session.notifications.set_sync(options.sync_callbacks);
    hostsim::set_host_options(options.host);

    if (!hostsim::start_interpreter(error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        return kExitFailure;
    }

    // What tclsh would give a script; tcltest reads its options from argv.
    Tcl_Interp *interp = hostsim::interpreter();
    // A script sees its own file as argv0; with --eval or standard input it is the program's name.
    Tcl_SetVar(interp, "argv0", options.script_file ? options.script_file->c_str() : argv[0],
               TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "argv", "", TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "argc", "0", TCL_GLOBAL_ONLY);

    // The window before the plug-in, as the host has its own up when plug-ins start.
    if (options.gui && !hostsim::start_window(error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        return shut_down(kExitFailure);
    }

    if (!options.no_plugin) {
        hostsim::PluginModule &module = hostsim::plugin_module();
        const std::string path = options.plugin_path.empty() ? default_plugin_path() : options.plugin_path;
        if (!module.load(path, options.plugin_directory, error)) {
            std::fprintf(stderr, "hostsim: %s (--no-plugin runs without one)\n", error.c_str());
            return shut_down(kExitFailure);
        }
        // A refusal is reported but not fatal: the module stays loaded, the scene and script still
        // run, and as it is not initialised shut_down calls no exit.
        const int refused = module.init();
        if (refused != 0)
            std::fprintf(stderr,
                         "hostsim: the plug-in refused to start on this host (AC3DPluginInit returned %d)\n",
                         refused);
        // The plug-in's init may itself ask to quit; then the scene and the script are skipped.
        if (hostsim::quit_requested())
            return shut_down(hostsim::quit_exit_code());
    }

    // The scene is read only after the plug-in has started.
    if (options.scene_file && !hostsim::load_scene(*options.scene_file, error)) {
        std::fprintf(stderr, "hostsim: %s\n", error.c_str());
        return shut_down(kExitFailure);
    }

    if (options.gui)
        return shut_down(run_windowed(options));

    if (!options.script_file && !options.script_text) {
        read_commands_from_stdin();
        return shut_down(status_after_quit(kExitOk));
    }

    std::string result;
    const int status = options.script_file ? hostsim::evaluate_file(*options.script_file, result)
                                           : hostsim::evaluate(*options.script_text, result, true);
    if (hostsim::quit_requested())
        return shut_down(hostsim::quit_exit_code());
    if (status == TCL_ERROR) {
        hostsim::flush_output();
        std::fprintf(stderr, "%s\n", result.c_str());
        return shut_down(kExitFailure);
    }
    return shut_down(kExitOk);
}
