/*
 * Collects facts from the file system and environment into a TSettingsPlace, then picks the path
 * in a function that consults neither, so its result depends on its argument alone.
 */
#include "platform/settingspath.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace zorvik {

namespace {

constexpr const char* FileName = "Zorvik.ini";

std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

bool IsAbsolute(const std::optional<std::string>& dir)
{
    // An empty or relative value counts as unset, since a relative one would make the path depend
    // on the working directory.
    return dir && !dir->empty() && std::filesystem::path(*dir).is_absolute();
}

} // namespace

std::filesystem::path ChooseSettingsPath(const TSettingsPlace& place)
{
    std::filesystem::path beside = place.ExeDir / FileName;
    if (place.FileBesideExe || place.ExeDirWritable) return beside;
    if (IsAbsolute(place.XdgConfigHome)) return std::filesystem::path(*place.XdgConfigHome) / "zorvik" / FileName;
    if (IsAbsolute(place.Home)) return std::filesystem::path(*place.Home) / ".config" / "zorvik" / FileName;
    return beside;
}

std::filesystem::path SettingsPath(const std::filesystem::path& exeDir)
{
    TSettingsPlace place;
    place.ExeDir = exeDir;
    std::error_code ec;
    // With an error_code, a failed check yields false instead of throwing.
    place.FileBesideExe = std::filesystem::exists(exeDir / FileName, ec);
    // Creating a file in a directory takes search permission as well as write permission.
    place.ExeDirWritable = ::access(exeDir.c_str(), W_OK | X_OK) == 0;
    place.XdgConfigHome = Env("XDG_CONFIG_HOME");
    place.Home = Env("HOME");
    return ChooseSettingsPath(place);
}

std::filesystem::path ExecutableDir()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

} // namespace zorvik
