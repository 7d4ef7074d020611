#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/).

Not needed for building or testing: the corpus is committed. Run it again after
changing the seeds below; it replaces the seed directories' contents.
"""
import math
import os
import shutil
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SECTOR = 2352

# One argument per line, run against in.wav (also standard input) and in.01 (cdr).
CMDLINE = {
    "no_args": [],
    "cuesheet_sheets_out": ["--cuesheet", "in.cue", "--writecue", "x.cue", "--writetoc", "x.toc"],
    "cuesheet_prepend_wav": ["--cuesheet", "in.cue", "--gaps", "prepend", "--towav", "--writecue", "x.cue"],
    "name_template_cuesheet": ["--name", "%n %t.cdr", "--cuesheet", "in.cue", "--noclobber"],
    "noclobber_existing_track": ["--noclobber", "-w", "in", "--cut", "0", "1", "0"],
    "cut_times": ["--cut", "--", "0:00:01", "0:00.02", "-0:00:01", "0"],
    "toc_wav_name_refused": ["--name", "song", "--writetoc", "x.toc", "--towav"],
    "writecue_names_track_01": ["--cut", "1", "1", "--writecue", "out.01", "3"],
    "silencetracks_image_sheets": ["--silencetracks", "-r", "in.wav", "--mintrack", "0",
                                   "--writecue", "x.cue", "--writetoc", "x.toc"],
    "named_wav_to_wav": ["-r", "in.wav", "-w", "t", "--towav"],
    "positional_cdr_to_raw_little": ["in.01", "t", "--incdr", "--toraw", "-o"],
    "raw_little_long_names": ["--inraw", "-i", "--infile=in.01", "--outfile=t",
                              "--swapchannels", "--monostereo", "--noswapchannels"],
    "both_scales": ["--iscale", "-50", "--fscale", "2.5", "-w", "t"],
    "fscale_edge": ["--fscale=32767.9", "--inraw", "-iO", "--toraw", "-w", "t"],
    "scale_out_of_range": ["--iscale=0x20", "--fscale=nan"],
    "iscale_too_big": ["--iscale", "99999999999999999999"],
    "cut_three_tracks": ["--cut", "1", "2", "3"],
    "cut_from_end": ["-w", "t", "--cut", "--", "-1", "0"],
    "cut_equal_with_silence": ["--cut", "1", "2", "2", "3", "0", "-w", "t",
                               "--ss", "1", "--es", "2C", "--towav"],
    "cut_all_from_end": ["-w", "t", "--cut", "--", "-3", "-2", "-1", "0"],
    "cut_descending": ["-w", "t", "--cut", "3", "1"],
    "cut_negative_needs_dashes": ["--cut", "-100", "0"],
    "cut_one_number": ["--cut", "5"],
    "cut_to_stdout": ["--cut", "1", "3", "-w", "-"],
    "fades": ["--fadein", "1s", "--fadeout", "3", "-w", "t", "--towav"],
    "fades_fraction_bytes": ["--fadein", "0.02s", "--fadeout", "1176b", "--incdr",
                             "-r", "in.01", "-w", "t"],
    "silencecuts": ["--silencecuts", "--silencedelay", "1", "--silencethresh", "0", "-w", "t"],
    "silenceinfo_verbose": ["--silenceinfo", "--verbose", "--towav", "-w", "t"],
    "silencecuts_verbose_cut": ["--silencecuts", "--verbose", "--silencedelay", "2s",
                                "--cut", "0", "2"],
    "silence_ranges": ["--silencethresh", "70000", "--silencedelay", "100b"],
    "silencedelay_zero": ["--silencedelay", "0", "--help"],
    "silence_past_file_cap": ["--es", "2000C", "-w", "t"],
    "silence_huge": ["--ss", "10000000000C"],
    "negative_silence": ["--startsilence", "-1"],
    "negative_fade": ["--fadein", "-1", "--fadeout", "-3000b"],
    "number_syntax_blank_hex": ["--ss", "150 C", "--es", "0x1b", "--fadein", "010"],
    "number_syntax_errors": ["--ss", "08", "--es", "1.5C", "--fadein", ".5s"],
    "number_syntax_trailing": ["--ss", "10Cxyz", "--fadeout", "1,5s"],
    "help_texts": ["--help", "--usage", "-V"],
    "join_image_sheets": ["--join", "in.wav", "in.01", "in.wav", "--towav", "--image", "x.wav", "--writecue",
                          "x.cue", "--writetoc", "x.toc"],
    "join_cut_tracks": ["--join", "in.01", "-w", "t", "in.wav", "--cut", "--", "1", "3", "-1"],
    "join_fix_names": ["--join", "in.wav", "in.01", "--fix", "--toraw", "-o", "-w", "f"],
    "join_fix_long_output_name": ["--join", "in.wav", "in.01", "--fix", "--toraw", "-o", "-w", "-" * 2 + "x" * 70],
    "join_fix_template": ["--join", "in.wav", "-", "in.01", "--fix", "--name", "%n %t.cdr", "--writecue", "f.cue"],
    "join_image_is_an_input": ["--join", "in.wav", "in.01", "--image", "in.01"],
    "image_cut_times": ["--towav", "--image", "real/i.wav", "--writecue", "alias/i.cue", "--cut", "0", "0:00:01",
                        "2", "0"],
    "image_of_a_sheet": ["--cuesheet", "in.cue", "--image", "x.cdr", "--writetoc", "x.toc"],
    "checksums_tracks": ["--checksums", "-w", "t", "--towav", "--cut", "0", "1", "3"],
    "checksums_stdout": ["--checksums", "--toraw", "-o", "--ss", "1"],
    "verify_not_a_log": ["--verify", "in.cue", "-w", "t"],
    "verify_silence_mode": ["--verify", "in.cue", "--silencecuts"],
    "verify_cut_tracks": ["--verify", "rip.log", "-w", "t", "--cut", "0", "1", "2", "0"],
    "verify_sheet_image": ["--verify", "rip.log", "--cuesheet", "in.cue", "--image", "x.wav"],
    "verify_two_for_three": ["--verify", "rip.log", "-w", "t", "--cut", "0", "1", "0"],
    "usage_report_scales": ["--us", "--iscale", "50", "--fscale", "2"],
    "short_usage_version": ["-h", "-V"],
    "abbreviations": ["--he", "--e", "5", "--ver"],
    "byte_order_errors": ["--towav", "-O", "-I"],
    "byte_order_cdr": ["--incdr", "-I", "--incdr", "-i"],
    "missing_arguments": ["--infile"],
    "missing_short_argument": ["-x", "-r"],
    "argument_not_taken": ["--cut=3"],
    "three_names": ["a", "b", "c"],
    "missing_input": ["--quiet", "-r", "missing", "-w", "t"],
    "input_is_directory": ["-r", ".", "-w", "t"],
    "stdin_dash_fadeout": ["--fadeout", "5", "--", "-", "t"],
    "output_overwrites_other_file": ["-w", "in", "-r", "in.wav", "--inraw"],
    "output_is_input": ["-r", "in.01", "--incdr", "-w", "in", "--cut", "0", "1", "2"],
    "output_name_too_long": ["-w", "n" * 260],
    "flac_tracks_tagged": ["--toflac", "--flaclevel", "0", "--jobs", "2", "--tag", "COMMENT=x", "-w", "t",
                           "--cut", "0", "1", "0"],
    "flac_tracks_of_sheet": ["--toflac", "--cuesheet", "in.cue", "--name", "%n %t.flac", "--writecue", "x.cue"],
    "flac_toc_refused": ["--toflac", "--writetoc", "x.toc", "-w", "t"],
    "flac_options_without_flac": ["--tag", "=x", "--flaclevel", "9", "--jobs", "0"],
    # Hostile titles and performers (names.cue), linked folders (alias is real).
    "names_folder_per_performer": ["--cuesheet", "names.cue", "--name", "%p/%n %t.wav", "--towav"],
    "names_flat_with_sheet": ["--cuesheet", "names.cue", "--name", "%n %p - %t", "--writecue", "real/n.cue"],
    "names_title_and_number": ["--cuesheet", "names.cue", "--gaps", "prepend", "--name", "%t%n"],
    "names_absolute_by_template": ["--cuesheet", "names.cue", "--name", "%p%t/%n", "--noclobber"],
    "linked_sheet_over_track": ["--writecue", "alias/t.02", "-w", "real/t", "--cut", "0", "1", "2"],
    "linked_two_sheets": ["--writecue", "alias/s", "--writetoc", "real/s", "-w", "t"],
    "linked_plot_and_sheet": ["--silencetracks", "--silenceplot", "real/p.svg", "--writecue", "alias/p.svg",
                              "in.wav"],
    "linked_tracks_and_sheet": ["-w", "alias/t", "--cut", "0", "1", "0", "--writecue", "./real/t.cue"],
    "linked_input_as_track": ["-r", "./in.01", "--incdr", "-w", "in", "--cut", "0", "1", "2"],
    "sheet_from_stdin": ["--cuesheet", "-", "-w", "t"],
    # A folder ". ." of the template, its blanks trimmed, climbed as "..".
    "name_dots_apart_in_the_template": ["--name", ". ./x%n"],
    "tracks_overflow": ["--silencetracks", "--tracks", "99999999999999999999"],
}


def le16(v):
    return struct.pack("<h", v)


def wav_fmt(tag=1, channels=2, rate=44100, bits=16, extra=b""):
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * channels * bits // 8,
                       channels * bits // 8, bits) + extra
    return b"fmt " + struct.pack("<I", len(body)) + body


def riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(tag, payload, size=None):
    pad = b"\0" if len(payload) % 2 else b""
    return tag + struct.pack("<I", len(payload) if size is None else size) + payload + pad


def samples(sectors, extra=0):
    """Sound, silence, a DC offset, then sound again: something for every step."""
    out = bytearray()
    for s in range(sectors):
        for f in range(588):
            if s % 4 == 0:
                l, r = (9000, -9000) if f % 14 < 7 else (-9000, 9000)
            elif s % 4 == 1:
                l, r = 0, 0
            elif s % 4 == 2:
                l, r = 300, 300
            else:
                l, r = 32767 - f, -32768 + f
            out += le16(l) + le16(r)
    out += bytes((i * 37) & 0xFF for i in range(extra))
    return bytes(out)


def songs(sectors, extra=0):
    """Songs of 2 sectors at falling levels, gaps of 3 sectors of faint noise."""
    out = bytearray()
    seed = 1
    for s in range(sectors):
        song, at = divmod(s, 5)
        for f in range(588):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noise = (seed >> 16) % 9 - 4
            if at < 2:
                level = 12000 >> (song % 4)
                l = level if f % 20 < 10 else -level
                out += le16(l + noise) + le16(-l + noise)
            else:
                out += le16(noise) + le16(-noise)
    out += bytes((i * 37) & 0xFF for i in range(extra))
    return bytes(out)


def config(informat=0, outformat=0, how=0, quiet=True, swap=False, mono=False, scale_mode=0,
           silence=0, verbose=False, scale=0, fadein=0, fadeout=0, style=0, ss=0, es=0,
           thresh=2, delay=2, cuts=None, free_cuts=False, last_zero=False, noconvert=False, whole=0,
           tracks=0):
    """The 12 option bytes of the input target (see input_target.cpp)."""
    c = [0] * 12
    c[0] = informat | outformat << 2 | how << 4 | (0x80 if quiet else 0)
    c[1] = (swap | mono << 1 | scale_mode << 2 | silence << 4 | verbose << 6)
    c[2] = scale & 0xFF
    c[3] = fadein | fadeout << 3 | style << 6
    c[4] = ss | es << 2 | thresh << 4
    c[5] = (delay - 1) & 7
    if cuts:
        c[5] |= 0x80 | (len(cuts) - 2) << 3 | (0x40 if free_cuts else 0)
        if free_cuts:
            for i, v in enumerate(cuts):
                c[6 + i] = v & 0xFF
        else:
            c[6] = cuts[0]
            for i in range(1, len(cuts)):
                c[6 + i] = cuts[i] - cuts[i - 1]
    if not cuts:
        c[7] = whole
        c[8] = tracks
    c[11] = (1 if last_zero else 0) | (2 if noconvert else 0)
    return bytes(c)


WAV = 0
CDR = 1
RAW_BIG = 2
RAW_LITTLE = 3
TO_CDR = 0
TO_WAV = 1
TO_RAW_BIG = 2
TO_RAW_LITTLE = 3
NAMED = 0
REDIRECTED = 1
PIPED = 2

def tone(frames, channels, bits, tag=1, amplitude=0.6):
    """A 1 kHz-ish sine at 44100 Hz steps in any listed layout; silence in the middle third."""
    out = bytearray()
    for i in range(frames):
        for ch in range(channels):
            v = 0.0 if frames // 3 <= i < 2 * frames // 3 else amplitude * math.sin(0.14 * i + ch)
            if tag == 3:
                out += struct.pack("<f" if bits == 32 else "<d", v)
            elif bits == 8:
                out += bytes([int(round(v * 127)) + 128])
            else:
                top = 1 << (bits - 1)
                out += int(round(v * (top - 1))).to_bytes(bits // 8, "little", signed=True)
    return bytes(out)


def rf64(chunks, data_size, frame=b"RF64", table=()):
    """An RF64 or BW64 file: ds64 with the data size and a table of other sizes."""
    ds64 = struct.pack("<QQQI", 0, data_size, 0, len(table)) + b"".join(
        tag + struct.pack("<Q", size) for tag, size in table)
    body = b"WAVE" + chunk(b"ds64", ds64) + b"".join(chunks)
    return frame + struct.pack("<I", 0xFFFFFFFF) + body


def extensible_fmt(sub_tag, channels, rate, bits):
    extra = struct.pack("<HHI", 22, bits, 3 if channels == 2 else 4) + struct.pack("<H", sub_tag) + \
        b"\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71"
    return wav_fmt(tag=0xFFFE, channels=channels, rate=rate, bits=bits, extra=extra)


PCM = samples(2, 100)
CANONICAL = riff([wav_fmt(), chunk(b"data", PCM)])
INPUT = {
    "wav_canonical_to_cdr": config() + CANONICAL,
    "wav_canonical_pipe_to_wav": config(outformat=TO_WAV, how=PIPED, quiet=False) + CANONICAL,
    "wav_list_chunk": config(outformat=TO_RAW_LITTLE, how=REDIRECTED)
    + riff([wav_fmt(), chunk(b"LIST", b"INFOISFT\x0e\0\0\0Lavf59.27.100\0"), chunk(b"data", PCM)]),
    "wav_extensible": config(how=PIPED)
    + riff([wav_fmt(tag=0xFFFE, extra=struct.pack("<HHI", 22, 16, 3) + b"\1\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71"),
            chunk(b"data", PCM)]),
    "wav_chunk_after_data": config(outformat=TO_WAV, swap=True)
    + riff([wav_fmt(), chunk(b"data", PCM[:4000]), chunk(b"id3 ", b"junk" * 10)]),
    "wav_data_size_zero": config(how=REDIRECTED) + riff([wav_fmt(), chunk(b"data", PCM, size=0)]),
    "wav_data_size_unknown": config(how=PIPED, outformat=TO_RAW_BIG)
    + riff([wav_fmt(), chunk(b"data", PCM, size=0xFFFFFFFF)]),
    "wav_data_size_odd": config(outformat=TO_WAV) + riff([wav_fmt(), chunk(b"data", PCM[:2001])]),
    "wav_odd_chunk_before_data": config(how=PIPED)
    + riff([wav_fmt(), chunk(b"junk", b"abc"), chunk(b"data", PCM[:3000])]),
    "wav_no_fmt_chunk": config() + riff([chunk(b"data", PCM[:1000])]),
    "wav_mono_8bit_float": config(quiet=False)
    + riff([wav_fmt(tag=3, channels=1, bits=8, rate=48000), chunk(b"data", PCM[:500])]),
    "wav_header_cut_short": config() + CANONICAL[:20],
    "wav_header_cut_before_size": config(how=PIPED) + CANONICAL[:40],
    "wav_not_riff": config(how=REDIRECTED) + b"XXXX" + CANONICAL[4:] ,
    "wav_not_riff_short": config() + b"\0" * 30,
    "raw_odd_length_fades": config(informat=RAW_BIG, outformat=TO_CDR, fadein=1, fadeout=2)
    + PCM[:5003],
    "raw_little_scaled_mono": config(informat=RAW_LITTLE, outformat=TO_WAV, mono=True, scale_mode=1,
                                     scale=-40) + PCM,
    "cdr_fscale_swap_pipe": config(informat=CDR, outformat=TO_RAW_LITTLE, how=PIPED, swap=True,
                                   scale_mode=2, scale=40) + PCM[:2 * SECTOR],
    "cdr_tiny": config(informat=CDR, outformat=TO_WAV, how=REDIRECTED) + b"\1\2\3\4\5",
    "raw_empty_silences": config(informat=RAW_BIG, ss=1, es=2, style=2),
    "silencecuts": config(silence=1, thresh=1, delay=1) + riff([wav_fmt(), chunk(b"data", samples(3, 8))]),
    "silenceinfo_verbose_pipe": config(how=PIPED, silence=2, verbose=True, thresh=3, delay=2)
    + riff([wav_fmt(), chunk(b"data", samples(3))]),
    "silencecuts_verbose_threshold_zero": config(informat=RAW_LITTLE, silence=1, verbose=True,
                                                 thresh=0) + samples(3),
    "cuts_ascending_wav": config(outformat=TO_WAV, cuts=[0, 1, 1, 2], ss=1, fadein=1, fadeout=1)
    + riff([wav_fmt(), chunk(b"data", samples(2, 40))]),
    "cuts_from_end_cdr": config(informat=CDR, cuts=[-2, -1, 0], free_cuts=True)
    + samples(2, 1000),
    "cuts_pipe_negative": config(how=PIPED, cuts=[-1, 0], free_cuts=True) + CANONICAL,
    "cuts_last_zero_silenceinfo": config(silence=2, cuts=[1, 2], last_zero=True)
    + riff([wav_fmt(), chunk(b"data", samples(3))]),
    "pipe_fadeout_held": config(how=PIPED, fadeout=1, style=1) + CANONICAL,
    # The file's last cut number 0 comes before the first: refused there, not on the pipe.
    "pipe_fadeout_cuts_beyond_a_file": config(informat=RAW_BIG, outformat=TO_RAW_BIG, how=PIPED, fadeout=2,
                                               cuts=[3, 0], free_cuts=True) + samples(1),
    "rf64_canonical_to_wav": config(outformat=TO_WAV)
    + rf64([wav_fmt(), chunk(b"data", PCM, size=0xFFFFFFFF)], len(PCM)),
    "rf64_data_beyond_the_file": config(how=REDIRECTED, quiet=False)
    + rf64([wav_fmt(), chunk(b"data", PCM[:3000], size=0xFFFFFFFF)], 9000),
    "bw64_table_sizes_zero_pipe": config(how=PIPED, outformat=TO_RAW_LITTLE)
    + rf64([wav_fmt(), chunk(b"LIST", b"INFOISFT\x04\0\0\0abcd", size=0xFFFFFFFF),
            chunk(b"data", PCM, size=0xFFFFFFFF)], 0, frame=b"BW64", table=[(b"LIST", 12)]),
    "rf64_no_ds64": config() + b"RF64\xff\xff\xff\xffWAVE" + wav_fmt() + chunk(b"data", PCM[:400]),
    "rf64_short_ds64": config(how=PIPED) + b"RF64\xff\xff\xff\xffWAVEds64\x10\0\0\0" + b"\0" * 16
    + chunk(b"data", PCM[:400]),
    "pcm8_mono_22050_cuts_fades": config(outformat=TO_WAV, cuts=[0, 1, 3], fadein=1, fadeout=1, quiet=False)
    + riff([wav_fmt(channels=1, bits=8, rate=22050), chunk(b"data", tone(2000, 1, 8))]),
    "pcm24_48000_silencecuts": config(how=REDIRECTED, silence=1, thresh=1, delay=1)
    + riff([wav_fmt(bits=24, rate=48000), chunk(b"LIST", b"INFO"), chunk(b"data", tone(2500, 2, 24))]),
    "pcm32_mono_96000_pipe_fadeout": config(how=PIPED, fadeout=1, style=1, quiet=False)
    + riff([wav_fmt(channels=1, bits=32, rate=96000), chunk(b"data", tone(3500, 1, 32))]),
    "float32_44100_scaled": config(outformat=TO_RAW_BIG, scale_mode=2, scale=40, swap=True)
    + riff([wav_fmt(tag=3, bits=32), chunk(b"fact", struct.pack("<I", 1800)),
            chunk(b"data", tone(1800, 2, 32, tag=3, amplitude=1.3))]),
    "float64_mono_192000_silenceinfo": config(silence=2, verbose=True, how=PIPED)
    + riff([wav_fmt(tag=3, channels=1, bits=64, rate=192000), chunk(b"data", tone(1800, 1, 64, tag=3))]),
    "extensible_pcm24_88200_cut_from_end": config(cuts=[-2, -1, 0], free_cuts=True, quiet=False)
    + riff([extensible_fmt(1, 2, 88200, 24), chunk(b"data", tone(2500, 2, 24))]),
    "rf64_float32_8000_to_cdr": config(how=REDIRECTED, mono=True)
    + rf64([wav_fmt(tag=3, channels=1, bits=32, rate=8000), chunk(b"data", tone(1500, 1, 32, tag=3), size=0xFFFFFFFF)],
           1500 * 4),
    "refused_three_channels": config(quiet=False) + riff([wav_fmt(channels=3, rate=48000), chunk(b"data", PCM[:1200])]),
    "refused_adpcm": config(how=PIPED) + riff([wav_fmt(tag=2, bits=4, rate=22050), chunk(b"data", PCM[:1000])]),
    "refused_extensible_mulaw": config(how=REDIRECTED) + riff([extensible_fmt(7, 2, 48000, 8), chunk(b"data", PCM[:800])]),
    "noconvert_pcm24_48000": config(noconvert=True, quiet=False, outformat=TO_RAW_LITTLE)
    + riff([wav_fmt(bits=24, rate=48000), chunk(b"data", PCM[:3003])]),
    # silence=3: the analyses of the whole input. whole: mode (0 tracks, 2 cuts,
    # 3 info) | 4 auto | gap mode << 3; tracks: count | shortest << 3 | 0x20 plot.
    "tracks_auto_plot": config(silence=3, quiet=False, whole=4, tracks=0x20 | 1 << 3)
    + riff([wav_fmt(), chunk(b"data", samples(6, 40))]),
    "tracks_songs_auto": config(silence=3, quiet=False, whole=4, tracks=0x20 | 1 << 3, delay=1)
    + riff([wav_fmt(), chunk(b"data", songs(6, 100))]),
    "tracks_songs_count_pipe": config(how=PIPED, silence=3, thresh=5, whole=2 << 3, tracks=2 | 1 << 3, delay=1)
    + riff([wav_fmt(), chunk(b"data", songs(6))]),
    "tracks_songs_verbose": config(silence=3, verbose=True, quiet=False, whole=4, tracks=1 << 3, delay=1)
    + riff([wav_fmt(), chunk(b"data", songs(6))]),
    "auto_silencecuts_songs": config(informat=RAW_LITTLE, silence=3, quiet=False, whole=2 | 4, delay=1)
    + songs(6, 64),
    "tracks_count_middle_pipe_threshold_zero": config(how=PIPED, silence=3, thresh=0, whole=2 << 3,
                                                      tracks=3 | 2 << 3) + riff([wav_fmt(), chunk(b"data", samples(6))]),
    "tracks_prepend_scaled": config(informat=RAW_LITTLE, silence=3, scale_mode=1, scale=20, whole=1 << 3,
                                    tracks=1 << 3) + samples(6, 100),
    "auto_silenceinfo_verbose": config(silence=3, verbose=True, quiet=False, whole=3 | 4)
    + riff([wav_fmt(), chunk(b"data", samples(6))]),
    "auto_silencecuts_plot_redirected": config(how=REDIRECTED, informat=CDR, silence=3, quiet=False,
                                               whole=2 | 4, tracks=0x20) + samples(6, 7),
    "tracks_with_cut_refused": config(silence=3, cuts=[0, 1]) + CANONICAL,
    # RF64 and BW64: found by the fuzzer, the ds64 chunk missing; and one read through it.
    "rf64_without_ds64": config(how=PIPED) + b"RF64" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE"
    + wav_fmt() + chunk(b"data", PCM[:3000]),
    "bw64_ds64_sizes": config(outformat=TO_WAV, silence=3, whole=4, tracks=0x20 | 1 << 3)
    + b"BW64" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE"
    + chunk(b"ds64", struct.pack("<QQQI", 0, 4000, 1000, 0)) + wav_fmt()
    + chunk(b"data", PCM[:5000], size=0xFFFFFFFF)[:8] + PCM[:5000],
    # Found by the fuzzer: cut numbers past the end of a piped input that, in
    # a file of the same bytes, are out of order.
    "pipe_fadeout_cuts_past_file_end": b'.\x01\x00\x7f\xff\xff\x00\x00\x12;\xda\x0b\x04\x05\x01\x00\x00\x00\x00\x00\x00\x00',
}


def flac_of(wav, options=(), edits=()):
    """The FLAC file the flac command makes of `wav`, then edited by metaflac."""
    with tempfile.TemporaryDirectory() as d:
        wav_path, flac_path, cue_path = (os.path.join(d, n) for n in ("in.wav", "out.flac", "in.cue"))
        with open(wav_path, "wb") as f:
            f.write(wav)
        with open(cue_path, "w") as f:
            f.write(FLAC_SHEET)
        subprocess.run(["flac", "-s", "-f", "--no-padding", *[o.replace("@CUE@", cue_path) for o in options], "-o",
                        flac_path, wav_path], check=True)
        for edit in edits:
            subprocess.run(["metaflac", edit.replace("@CUE@", cue_path), flac_path], check=True)
        with open(flac_path, "rb") as f:
            return f.read()


def flac_choice(pipe=False, prefix=0, reads=0, seek_eighths=0):
    """The option byte of the flac target (see flac_target.cpp)."""
    return bytes([int(pipe) | prefix << 1 | reads << 3 | seek_eighths << 5])


def with_total(flac, total):
    """STREAMINFO's 36-bit count of samples set to `total`."""
    b = bytearray(flac)
    b[21] = (b[21] & 0xF0) | (total >> 32 & 0x0F)
    b[22:26] = (total & 0xFFFFFFFF).to_bytes(4, "big")
    return bytes(b)


def flipped(flac, at):
    b = bytearray(flac)
    b[at] ^= 0x5A
    return bytes(b)


def narrowed_wav(bits, container, channels, rate, frames):
    """An extensible wav of `bits` valid bits in `container`-bit samples."""
    data = bytearray(tone(frames, channels, container))
    step = container // 8
    for at in range(0, len(data), step):
        data[at] &= ~((1 << (container - bits)) - 1) & 0xFF
    extra = struct.pack("<HHI", 22, bits, 3 if channels == 2 else 4) + b"\1\0\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71"
    return riff([wav_fmt(tag=0xFFFE, channels=channels, rate=rate, bits=container, extra=extra), chunk(b"data", bytes(data))])


FLAC_SHEET = ('CATALOG 1234567890123\nFILE "in.wav" WAVE\n  TRACK 01 AUDIO\n    ISRC ABCDE1234567\n'
              '    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:01\n    INDEX 01 00:00:02\n')


def flac_seeds():
    """Small streams the flac command makes, whole and damaged, in every layout."""
    # Whole CD frames of 588 samples, as a CUESHEET block of a CD needs.
    cd = riff([wav_fmt(), chunk(b"data", tone(6 * 588, 2, 16))])
    small = ["-0", "--blocksize=576"]
    plain = flac_of(cd, small)
    tagged = flac_of(cd, small + ["--cuesheet=@CUE@", "-T", "TITLE=Seed", "-T", "ARTIST=Somebody"],
                     ["--set-tag-from-file=CUESHEET=@CUE@"])
    middle = len(plain) - 700
    return {
        "cd_small": flac_choice() + plain,
        "cd_small_pipe_read_bytes": flac_choice(pipe=True, prefix=3, reads=1, seek_eighths=3) + plain,
        "cd_level_8_seek": flac_choice(prefix=2, reads=2, seek_eighths=5) + flac_of(cd, ["-8", "--blocksize=1152"]),
        "cd_tags_cuesheets": flac_choice(seek_eighths=1) + tagged,
        "cd_no_md5": flac_choice(pipe=True, seek_eighths=6) + flac_of(cd, small + ["--no-md5-sum"]),
        "cd_no_samples": flac_choice() + flac_of(b"", ["--force-raw-format", "--endian=little", "--sign=signed",
                                                       "--channels=2", "--bps=16", "--sample-rate=44100"]),
        "cd_count_unknown": flac_choice(reads=3, seek_eighths=2) + with_total(plain, 0),
        "cd_count_short": flac_choice(pipe=True) + with_total(plain, 2000),
        "cd_md5_wrong": flac_choice(reads=3) + flipped(plain, 30),
        "cd_damaged_frame": flac_choice(seek_eighths=4) + flipped(plain, middle),
        "cd_damaged_header": flac_choice(pipe=True, reads=1) + flipped(plain, len(plain) // 2),
        "cd_cut_short": flac_choice(seek_eighths=7) + plain[:middle],
        "cd_bytes_after": flac_choice(pipe=True, reads=2) + plain + b"TAG" + bytes(125),
        "hires_24_96000": flac_choice(seek_eighths=3)
        + flac_of(riff([extensible_fmt(1, 2, 96000, 24), chunk(b"data", tone(2000, 2, 24))]), small),
        "mono_8_22050": flac_choice(pipe=True, reads=1)
        + flac_of(riff([wav_fmt(channels=1, rate=22050, bits=8), chunk(b"data", tone(2000, 1, 8))]), small),
        "stereo_32_48000": flac_choice(seek_eighths=2)
        + flac_of(riff([wav_fmt(rate=48000, bits=32), chunk(b"data", tone(1500, 2, 32))]), small),
        "bits_12_of_16": flac_choice(prefix=1) + flac_of(narrowed_wav(12, 16, 2, 48000, 2000), small),
        "bits_20_of_24": flac_choice(pipe=True, seek_eighths=4) + flac_of(narrowed_wav(20, 24, 2, 44100, 2000), small),
        "six_channels": flac_choice()
        + flac_of(riff([extensible_fmt(1, 6, 48000, 16), chunk(b"data", tone(800, 6, 16))]),
                  small + ["--channel-map=none"]),
    }


# Inputs the fuzzer found, moved here from pending/ once mended: kept as they are.
FOUND = {
    "flac": ["found_byte_put_into_a_frame_read_to_the_end", "found_frames_past_the_count_on_a_file_only",
             "found_empty_read_converted", "found_pipe_reads_to_the_end_a_file_finds_damage",
             "found_seek_lands_on_a_longer_frame_past_damage", "found_seek_lands_on_a_shorter_frame_past_damage",
             "found_seek_lands_on_a_frame_that_overlaps_the_one_before",
             "found_seek_lands_on_a_misnumbered_frame_before_damage"],
    "cmdline": [],
    "input": ["kernel_copy_input_left_after_last_track", "input_auto_threshold_text_differs",
              "input_auto_threshold_converted_table_end", "input_auto_threshold_converted_table_end_2",
              "input_flac_application_block_without_its_id"],
}


def write(target, seeds, encode):
    directory = os.path.join(HERE, "corpus", target)
    found = {}
    for name in FOUND[target]:
        with open(os.path.join(directory, name), "rb") as f:
            found[name] = f.read()
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for name, data in found.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
    for name, value in seeds.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(encode(value))


write("cmdline", CMDLINE, lambda args: "\n".join(args).encode())
write("input", INPUT, lambda data: data)
if shutil.which("flac") and shutil.which("metaflac"):
    write("flac", flac_seeds(), lambda data: data)
else:
    print("make_corpus.py: flac or metaflac not found; the FLAC seeds are left as they are")
