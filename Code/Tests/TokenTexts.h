// Texts for text tokens inside one test: a text library of the given keys
// and texts is written to a user folder of its own and loaded; at the end the
// library is freed, the token table emptied and the old user folder restored.
// With Identity each key's text is the key itself, so that a test can see
// which token a composed text came from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/FileSystem.h"
#include "core/TextLibrary.h"
#include "dialog/DlgTokens.h"
#include "interface/cUIMessageSystem.h"

// A text library of the keys and texts written to the user folder and
// loaded; each key gets the id 100 + its index.
inline void InstallTokenTexts(const std::vector<std::pair<std::u16string, std::u16string>>& texts)
{
    std::vector<cTextLibraryEntry> entries;
    for (size_t i = 0; i < texts.size(); ++i)
        entries.push_back({uint32_t(100 + i), texts[i].second});
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteTextLibrary(entries, bytes, error)) << error;
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"qarv3text.dll", bytes.data(), bytes.size()));
    cFileSystem::InvalidateCache();
    LoadTextLibraryFile(u"qarv3text.dll");
    // The key table goes in after the library (loading it reads the key file).
    for (size_t i = 0; i < texts.size(); ++i)
        AddTokenId(texts[i].first.c_str(), int32_t(100 + i));
}

class ScopedTokenTexts
{
public:
    using Texts = std::vector<std::pair<std::u16string, std::u16string>>;

    explicit ScopedTokenTexts(const Texts& texts)
        : m_OldUser(cFileSystem::UserFolder()),
          m_Folder(std::filesystem::temp_directory_path() /
                   ("token_texts_" + std::to_string(::getpid()) + "_" + std::to_string(s_iNext++)))
    {
        std::filesystem::create_directories(m_Folder);
        cFileSystem::SetUserFolder(m_Folder.string());
        InstallTokenTexts(texts);
    }
    static Texts Identity(const std::vector<std::u16string>& keys)
    {
        Texts texts;
        for (const std::u16string& key : keys)
            texts.emplace_back(key, key);
        return texts;
    }
    ~ScopedTokenTexts()
    {
        FreeTextLibrary();
        ClearTokenTable();
        cFileSystem::SetUserFolder(m_OldUser);
        cFileSystem::InvalidateCache();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }
    ScopedTokenTexts(const ScopedTokenTexts&) = delete;
    ScopedTokenTexts& operator=(const ScopedTokenTexts&) = delete;

private:
    static inline int32_t s_iNext = 0;
    std::string m_OldUser;
    std::filesystem::path m_Folder;
};

// The texts of the interface messages waiting to be shown, oldest first.
inline std::vector<std::u16string> PendingUIMessages()
{
    std::vector<std::u16string> texts;
    for (const cUIMessage& m : cUIMessageSystem::Get().GetPending())
        texts.push_back(m.m_Text);
    return texts;
}
