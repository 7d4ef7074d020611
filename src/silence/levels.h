#pragma once

#include <string>

// Silence values as levels: a value v stands at 20 log10(v / 32768) dB,
// where 32768 is the value of a full-scale square wave.

/// The level of a silence value >= 1, in dB.
double value_level_db(unsigned value);

/// The silence value of a level: round(32768 * 10^(db / 20)).
long level_value(double db);

/// A level as the reports show it, to a tenth: "-48.0 dB".
std::string level_text(double db);

/// A threshold written as a level: a decimal number, then dB in any case
/// ("-48dB", "-6.5 db"), blanks allowed before the number and the unit.
struct db_threshold {
    /// The text ends in dB, so it is meant as a level.
    bool in_db = false;
    /// A decimal number stands before the unit, and nothing else.
    bool well_formed = false;
    double db = 0;
    long value = 0;
};
db_threshold read_db_threshold(const char* text);
