// The ten script commands the dialog drives the plug-in with.
#pragma once

// Registers every command with the host's Tcl interpreter, in table order.
void register_script_commands();
