#include <windows.h>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_platform.h"

namespace velmora {

std::optional<FolderIdentity> Win32FolderListing::IdentityOf(const std::string& folder) {
  // Through the links to the folder they name: that is the folder the listing would show.
  const ScopedFile handle(::CreateFileA(
      folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.Valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.Get(), &info)) return std::nullopt;
  return FolderIdentity{info.dwVolumeSerialNumber,
                        std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

}  // namespace velmora
