// A fresh folder tree under the temp folder for tests of real files; removed with everything in
// it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace velmora {

// A 1 x 1 24-bit BMP, so that pictures load when their thumbnails are made.
inline std::string OnePixelBmp() {
  // The headers take 54 bytes, which is also the pixel offset they give; the single row follows as
  // blue 0x40, green 0x80, red 0xC0 and one zero that pads its 3 bytes to 4, making 58.
  const unsigned char bytes[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0,    54,   0,    0, 0,  40,
                                   0,   0,   0,  1, 0, 0, 0, 1, 0, 0,    0,    1,    0, 24, 0,
                                   0,   0,   0,  0, 4, 0, 0, 0, 0, 0,    0,    0,    0, 0,  0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0, 0x40, 0x80, 0xC0, 0};
  // The length is passed because the bytes contain zeros, which would end a C string early.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class TempTree {
 public:
  TempTree() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // With the process id, the counter keeps trees apart both within one process and between test
    // processes running at once.
    static int serial = 0;
    root_ = std::string(temp) + "velmora_scan_" + std::to_string(::GetCurrentProcessId()) + "_" +
            std::to_string(++serial);
    ::CreateDirectoryA(root_.c_str(), nullptr);
  }
  ~TempTree() { Remove(root_); }
  // A copy's destructor would remove the folder while the other object still uses it.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  // Makes one level only, so a parent folder has to be made first.
  void Folder(const std::string& relative, DWORD attributes = 0) {
    const std::string path = root_ + "\\" + relative;
    ::CreateDirectoryA(path.c_str(), nullptr);
    if (attributes) ::SetFileAttributesA(path.c_str(), attributes);
  }
  void File(const std::string& relative, const std::string& bytes = "") {
    Write(root_ + "\\" + relative, bytes);
  }
  // Replaces a file already there. A failed open returns from this function only; the calling test
  // runs on with the failure recorded.
  static void Write(const std::string& path, const std::string& bytes) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    if (!bytes.empty())
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
  }

 private:
  // Works depth first, since RemoveDirectoryA takes only empty folders.
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = entry.cFileName;
        // Following these two would recurse into the same folder or climb to its parent.
        if (name == "." || name == "..") continue;
        // A read-only attribute would make the deletion fail, so it is cleared first.
        const std::string path = folder + "\\" + name;
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          Remove(path);
        else
          ::DeleteFileA(path.c_str());
      } while (::FindNextFileA(find, &entry));
      ::FindClose(find);
    }
    ::RemoveDirectoryA(folder.c_str());
  }
  std::string root_;
};

}  // namespace velmora
