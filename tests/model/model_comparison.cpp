/*
 * Compares the simulated host and the plug-in's layer table with a reference model and returns the
 * first difference as text, or an empty string when all agree. The host side is checked first:
 * selection, each object the model knows, undo and redo histories, registered callbacks, labels,
 * messages and dialogs. Only when the model says a table exists is the table itself checked for
 * its invariants, each layer's members in list order, every switch and the isolation state. The
 * no-layer object count has its own comparison, compare_no_layer_count.
 */
#include "tests/model/model_comparison.h"

#include <sstream>

#include "hostsim/notifications.h"
#include "hostsim/session.h"
#include "layers/layer_table.h"
#include "tests/layers/table_invariants.h"

namespace model_test {

// Each id is followed by a space, so {4, 7} gives "4 7 " and an empty list gives "".
std::string join_ids(const std::vector<ObjectId> &ids) {
    std::ostringstream text;
    for (ObjectId id : ids)
        text << id << ' ';
    return text.str();
}

std::string compare(const ReferenceModel &model, const std::array<std::string, LAYER_COUNT> &labels) {
    hostsim::Scene &scene = hostsim::current_scene();
    const std::vector<ObjectId> selection = scene.selection().ids();
    if (selection != model.selection())
        return "selection is [" + join_ids(selection) + "], model [" + join_ids(model.selection()) + "]";

    // A freed object must no longer be held by the host; its other fields are not compared.
    for (const auto &[id, expected] : model.objects()) {
        hostsim::SceneObject *object = scene.find_held(id);
        const std::string which = "object " + std::to_string(id) + ": ";
        if (expected.freed) {
            if (object != nullptr)
                return which + "still held by the host, model has it freed";
            continue;
        }
        if (object == nullptr)
            return which + "not held by the host";
        if (object->state->in_scene != expected.in_scene)
            return which + "in_scene " + std::to_string(object->state->in_scene);
        if (object->state->visible != expected.visible)
            return which + "visible " + std::to_string(object->state->visible) + ", model " +
                   std::to_string(expected.visible);
        if (object->has_data() != expected.has_data)
            return which + "has_data " + std::to_string(object->has_data());
        if (object->data_text() != expected.data)
            return which + "data \"" + object->data_text() + "\", model \"" + expected.data + "\"";
    }

    // Histories are compared by step names; the message gives only the counts.
    if (hostsim::undo_history().undo_names() != model.undo_names())
        return "undo history differs (" + std::to_string(hostsim::undo_history().undo_count()) +
               " steps, model " + std::to_string(model.undo_names().size()) + ")";
    if (hostsim::undo_history().redo_names() != model.redo_names())
        return "redo history differs";
    // One callback is expected for a watcher and one for a lock filter, so with both set the host
    // must hold exactly 2.
    if (hostsim::notifications().count() != (model.watcher() ? 1u : 0u) + (model.lock_filter() ? 1u : 0u))
        return "the host holds " + std::to_string(hostsim::notifications().count()) + " callbacks";
    if (labels != model.labels()) {
        std::string text = "labels:";
        for (int layer = 0; layer < LAYER_COUNT; ++layer)
            text += " " + labels[layer] + "/" + model.labels()[layer];
        return text;
    }
    if (hostsim::session().records.messages != model.messages())
        return "messages differ; last: " + (hostsim::session().records.messages.empty()
                                                ? std::string()
                                                : hostsim::session().records.messages.back());
    if (hostsim::session().records.dialogs != model.dialogs())
        return "dialogs differ";

    // Returning here means get_instance is never reached while the model has no table.
    if (!model.table_exists())
        return {};
    // The table exists in the plug-in too (get_instance only creates one when
    // none is there).
    const LayerTable *table = get_instance();
    if (table == nullptr)
        return "no table";
    const std::string broken = check_table_invariants(*table);
    if (!broken.empty())
        return "table invariant: " + broken;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        std::vector<ObjectId> members;
        // Members are collected in list order and mapped back to ids, so the same members in
        // another order still differ from the model.
        for (const LayerNode *node = table->head(layer); node != nullptr; node = node->next)
            members.push_back(hostsim::id_of_handle(node->object));
        if (members != model.layers()[layer])
            return "layer " + std::to_string(layer) + " is [" + join_ids(members) + "], model [" +
                   join_ids(model.layers()[layer]) + "]";
        if (table->layer_switch(layer) != model.switches()[layer])
            return "layer " + std::to_string(layer) + "'s switch is " +
                   std::to_string(static_cast<int>(table->layer_switch(layer))) + ", model " +
                   std::to_string(static_cast<int>(model.switches()[layer]));
    }
    // The objects in no layer have a switch of their own at index kNoLayer, checked apart from the
    // per-layer loop.
    if (table->layer_switch(kNoLayer) != model.switches()[kNoLayer])
        return "the switch of the objects in no layer is " +
               std::to_string(static_cast<int>(table->layer_switch(kNoLayer))) + ", model " +
               std::to_string(static_cast<int>(model.switches()[kNoLayer]));
    const Isolation &isolation = table->isolation();
    if (isolation.layer != model.isolation().layer)
        return "isolated layer " + std::to_string(isolation.layer) + ", model " +
               std::to_string(model.isolation().layer);
    // What a restore gives back: the switches from before the chain, what the isolation showed and hid.
    for (int each = 0; each < kSwitchCount; ++each) {
        // All three arrays are compared for each switch index, and the first index where any
        // differs is reported.
        if (isolation.switches_before[each] != model.isolation().switches_before[each] ||
            isolation.showed[each] != model.isolation().showed[each] ||
            isolation.hid[each] != model.isolation().hid[each])
            return "the isolation's switch " + std::to_string(each) + " differs from the model's";
    }
    return {};
}

// A missing table counts as agreement here; otherwise the plug-in's count of objects in no layer
// must equal the model's.
std::string compare_no_layer_count(const ReferenceModel &model) {
    const LayerTable *table = get_instance();
    if (table == nullptr || table->no_layer_count() == model.objects_in_no_layer())
        return {};
    return "the plug-in counts " + std::to_string(table->no_layer_count()) + " objects in no layer, model " +
           std::to_string(model.objects_in_no_layer());
}

}  // namespace model_test
