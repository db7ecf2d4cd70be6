// What the host answers when the importer asks for its settings, for every test, benchmark and
// fuzz target that plays the host: in-process, through the fake service, or through the stub.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct HostSetting {
  const char* name;
  const char* value;
};

// In the order the importer asks; no text of the document takes the font.
inline constexpr HostSetting kHostSettings[] = {{"DEFAULTFONT", "Arial"}, {"TAXH", "19"}};

// The table's answer to `name`.
inline std::string HostSettingValue(const std::string& name) {
  for (const HostSetting& s : kHostSettings)
    if (name == s.name) return s.value;
  return {};
}

// The table as the fake service's and the in-process parser's settings map.
inline std::map<std::string, std::string> HostSettings() {
  std::map<std::string, std::string> settings;
  for (const HostSetting& s : kHostSettings) settings[s.name] = s.value;
  return settings;
}

// The table as the stub's NAME=VALUE settings.
inline std::vector<std::string> StubSettings() {
  std::vector<std::string> settings;
  for (const HostSetting& s : kHostSettings) settings.push_back(std::string(s.name) + "=" + s.value);
  return settings;
}

// The commands one import sends that ran through: each setting, then the document.
inline std::vector<std::string> ImportCommands() {
  std::vector<std::string> commands;
  for (const HostSetting& s : kHostSettings) commands.push_back(s.name);
  commands.push_back("OUTDATA");
  return commands;
}

}  // namespace testing_support
