#pragma once

/// 1 when the chunk just read belongs to a track. Opens and closes tracks and
/// arms the fade counters on the way. Called once per chunk.
int cut_control();
/// Opens track n: the output, a placeholder wav header, the start silence.
void open_track(int n);
/// Finishes and closes the open track, if any, and prints its statistics.
void close_track();
