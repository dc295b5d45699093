/*
 * Runs a scenario file step by step against the loaded plug-in and prints a transcript.
 * Runner::run reads each line that is neither blank nor a comment, echoes it, and takes Marks of
 * the session's record counts and host call counts. It then hands the verb to step and, when the
 * step succeeds, prints what the plug-in asked of the host since the marks. Objects the scenario
 * adds are kept by their scenario name as ObjectIds and are looked up in the current scene on each
 * use. The first step that fails ends the run with "FILE:LINE: reason".
 */
#include "standin/scenario.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "hostsim/call_counts.h"
#include "hostsim/notifications.h"
#include "hostsim/plugin_call.h"
#include "hostsim/plugin_loader.h"
#include "hostsim/session.h"

namespace standin {

namespace {

using hostsim::HostFunction;
using hostsim::ObjectId;
using hostsim::SceneObject;

// Each HostFunction below count_of_functions is an index from 0, so Marks::calls and
// print_step_records walk the same functions in the same order.
constexpr auto kFunctionCount = static_cast<std::size_t>(HostFunction::count_of_functions);

// What the plug-in had asked of the host when a step began, to print what the step added.
struct Marks {
    // The sizes of the three session record lists when the step began; print_step_records prints
    // only the entries from these positions on.
    std::size_t tcl = 0;
    std::size_t messages = 0;
    std::size_t dialogs = 0;
    // One count per HostFunction, in enum order.
    std::vector<std::size_t> calls;
};

// count starts at 0 and call_count's result is not consulted, so a function it leaves untouched
// reads as 0 calls.
std::size_t calls_of(HostFunction function) {
    std::size_t count = 0;
    hostsim::call_count(hostsim::host_function_name(function), count);
    return count;
}

Marks marks_now() {
    const hostsim::HostRecords &records = hostsim::session().records;
    // calls is left empty here and filled in enum order below.
    Marks marks{records.tcl_log.size(), records.messages.size(), records.dialogs.size(), {}};
    for (std::size_t index = 0; index < kFunctionCount; ++index)
        marks.calls.push_back(calls_of(static_cast<HostFunction>(index)));
    return marks;
}

// One record on one line: a line end as \n, a backslash as \\, other control bytes as \xHH.
std::string escaped(const std::string &text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // A tab (0x09), for example, becomes \x09; bytes from 0x7f up pass through as they
            // are.
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// A scenario's data text: \n is a line end, \\ a backslash.
std::string unescaped(const std::string &text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size() && (text[at + 1] == 'n' || text[at + 1] == '\\')) {
            out += text[at + 1] == 'n' ? '\n' : '\\';
            ++at;
        } else {
            out += text[at];
        }
    }
    return out;
}

void print_added(const char *kind, const std::vector<std::string> &records, std::size_t from) {
    for (std::size_t index = from; index < records.size(); ++index)
        std::printf("  %s: %s\n", kind, escaped(records[index]).c_str());
}

// Prints what the plug-in asked of the host since marks were taken.
void print_step_records(const Marks &before) {
    const hostsim::HostRecords &records = hostsim::session().records;
    print_added("tcl_command", records.tcl_log, before.tcl);
    print_added("message", records.messages, before.messages);
    print_added("dialog", records.dialogs, before.dialogs);
    std::string calls;
    for (std::size_t index = 0; index < kFunctionCount; ++index) {
        // The step's own calls: for example, 5 before and 7 after gives 2, printed as "  calls:
        // NAME 2, OTHER 1", with a space before the first entry and commas between the others.
        const std::size_t made = calls_of(static_cast<HostFunction>(index)) - before.calls[index];
        if (made == 0)
            continue;
        calls += calls.empty() ? " " : ", ";
        calls += hostsim::host_function_name(static_cast<HostFunction>(index));
        calls += " " + std::to_string(made);
    }
    if (!calls.empty())
        std::printf("  calls:%s\n", calls.c_str());
}

// Runs one scenario file. error_ holds the reason the last failing step gave, and run prefixes it
// with the file and line.
class Runner {
public:
    explicit Runner(std::string path) : path_(std::move(path)) {}

    bool run(std::string &error);

private:
    bool step(const std::string &verb, std::istringstream &words, const std::string &rest);
    bool fail(const std::string &reason) {
        error_ = reason;
        return false;
    }
    SceneObject *object_named(const std::string &name);
    bool call_command(const std::string &name, std::vector<std::string> arguments);
    void print_scene(const SceneObject *object, int depth);

    std::string path_;
    std::string error_;
    // Ids rather than pointers, so each use goes through object_named. An object that is no longer
    // in the current scene then fails the step instead of being reached.
    std::map<std::string, ObjectId> objects_;
};

// Both failures set error_, so a caller only has to return false.
SceneObject *Runner::object_named(const std::string &name) {
    const auto found = objects_.find(name);
    if (found == objects_.end()) {
        error_ = "no object named " + name + " was added";
        return nullptr;
    }
    SceneObject *object = hostsim::current_scene().find_in_scene(found->second);
    if (!object)
        error_ = "the object " + name + " is not in the scene";
    return object;
}

// As the host's script calls a registered command: the count checked for a command registered
// with one, the handler given writable copies of the words, selection reports after it returns.
bool Runner::call_command(const std::string &name, std::vector<std::string> arguments) {
    const std::vector<hostsim::CommandRegistration> &commands = hostsim::session().records.commands;
    const hostsim::CommandRegistration *command = nullptr;
    // No break, so when a name was registered twice the last registration is called.
    for (const hostsim::CommandRegistration &registered : commands) {
        if (registered.name == name)
            command = &registered;
    }
    if (!command)
        return fail("the plug-in registered no command " + name);
    // The handler may register more commands, and the push_back that follows could move the vector
    // and leave a pointer into it dangling.
    const hostsim::CommandRegistration copy = *command;  // the handler may register more
    const int argument_count = static_cast<int>(arguments.size());
    // A wrong count is a Tcl error shown in the transcript, not a failed step. A negative
    // argument_count accepts any count; for example, a command registered with 1 and called with
    // none prints its usage and the run goes on.
    if (copy.checked && copy.argument_count >= 0 && argument_count != copy.argument_count) {
        std::printf("  error: wrong # args: should be \"%s %s\"\n", name.c_str(), copy.usage.c_str());
        return true;
    }
    if (!copy.handler)
        return fail("the plug-in registered " + name + " without a handler");
    // The name becomes argv[0] and is counted in argc, as Tcl passes it. The pointers are taken
    // after the insert and stay valid while arguments lives, that is, through the call.
    arguments.insert(arguments.begin(), name);
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string &word : arguments)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The batch is declared before the scope, so it is destroyed after it: the selection reports
    // go out once the plug-in's call has ended.
    hostsim::Notifications::Batch batch(hostsim::notifications());
    hostsim::PluginCallScope scope;
    copy.handler(static_cast<int>(arguments.size()), argv.data());
    return true;
}

void Runner::print_scene(const SceneObject *object, int depth) {
    // The world itself is not printed. Each level is indented two more spaces through %*s with an
    // empty string.
    for (const SceneObject *child = object->first_child; child; child = child->next_sibling) {
        std::printf("  %*s%s: %s%s, data %s\n", 2 * depth, "", child->name.c_str(),
                    child->state->visible ? "visible" : "hidden", child->state->selected ? ", selected" : "",
                    child->has_data() ? ("\"" + escaped(child->data_text()) + "\"").c_str() : "none");
        print_scene(child, depth + 1);
    }
}

bool Runner::step(const std::string &verb, std::istringstream &words, const std::string &rest) {
    hostsim::PluginModule &module = hostsim::plugin_module();
    std::string error;
    if (verb == "init") {
        // Whatever the entry point returns, it is only printed, and the step still succeeds.
        std::printf("  AC3DPluginInit returned %d\n", module.init());
        return true;
    }
    if (verb == "exit") {
        std::printf("  AC3DPluginExit returned %d\n", module.exit());
        return true;
    }
    if (verb == "add") {
        std::string name, parent_name;
        // Without a second word parent_name stays empty and the object goes under the world.
        words >> name >> parent_name;
        if (name.empty())
            return fail("add needs a name");
        if (objects_.count(name))
            return fail("an object named " + name + " was added before");
        SceneObject *parent = hostsim::current_scene().world();
        if (!parent_name.empty() && !(parent = object_named(parent_name)))
            return false;
        objects_[name] = hostsim::current_scene().add_object(parent, name, hostsim::kTypePoly)->id;
        return true;
    }
    if (verb == "data") {
        std::string name;
        words >> name;
        SceneObject *object = object_named(name);
        if (!object)
            return false;
        // The text is the rest of the line after the name and the blanks that follow it.
        const std::streamoff after_name = words.tellg();
        const std::size_t first = after_name < 0
                                      ? std::string::npos
                                      : rest.find_first_not_of(' ', static_cast<std::size_t>(after_name));
        object->set_data(unescaped(first == std::string::npos ? "" : rest.substr(first)));
        return true;
    }
    if (verb == "mode") {
        int mode = -1;
        if (!(words >> mode) || mode < 0 || mode > 3)
            return fail("mode needs 0, 1, 2 or 3");
        hostsim::current_scene().set_select_mode(mode);
        return true;
    }
    if (verb == "select") {
        std::vector<ObjectId> ids;
        for (std::string name; words >> name;) {
            SceneObject *object = object_named(name);
            if (!object)
                return false;
            ids.push_back(object->id);
        }
        // With no names the selection becomes empty. fail runs only when select_objects refuses.
        return hostsim::select_objects(ids, error) || fail(error);
    }
    if (verb == "command") {
        std::string name;
        words >> name;
        std::vector<std::string> arguments;
        for (std::string word; words >> word;)
            arguments.push_back(word);
        return call_command(name, std::move(arguments));
    }
    if (verb == "undo" || verb == "redo") {
        // Nothing to undo or redo is shown in the transcript and does not end the run.
        const bool done = verb == "undo" ? hostsim::undo(error) : hostsim::redo(error);
        if (!done)
            std::printf("  %s: %s\n", verb.c_str(), error.c_str());
        return true;
    }
    if (verb == "scene") {
        print_scene(hostsim::current_scene().world(), 0);
        return true;
    }
    if (verb == "history") {
        for (const std::string &name : hostsim::undo_history().undo_names())
            std::printf("  undo step: %s\n", name.c_str());
        return true;
    }
    return fail("unknown step " + verb);
}

bool Runner::run(std::string &error) {
    // Opened in binary mode, so a CRLF file keeps its \r, which is stripped from each line below.
    std::ifstream file(path_, std::ios::binary);
    if (!file) {
        error = "cannot read the scenario " + path_;
        return false;
    }
    int line_number = 0;
    for (std::string line; std::getline(file, line);) {
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Leading spaces and tabs are dropped from both the echo and the words.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::string rest = line.substr(first);
        std::istringstream words(rest);
        std::string verb;
        words >> verb;
        std::printf("> %s\n", rest.c_str());
        // Marks are taken after the echo. A failing step ends the run before its records are
        // printed.
        const Marks before = marks_now();
        const bool ran = step(verb, words, rest);
        // Flushed even when the step failed, so everything it printed is out before main writes
        // the error to standard error.
        std::fflush(stdout);
        if (!ran) {
            // line_number counts every line read, skipped ones included, so it matches the file.
            error = path_ + ":" + std::to_string(line_number) + ": " + error_;
            return false;
        }
        print_step_records(before);
    }
    return true;
}

}  // namespace

bool run_scenario(const std::string &path, std::string &error) {
    Runner runner(path);
    return runner.run(error);
}

}  // namespace standin
