#include "platform/win32/ansi_text.h"

#include <algorithm>

namespace velmora {

namespace {

UINT Resolved(UINT codePage) { return codePage == CP_ACP ? ::GetACP() : codePage; }

// The last part of a path the system gave back.
std::wstring_view LastPart(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::wstring> ShortPathOf(const std::wstring& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(n);
  }
}

// The short name of the last part of `path`, when it has one that converts.
std::optional<std::string> ShortNameOf(const std::wstring& path, UINT codePage) {
  const std::optional<std::wstring> shortPath = ShortPathOf(path);
  if (!shortPath) return std::nullopt;
  return LosslessAnsi(LastPart(*shortPath), codePage);
}

}  // namespace

std::optional<std::string> LosslessAnsi(std::wstring_view text, UINT codePage,
                                        WideToMultiByteCall convert) {
  if (text.empty()) return std::string();
  codePage = Resolved(codePage);
  // UTF-8 spells every character, so no best fit can happen; the system refuses
  // WC_NO_BEST_FIT_CHARS and the used-default flag for it and takes only WC_ERR_INVALID_CHARS,
  // which still reports an unpaired surrogate.
  const bool unicode = codePage == CP_UTF8;
  const DWORD flags = unicode ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* const usedDefaultFlag = unicode ? nullptr : &usedDefault;
  // One call: no code page takes more than four bytes for a UTF-16 unit.
  std::string out(text.size() * 4, '\0');
  const int size = convert(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(),
                           static_cast<int>(out.size()), nullptr, usedDefaultFlag);
  if (size <= 0 || usedDefault) return std::nullopt;
  out.resize(static_cast<std::size_t>(size));
  return out;
}

std::wstring WideFromAnsi(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  codePage = Resolved(codePage);
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), size);
  return out;
}

std::optional<std::string> AnsiPath(const std::wstring& path, UINT codePage) {
  if (std::optional<std::string> whole = LosslessAnsi(path, codePage)) return whole;
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(path.find(L'\\', start), path.size());
    const std::wstring_view part = std::wstring_view(path).substr(start, end - start);
    std::optional<std::string> spelt = LosslessAnsi(part, codePage);
    if (!spelt) spelt = ShortNameOf(path.substr(0, end), codePage);
    if (!spelt) return std::nullopt;
    out += *spelt;
    if (end == path.size()) return out;
    out += '\\';
    start = end + 1;
  }
}

std::optional<std::string> AnsiNameIn(const std::wstring& folder, const std::wstring& name,
                                      UINT codePage) {
  if (std::optional<std::string> spelt = LosslessAnsi(name, codePage)) return spelt;
  return ShortNameOf(folder + name, codePage);
}

}  // namespace velmora
