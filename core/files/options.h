#pragma once
// The settings of the main program: section "Options" of "QUILLO.INI" in the
// program folder, read once at start into state.Options and written back at
// every data-set opening and at the close.
#include <filesystem>

#include "core/app_state.h"
#include "core/io/ini_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

void LoadOptions(AppState& state, UiServices& ui);
// False when the file could not be written and the user gave up.
bool SaveOptions(AppState& state, UiServices& ui);

// The file side: every key with its default into state.IniOptions, and every
// key in table order into the section, keeping the rest of the file.
void ReadIniOptions(AppState& state, UiServices& ui);
bool WriteIniOptions(AppState& state, UiServices& ui);
// The copies between the section's image and the working options.
void IniToOptions(AppState& state);
void OptionsToIni(AppState& state);

// The section's image from an INI file and into one.
IniOptionsType IniOptionsFrom(const IniFile& ini);
void IniOptionsInto(const IniOptionsType& options, IniFile& ini);

// "CLOSING.RUN" in the program folder: written once the user has said Yes
// to closing, removed once the closing has written the settings. Found at
// the next start while the settings say the last run did not end properly,
// it tells that the program was stopped while it closed (File > Exit), not
// during ordinary work. An empty file; a failed write is no reason not to
// close.
void MarkClosing(const std::filesystem::path& prog_dir);
void ClosingDone(const std::filesystem::path& prog_dir);
// Whether the mark is there; it goes either way.
bool TakeClosingMark(const std::filesystem::path& prog_dir);

}  // namespace quillo
