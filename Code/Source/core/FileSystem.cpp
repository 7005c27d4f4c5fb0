// PROVISIONAL
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include <cstdlib>
static std::string g_user = ".", g_inst = ".";
void cFileSystem::SetInstallFolder(std::string s) { g_inst = s; }
void cFileSystem::SetUserFolder(std::string s) { g_user = s; }
static std::string Native(const std::string& root, std::u16string_view p) { std::string s = U16ToUtf8(p); for (auto& c : s) if (c == '\\') c = '/'; return root + "/" + s; }
FILE* cFileSystem::Open(std::u16string_view p, const char* mode) { if (const char* u = getenv("GAME_USER_DIR")) g_user = u; if (const char* u = getenv("GAME_INSTALL_DIR")) g_inst = u; FILE* f = fopen(Native(g_user, p).c_str(), mode); if (!f && mode[0] == 'r') f = fopen(Native(g_inst, p).c_str(), mode); return f; }
bool cFileSystem::Remove(std::u16string_view p) { return ::remove(Native(g_user, p).c_str()) == 0; }
bool cFileSystem::ReadWholeFile(std::u16string_view p, std::vector<uint8_t>& out) { FILE* f = Open(p, "rb"); if (!f) return false; out.clear(); int c; while ((c = fgetc(f)) != EOF) out.push_back((uint8_t)c); fclose(f); return true; }
