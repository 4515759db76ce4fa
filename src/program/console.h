// The console messages of the tool, in one place, and how they go out: each is
// written with any progress marks held before it and flushed at once, so that
// messages appear as they happen. The note of an interrupt goes to standard
// error instead, as it is, by the handler that ends the process.
#pragma once

#include <string>
#include <string_view>

#include "streams/text_output.h"

namespace floveran {

inline constexpr std::string_view kBanner =
    "floveran: converting discharges from m3/s into specific discharges in mm/timestep "
    "or vice versa\n";
inline constexpr std::string_view kUsage =
    "usage: floveran <discharge_m3/s> <spec_disch._mm/dt> [<n1 headrows{def=5}>] "
    "[<n2 datacolumns{def=all}>] [<timestep in h{def=1h}>] "
    "[<method 1(to mm/step) or 2(to m3/s) {def=1}>\n\n";
inline constexpr std::string_view kZeroHeadRows = "0 head rows..\n\n";
inline constexpr std::string_view kDone = "fertig..\n";
inline constexpr std::string_view kAreaLineMissing = "error reading a record\n";

// The note of an interrupt: before the output is opened, and after, for an
// output that is replaced only when complete and for one written in place.
inline constexpr std::string_view kInterruptedNothingWritten =
    "floveran: conversion interrupted, nothing was written\n";
inline std::string interrupted_note(const TextOutput& output) {
  return output_replaces(output)
             ? "floveran: conversion interrupted, nothing was written to " + output_name(output) + "\n"
             : "floveran: conversion interrupted, the table written to " + output_name(output) + " is incomplete\n";
}

// `floveran --version`: the version the build declares, alone on its line.
inline constexpr std::string_view kVersion = "floveran " FLOVERAN_VERSION "\n";

// `floveran --help` or `-h`, behind the banner, which says what the tool does.
inline constexpr std::string_view kHelp =
    "usage: floveran [OPTIONS] INPUT OUTPUT [HEAD_ROWS [COLUMNS [TIMESTEP [METHOD]]]]\n"
    "       floveran --check [OPTIONS] INPUT\n"
    "       floveran --help | -h | --version\n"
    "\n"
    "Converts a table of river discharges in m3/s (one column per gauge, one record\n"
    "per time step, the catchment areas in km2 on line 2) into specific discharges\n"
    "in mm per time step, or back.\n"
    "\n"
    "Options (before the file names; -- ends them):\n"
    "  --head-rows N   header lines, title and area line included (default 5)\n"
    "  --columns N     number of gauge columns (default: counted on line 2)\n"
    "  --timestep T    time step in hours (24, 0.25) or with a unit: 15min, 1h, 1d\n"
    "                  (default 1h)\n"
    "  --method M      to-mm: m3/s into mm per time step (default); to-m3s: back\n"
    "  --strict        anything told on standard error fails the run (status 4)\n"
    "                  and no table is written\n"
    "  --check         read the table and tell what it holds; write nothing\n"
    "\n"
    "  INPUT      the input table; - for standard input\n"
    "  OUTPUT     the output table, replaced only by a complete one; - for standard\n"
    "             output (the console then goes to standard error)\n"
    "  HEAD_ROWS, COLUMNS, TIMESTEP, METHOD: the settings by position, as stored\n"
    "             scripts give them: COLUMNS is used only when exactly four\n"
    "             arguments are given, a TIMESTEP not above 0 means 1, and any\n"
    "             METHOD but 1 converts back; a setting is given one way only\n"
    "\n"
    "  method 1:  mm   = ((Q [m3/s] * 3.6) / A [km2]) * dt [h]\n"
    "  other:     m3/s = ((A [km2] / 3.6) * mm) / dt [h]\n"
    "  Values below -9990 are missing and written as -9999.\n"
    "\n"
    "Exit status: 0 done (\"fertig..\"), 1 no output table named or the command\n"
    "line refused, 2 the input table failed, 3 the output table failed, 4 with\n"
    "--strict: something was told on standard error. What the tool finds wrong with\n"
    "the table or the arguments, and why a run failed, goes to standard error, each\n"
    "line beginning \"floveran: \".\n"
    "\n"
    "Manual: man floveran (man -l doc/floveran.1 in the source tree).\n";

inline void print(TextOutput& console, std::string_view text) {
  write_text(console, text);
  flush_output(console);
}

}  // namespace floveran
