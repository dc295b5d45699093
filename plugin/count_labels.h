// The dialog's per-layer member counts.
#pragma once

class LayerTable;

// Writes the ten member counts into the dialog's labels (whether the dialog is open or not).
void update_counts(const LayerTable &table);
