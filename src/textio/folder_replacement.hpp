// A folder of files replaced whole, together with the files the units
// replace: its files are written into a new temporary folder beside it,
// which the commit of the replacements puts in its place in one step (an
// exchange where the folder exists, the old one then removed).  Any other
// end of the run removes the temporary folder and leaves the old one as it
// was.  One such folder a run.
#pragma once

#include <string>
#include <string_view>

namespace textio {

// Makes the temporary folder beside `name` and returns its path; the unit
// is named `name` for any report.  A failure is a fatal I/O report.
std::string open_folder_replacing(int unit, std::string_view name);

// Writes a new file of the temporary folder whole; a failure is a fatal
// I/O report naming the folder.  A stop request is acted on before it.
void write_folder_file(std::string_view file, std::string_view text);

// Called by the commit of the replacements, before the files' renames:
// every file on the disk, then the folder in place.
void commit_folder_replacement();

// Removes the temporary folder where it was not committed; only
// async-signal-safe calls, for the handlers.
void abandon_folder_replacement();

}  // namespace textio
