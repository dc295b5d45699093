// When the dialog is brought up to date: at the end of every command, and whenever an undo
// record changed what it shows.
#pragma once

// What every command ends with: the switches and flags, and the selection marks when they are on.
void publish_after_command();

// What follows the root object's data text, read afresh: the locked layers' filter, and the
// names, locks and layer states the dialog shows. After every command or step that may have
// changed the text, and whenever the scene is read again.
void root_text_read();

// Listens for the undo records' changes (see layers/layer_events.h) and publishes what they
// changed, the counts included. Installed at initialisation.
void listen_to_layer_changes();
