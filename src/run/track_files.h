#pragma once

// The files of the tracks: their names, the files a run must not overwrite,
// and the cue sheet and TOC that describe the tracks written.

#include <cstddef>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "run/layout_state.h"
#include "silence/track_plan.h"

/// The number of the run's output track `index` (1 for the first): its TRACK
/// number when cutting by a cue sheet, else `index`.
int output_track_number(const layout_state& l, int index);

/// The file of output track `index`: by the --name template, else the output
/// name and ".NN"; empty for standard output.
std::string output_track_file(const settings_record& s, const layout_state& l, int index);

/// The tags of output track `index` from the sheet and the run's --tag: its
/// TRACK number (0 for the audio before the first) of the sheet's tracks,
/// or, cutting without a sheet, its place among the run's tracks; the one
/// file of --image, the disc's tags alone.
std::vector<std::string> output_track_tags(const settings_record& s, const layout_state& l, int index);

/// The run writes audio tracks to named files (not standard output, not the
/// text of a silence mode).
bool writes_track_files(const settings_record& s);

/// How many track files the run may open: the tracks between its cut
/// numbers, or the one output of a run without them; 0 for standard output.
int planned_tracks(const settings_record& s);

/// What the common file systems take in one component of a name.
inline constexpr std::size_t longest_name_component = 255;

/// Before anything is opened: refuses a --name template that cannot name the
/// run's tracks, and a track name that is empty or has a component longer
/// than longest_name_component, and a --writecue, --writetoc or --silenceplot
/// name with such a component.
void check_track_names(const settings_record& s, const layout_state& l);

/// Before anything is opened: refuses what --writecue and --writetoc cannot
/// do in this run, and under --noclobber any file the run may write that
/// exists already.
void check_track_outputs(const settings_record& s, const layout_state& l);

/// Notes a closed track file that holds `data_bytes` of audio after any header.
void note_track_file(const settings_record& s, layout_state& l, int index, const std::string& file,
                     long data_bytes);

/// After the last track: the cue sheet and TOC of the track files written,
/// then the Red Book warnings about them.
void write_track_sheets(const settings_record& s, const layout_state& l, messages& m);

/// Refuses a sheet of the input image when its samples are not CD audio as
/// they lie on disk (a converted wav): no sheet could point into them.
void check_image_input(const settings_record& s, bool cd_audio_on_disk);

/// A silence-tracks analysis: the cue sheet and TOC of the input image cut as
/// `plan` says, whatever the gap mode (INDEX 01 where the sound starts, INDEX 00
/// where the gap does), then the Red Book warnings about them.
void write_image_sheets(const settings_record& s, const track_plan& plan, messages& m);
