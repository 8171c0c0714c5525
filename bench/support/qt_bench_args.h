#pragma once
// What the benches that drive the program's windows share: the sizes asked
// for on the command line, and a screen the main window takes.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillo::bench {

// "100000,1000000" -> {100000, 1000000}.
inline std::vector<int> SizesFromList(const std::string& list) {
  std::vector<int> sizes;
  for (size_t at = 0; at < list.size();) {
    const size_t comma = list.find(',', at);
    sizes.push_back(std::stoi(list.substr(at, comma - at)));
    at = comma == std::string::npos ? list.size() : comma + 1;
  }
  return sizes;
}

// The main window refuses a screen narrower than 1024: unless
// QT_QPA_PLATFORM says otherwise, Qt's offscreen platform with a 1280x1024
// screen described in a file in `folder`. The file to remove at the end, or
// an empty path.
inline std::filesystem::path UseOffscreenScreen(const std::filesystem::path& folder,
                                                const std::string& bench) {
  if (std::getenv("QT_QPA_PLATFORM")) return {};
  const std::filesystem::path screen =
      folder / ("quillo_" + bench + "_screen_" + std::to_string(::getpid()) + ".json");
  std::ofstream(screen) << R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,)"
                        << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
  return screen;
}

}  // namespace quillo::bench
