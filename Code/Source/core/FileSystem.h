// PROVISIONAL
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>
class cFileSystem {
public:
  static FILE* Open(std::u16string_view path, const char* mode);
  static bool Remove(std::u16string_view path);
  static bool ReadWholeFile(std::u16string_view path, std::vector<uint8_t>& out);
  static void SetInstallFolder(std::string s);
  static void SetUserFolder(std::string s);
};
