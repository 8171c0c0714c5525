#pragma once
// The one way a path becomes text. File names on disk are UTF-8, as the
// desktop and Qt take them; messages and the labels made from them are
// Windows-1252, as stored. So that a path keeps every letter it has on disk
// ("Dossier é Łódź"), a letter Windows-1252 lacks goes into a message as
// kPathLetterMark followed by the letter's UTF-8 bytes; MessageQString, which
// every window and console showing a message uses, turns it back into the
// letter. Letters Windows-1252 has stay plain bytes, so logs and tests read
// such messages as they always did.
#include <filesystem>
#include <string>

// Qt's own header stays out of the many files that name paths in messages
// only (its keyword macros clash with plain names there).
class QString;

namespace quillo {

// A byte Windows-1252 leaves undefined; no letter typed or stored uses it.
inline constexpr char kPathLetterMark = '\x81';

// A path as a message names it (Windows-1252 with marked letters).
std::string PathText(const std::filesystem::path& path);
// A path as a window shows it.
QString PathQString(const std::filesystem::path& path);
// The path a window's text names (a chosen file or folder).
std::filesystem::path PathFromQString(const QString& text);

// A message as shown: its Windows-1252 bytes with each marked letter of a
// path put back.
QString MessageQString(const std::string& message);
// The same as UTF-8, for a console or a log file.
std::string MessageUtf8(const std::string& message);

}  // namespace quillo
