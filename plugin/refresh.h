// Rebuilding the layers from the scene.
#pragma once

// Purges dead members, rebuilds the layers from the markers in the scene (turning the use-data
// switch on when it read any, see follow_markers) and updates the counts; with the use-data
// switch on, the layers are made from the markers alone. What the
// refresh command runs, and the watcher when the top-level count changed. Call it inside a
// CommandScope.
void refresh_layers();

class LayerTable;

// Layers read from markers: when the last refresh read at least one, the use-data switch turns
// on, as the use-data command turns it on (its trace line, every member's marker written),
// unless the user turned it off since the table was made or its scene replaced.
void follow_markers(LayerTable &table);
