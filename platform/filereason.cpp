/*
 * Maps an errno value to a Japanese sentence by searching a constant table from the top, with the
 * system's message as the fallback.
 */
#include "platform/filereason.h"

#include <cerrno>
#include <system_error>

namespace zorvik {

namespace {

struct TFileReason {
    int Error;
    std::string_view Text;
};

// Shared by EACCES and EPERM, so both read the same to the player.
constexpr std::string_view NoPermission = "ファイルやフォルダーを使う権限がありません";
constexpr std::string_view TooManyOpen = "開いているファイルが多すぎます";

// The first match wins, so a second row for the same errno would never be reached.
constexpr TFileReason FileReasons[] = {
    {ENOSPC, "ディスクの空きが足りません"},
    {EDQUOT, "ディスクの使える量の上限に達しています"},
    {EACCES, NoPermission},
    {EPERM, NoPermission},
    {EROFS, "書き込めない（読み取り専用の）ディスクです"},
    {EISDIR, "ファイルではなくフォルダーです"},
    {ENOTDIR, "途中にフォルダーではなくファイルがあります"},
    {ELOOP, "シンボリックリンクが輪になっています"},
    {EFBIG, "ファイルが大きすぎます"},
    {EIO, "ディスクの読み書きでエラーが起きました"},
    {ENOMEM, "メモリが足りません"},
    {ENAMETOOLONG, "ファイルの場所の名前が長すぎます"},
    {EMFILE, TooManyOpen},
    {ENFILE, TooManyOpen},
};

} // namespace

std::string FileReason(int error)
{
    for (const TFileReason& reason : FileReasons)
        if (reason.Error == error) return std::string(reason.Text);
    // Zero has no row either, so it too would be reported as an unexpected error.
    return "思いがけないエラーが起きました（" + std::system_category().message(error) + "）";
}

} // namespace zorvik
