#pragma once

/// Where a cut goes in the gap between two tracks: at the start of the next
/// track's audio (the gap stays with the track before), at the end of the
/// track before (the gap goes with the next track), or in the gap's middle.
enum class gap_mode { append, prepend, middle };
