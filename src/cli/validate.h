#pragma once

/// Tests the settings in their fixed order, probes the input size and serves
/// the help, usage and version requests (which end the program).
void validate_settings();
