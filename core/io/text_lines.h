#pragma once
// Reading and writing the program's plain text files. Lines end in CR LF, as
// every reader of these files (ours, older versions, other programs) expects;
// reading also accepts a bare LF.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

// The lines of `contents` without their line ends; a final line end does not
// make an extra empty line.
std::vector<std::string> SplitLines(const std::string& contents);
// Each line followed by CR LF.
std::string JoinLinesCrlf(const std::vector<std::string>& lines);
// Writes `lines` as CR LF text to `name` in `folder` (found whatever its
// case), through ReplaceFileSafely; false with `error` set when it failed.
bool SaveTextLines(const std::filesystem::path& folder, const std::string& name,
                   const std::vector<std::string>& lines, std::string* error);
// The same for a file of entries the user typed, one a line (the key words,
// the attributes, the long lists): a line break within an entry is written
// as a blank, so that each entry reads back as one.
bool SaveEntryLines(const std::filesystem::path& folder, const std::string& name,
                    const std::vector<std::string>& entries, std::string* error);

// A value of the "NAME=value" lines of the work records (the restore's, the
// import's), kept on one line: "\\", "\n" and "\r" stand for a backslash and
// the two line-end characters. Unescaped is false for a text no value gives.
std::string EscapedValue(const std::string& value);
bool UnescapedValue(const std::string& text, std::string& value);

}  // namespace quillo
