#pragma once

/// The sixteen-line report of the settings in effect, on the message stream.
void print_settings();
