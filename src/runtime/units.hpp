// The input/output units of the system.
//
//   results   (8)  the report "lorvenquastile.res", records end in CR LF
//   data      (6)  the series "lorvenquastile.don", read only
//   console   (*)  questions on standard output (CR LF, flushed per record),
//                  answers from standard input
//   aux       (4)  auxiliary output channel of some numerical diagnostics
//   model     (7)  input channel of the model-entry dialogue
//
// Texts are handed over as UTF-8 (the source's encoding) and written as
// Latin-1 bytes: `write_record` converts every record, so the report is
// Latin-1 whatever the routine that wrote it.
//
// A unit that is neither opened nor connected discards what is written to it
// (the results file before the main program opens it, the auxiliary channel
// always) and fails like an end of input when read (the model-entry channel).
// Tests connect string streams with `connect_output` / `connect_input`.
//
// Every statement is checked. A write, read, rewind or close that the system
// refuses throws Failure with the header "System Error:", the system's reason
// ("No space left on device", "File too large", "Broken pipe", "Input/output
// error", ...) and the statement line, e.g. "WRITE(UNIT=8,...". The results
// file and the console are written through at every record, so a failed
// write leaves every earlier record in place. A connected stream that goes
// bad fails with the reason "Input/output error".
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace rt {

enum class Unit : int { console = -1, aux = 4, data = 6, model = 7, results = 8 };

// "8", "6", "*", ... as the failure report names the unit.
std::string unit_name(Unit u);

// Converts UTF-8 text to Latin-1 bytes (characters beyond U+00FF become '?';
// bytes that are not valid UTF-8 pass unchanged).
std::string to_latin1(std::string_view utf8);

// Appends one record (text then CR LF) to an output unit: results, console or
// aux. The console is flushed after every record. Throws Failure (WRITE) when
// the record cannot be written.
void write_record(Unit u, std::string_view text);

// Opens the results file with status REPLACE, held by this run alone: an
// advisory lock (flock) on the file lasts until the unit is closed. Another
// run's file still locked is left untouched and the opening fails with
// "The results file is in use by another run." (OPEN, unit 8). An earlier
// regular file that cannot be opened to test its lock is left untouched too,
// and the opening fails with "The results file cannot be opened to check
// whether another run holds it." (OPEN, unit 8). Otherwise any earlier file
// (or link) of that name is deleted, never followed, and one open creates the
// new empty file and locks it. The replacement is done under a
// lock on the directory, so two runs never remove each other's file; a file
// system without locks gets the replacement without them.
//
// With `data_path`, the data file is resolved first: when the two names lead
// to one file (a link either way, a hard link), the opening fails with "The
// data file is the results file." (OPEN, unit 6) and nothing is removed or
// truncated. Throws Failure (OPEN, unit 8) when the file cannot be replaced.
void open_results(const std::string& path);
void open_results(const std::string& path, const std::string& data_path);

// Opens the data file with status OLD for reading and writing (it is never
// written), once; the unit reads through that descriptor. A data file that is
// not a regular file (a pipe, a device) fails with "The data file is not a
// regular file." without being opened, never waiting on it; a directory with
// the system's "Is a directory"; a data file that is the results file as
// open_results says. Throws Failure (OPEN, unit 6) when it is missing or
// cannot be opened so.
void open_data(const std::string& path);

// Positions an input unit at its beginning again. Throws Failure (REWIND)
// when the system cannot reposition the unit's file.
void rewind(Unit u);

// Connects a stream to a unit in place of its file or standard stream
// (nullptr restores the default). Used by tests and by callers of the model
// library; the unit does not own the stream.
void connect_output(Unit u, std::ostream* os);
void connect_input(Unit u, std::istream* is);

// Flushes and closes every open unit and restores the defaults. Safe to call
// more than once. Every unit is closed even when one fails; a failed close of
// the results file then throws Failure (CLOSE, unit 8).
void close_all();

namespace detail {
// The bytes of an input unit read but not yet taken, refilled when none are
// left: an empty view at the end of the input (the end stays the end until a
// rewind) and when nothing is connected to the unit. The view lasts until the
// next call. A read that the system refuses throws Failure (READ).
std::string_view buffered(Unit u);
// Takes the first n bytes of the view that `buffered` returned.
void consume(Unit u, std::size_t n);
}  // namespace detail

}  // namespace rt
