// The command table and its handlers.
//
// Each handler is one row of the table: fetch the table, run one action, then bring the
// dialog's counts and the host's views up to date as the row says.
#include "plugin/script_commands.h"

#include <cstring>

#include "host/host.h"
#include "layers/layer_table.h"
#include "layers/messages.h"
#include "layers/root_text_actions.h"
#include "plugin/argument.h"
#include "plugin/command_arguments.h"
#include "plugin/command_scope.h"
#include "plugin/count_labels.h"
#include "plugin/dialog_state.h"
#include "plugin/dialog_updates.h"
#include "plugin/lock_filter.h"
#include "plugin/refresh.h"
#include "plugin/selection_marks.h"
#include "plugin/selection_watcher.h"
#include "plugin/table_for_command.h"

namespace {

struct ScriptCommand {
    const char *name;
    int argument_count;  // -1: registered without arguments
    const char *usage;
    const char *description;
    CommandHandler handler;
};

void redraw() {
    redraw_all();
    display_status();
}

// The numeric first argument, or false when the host passed none.
bool first_argument(int argc, char **argv, int *value) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr)
        return false;
    *value = integer_argument(argv[1]);
    return true;
}

// What every handler taking a layer number shares: the argument, the table, the command scope.
template <void (*Body)(LayerTable &table, int argument)> void with_table_and_argument(int argc, char **argv) {
    CommandScope scope;
    int argument = 0;
    if (!first_argument(argc, argv, &argument))
        return;
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    Body(*table, argument);
}

template <void (*Body)()> void in_scope(int, char **) {
    CommandScope scope;
    Body();
}

void show_layer(LayerTable &table, int layer) {
    table.set_layer_visibility(layer, true);
    redraw();
}

void hide_layer(LayerTable &table, int layer) {
    table.set_layer_visibility(layer, false);
    redraw();
}

void move_to_layer(LayerTable &table, int layer) {
    table.move_selection_to_layer(layer);
    update_counts(table);
    redraw();
}

void use_data(LayerTable &table, int flag) {
    // The user's own choice: turned off, markers read later do not turn it on again.
    table.set_user_turned_off(flag == 0);
    table.set_use_data(flag);
    if (table.use_data())
        table.write_all_markers();
    update_counts(table);
    redraw();
}

void select_layer(LayerTable &table, int layer) {
    table.select_layer(layer, true);
    redraw();
}

void deselect_layer(LayerTable &table, int layer) {
    table.select_layer(layer, false);
    redraw();
}

// What the commands beyond the first ten that take a layer share: the layer, checked (see
// command_arguments.h), the table, the command scope.
template <void (*Body)(LayerTable &table, int layer)> void with_table_and_layer(int argc, char **argv) {
    CommandScope scope;
    int layer = 0;
    if (argc < 2 || argv == nullptr || argv[1] == nullptr || !layer_argument(argv[1], &layer))
        return;
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    Body(*table, layer);
}

void isolate_layer(LayerTable &table, int layer) {
    table.isolate_layer(layer);
    redraw();
}

// voklayer_nolayer <show|hide|select|deselect>: the objects in no layer.
void no_layer(int argc, char **argv) {
    CommandScope scope;
    if (argc < 2 || argv == nullptr || argv[1] == nullptr)
        return;
    const char *action = argv[1];
    const bool show = std::strcmp(action, "show") == 0;
    const bool hide = std::strcmp(action, "hide") == 0;
    const bool select = std::strcmp(action, "select") == 0;
    const bool deselect = std::strcmp(action, "deselect") == 0;
    if (!show && !hide && !select && !deselect) {
        tell("layer : not an action on the objects in no layer: %s (show, hide, select or deselect)", action);
        return;
    }
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    if (show || hide)
        table->set_no_layer_visibility(show);
    else
        table->select_no_layer(select);
    redraw();
}

void show_all_layers() {
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    table->show_all_layers();
    redraw();
}

// What the commands taking a layer number and a second argument share: the arguments (the layer
// checked), the table, the command scope; the root's data text read again after.
template <void (*Body)(LayerTable &table, int layer, const char *second)>
void with_layer_and_second(int argc, char **argv) {
    CommandScope scope;
    int layer = 0;
    if (argc < 3 || argv == nullptr || argv[1] == nullptr || argv[2] == nullptr ||
        !layer_argument(argv[1], &layer))
        return;
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    Body(*table, layer, argv[2]);
    root_text_read();
    redraw();
}

// voklayer_rename <layer#> <name>: the name is the second argument's text, as it was typed.
void rename(LayerTable &, int layer, const char *name) {
    rename_layer(layer, name);
}

// voklayer_lock <layer#> <on|off>: on locks, off unlocks (see command_arguments.h).
void lock(LayerTable &table, int layer, const char *on) {
    bool locking = false;
    if (on_off_argument(on, &locking))
        lock_layer(table, layer, locking);
}

void save_state(LayerTable &table, const char *name) {
    save_layer_state(table, name);
}

void restore_state(LayerTable &table, const char *name) {
    restore_layer_state(table, name);
}

void delete_state(LayerTable &, const char *name) {
    delete_layer_state(name);
}

// The layer state commands: the name is the first argument's text, as it was typed.
template <void (*Action)(LayerTable &table, const char *name)> void with_state_name(int argc, char **argv) {
    CommandScope scope;
    if (argc < 2 || argv == nullptr || argv[1] == nullptr)
        return;
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    Action(*table, argv[1]);
    root_text_read();
    redraw();
}

void isolate_selection() {
    LayerTable *table = table_for_command();
    if (table == nullptr)
        return;
    table->isolate_selection();
    redraw();
}

void selection_marks(int argc, char **argv) {
    CommandScope scope;
    bool on = false;
    if (argc < 2 || argv == nullptr || argv[1] == nullptr || !on_off_argument(argv[1], &on))
        return;
    set_selection_marks(on);
    // The dialog opens: it is shown everything, whatever was set before.
    if (!on)
        return;
    publish_switches(true);
    update_lock_filter();
    publish_root_text(true);
    publish_selection_marks(true);
}

void clear_layers() {
    destroy_instance(get_instance());
    unregister_watcher();
}

const ScriptCommand kScriptCommands[] = {
    {"voklayer_show", 1, "<layer#>", "Layer show", with_table_and_argument<show_layer>},
    {"voklayer_hide", 1, "<layer#>", "Layer hide", with_table_and_argument<hide_layer>},
    {"voklayer_move", 1, "<layer#>", "Layer move", with_table_and_argument<move_to_layer>},
    {"voklayer_usedata", 1, "<use_data_ind>", "Layer move", with_table_and_argument<use_data>},
    {"voklayer_refreshlayerlist", -1, nullptr, nullptr, in_scope<refresh_layers>},
    {"voklayer_clear", -1, nullptr, nullptr, in_scope<clear_layers>},
    {"voklayer_select", 1, "<layer#>", "Layer select", with_table_and_argument<select_layer>},
    {"voklayer_deselect", 1, "<layer#>", "Layer deselect", with_table_and_argument<deselect_layer>},
    {"voklayer_register_callback", -1, nullptr, nullptr, in_scope<register_watcher>},
    {"voklayer_unregister_callback", -1, nullptr, nullptr, in_scope<unregister_watcher>},
    // Beyond the first ten: the layer manager's commands.
    {"voklayer_isolate", 1, "<layer#>", "Layer isolate", with_table_and_layer<isolate_layer>},
    {"voklayer_showall", -1, nullptr, nullptr, in_scope<show_all_layers>},
    {"voklayer_rename", 2, "<layer#> <name>", "Layer rename", with_layer_and_second<rename>},
    {"voklayer_selectionmarks", 1, "<on>", "Layer selection marks", selection_marks},
    {"voklayer_lock", 2, "<layer#> <on>", "Layer lock", with_layer_and_second<lock>},
    {"voklayer_savestate", 1, "<name>", "Layer state save", with_state_name<save_state>},
    {"voklayer_restorestate", 1, "<name>", "Layer state restore", with_state_name<restore_state>},
    {"voklayer_deletestate", 1, "<name>", "Layer state delete", with_state_name<delete_state>},
    {"voklayer_isolateselection", -1, nullptr, nullptr, in_scope<isolate_selection>},
    {"voklayer_nolayer", 1, "<show|hide|select|deselect>", "Objects in no layer", no_layer},
};

}  // namespace

void register_script_commands() {
    for (const ScriptCommand &command : kScriptCommands) {
        if (command.argument_count < 0)
            ac_add_command(command.name, command.handler);
        else
            ac_add_command_full(command.name, command.handler, command.argument_count, "argv", command.usage,
                                command.description);
    }
}
