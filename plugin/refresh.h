// Rebuilding the layers from the scene.
#pragma once

// Purges dead members, rebuilds the layers from the markers in the scene and updates the
// counts; with the use-data switch on, the layers are made from the markers alone. What the
// refresh command runs, and the watcher when the top-level count changed. Call it inside a
// CommandScope.
void refresh_layers();
