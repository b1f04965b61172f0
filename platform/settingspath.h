#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorvik {

// What decides where the settings file lives.
struct TSettingsPlace {
    std::filesystem::path ExeDir; // directory of the running executable
    bool FileBesideExe = false;   // "Zorvik.ini" already exists there
    bool ExeDirWritable = false;
    std::optional<std::string> XdgConfigHome; // $XDG_CONFIG_HOME, if set
    std::optional<std::string> Home;          // $HOME, if set
};

// "Zorvik.ini" stays beside the executable when it is already there or can
// be created there. An installed copy, in a directory the player cannot
// write, keeps it in $XDG_CONFIG_HOME/zorvik, or ~/.config/zorvik when that
// variable is unset or not an absolute path. Without a usable home either,
// the place beside the executable is all there is.
std::filesystem::path ChooseSettingsPath(const TSettingsPlace& place);

// Looks at the file system and the environment, then chooses as above.
// Works the path out afresh on every call.
std::filesystem::path SettingsPath(const std::filesystem::path& exeDir);

// Directory of the running executable, from /proc/self/exe; empty when the
// system does not tell.
std::filesystem::path ExecutableDir();

} // namespace zorvik
