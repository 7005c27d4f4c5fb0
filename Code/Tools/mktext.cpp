// mktext: writes the text library "qarv3text.dll" and its key table
// "stringtable.xfr" from the UTF-8 text source.
//
//   mktext <source.txt> <output folder>
//
// The source has one text per line: key, TAB, string id, TAB, text. Empty lines
// and lines starting with ";" are skipped. In the text, "\n" is a line feed, "\t" a
// tab, "\\" a backslash and "\xHH" the character with that hexadecimal code (the
// colour codes \x01 and \x02 of the fonts). Keys are ASCII letters, digits and "_",
// unique without regard to case; ids are 1..65535 and unique. Any fault is reported
// as "file:line: message" and nothing is written.
#include "ToolFiles.h"
#include "core/TextLibrary.h"
#include "core/TextUtil.h"
#include "dialog/DlgTokens.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Parses the source into records and turns them into two outputs joined by the id: a table from
// key to id and a library from id to text. ReadSource runs each line through ValidKey, the id
// check and Unescape, and looks for repeats with the help of Lower. A faulty line is reported and
// dropped but reading goes on, so one run can list the faults of many lines. main starts to build
// the outputs only when ReadSource returns true.
struct SourceText
{
    std::string key;
    uint32_t id = 0;
    std::u16string text;
    int line = 0;
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Works byte by byte on UTF-8. Bytes of multi-byte characters are all 0x80 or above, so none can
// be mistaken for a backslash. On failure, out holds only the part converted so far.
bool Unescape(const std::string& in, std::string& out, std::string& error)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        if (++i >= in.size()) {
            error = "a backslash ends the text";
            return false;
        }
        switch (in[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        case 'x': {
            // A digit past the end of the text counts as -1, so "\x4" at the end fails just like a
            // bad digit.
            const int hi = i + 1 < in.size() ? HexValue(in[i + 1]) : -1;
            const int lo = i + 2 < in.size() ? HexValue(in[i + 2]) : -1;
            // A lone byte of 0x80 or more would break the UTF-8 that was checked before this call.
            // "\x41" passes as 4 * 16 + 1 = 65, the letter A.
            if (hi < 0 || lo < 0 || hi * 16 + lo >= 0x80) {
                error = "\\x needs two hexadecimal digits below 80";
                return false;
            }
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            error = std::string("unknown escape \\") + in[i];
            return false;
        }
    }
    return true;
}

bool ValidKey(const std::string& key)
{
    if (key.empty() || key.size() >= static_cast<size_t>(kMaxTokenKeyBytes))
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// On false, out may still hold the lines that passed, so the caller must not use it.
bool ReadSource(const std::string& path, std::vector<SourceText>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    std::map<std::string, int> keys;
    std::map<uint32_t, int> ids;
    std::string line;
    bool ok = true;
    for (int number = 1; std::getline(in, line); ++number) {
        // The stream is binary, so the CR of a CRLF ending is still here and would become part of
        // the text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        auto fail = [&](const std::string& message) {
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), number, message.c_str());
            ok = false;
        };
        const size_t tab1 = line.find('\t');
        // Only the first two tabs separate fields; later ones belong to the text.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) {
            fail("expected key, TAB, id, TAB, text");
            continue;
        }
        SourceText t;
        t.line = number;
        t.key = line.substr(0, tab1);
        const std::string idText = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string raw = line.substr(tab2 + 1), text, error;
        if (!ValidKey(t.key)) {
            fail("bad key \"" + t.key + "\"");
            continue;
        }
        char* end = nullptr;
        const unsigned long id = std::strtoul(idText.c_str(), &end, 10);
        // "12a" is caught by *end. An empty id needs its own test, because there *end is already
        // the terminator.
        if (idText.empty() || *end || id == 0 || id > kTextLibraryMaxId) {
            fail("bad id \"" + idText + "\"");
            continue;
        }
        t.id = static_cast<uint32_t>(id);
        // If the UTF-8 check fails, Unescape is not run and error stays empty, which selects the
        // message below.
        if (!IsValidUtf8(raw) || !Unescape(raw, text, error)) {
            fail(error.empty() ? "text is not UTF-8" : error);
            continue;
        }
        t.text = Utf8ToU16(text);
        // The length counts UTF-16 units after unescaping, so "\n" counts as one.
        if (t.text.empty() || t.text.size() >= static_cast<size_t>(kTokenTextCapacity)) {
            fail("text is empty or longer than the token buffer");
            continue;
        }
        if (auto k = keys.find(Lower(t.key)); k != keys.end()) {
            fail("key " + t.key + " repeats line " + std::to_string(k->second));
            continue;
        }
        if (auto i = ids.find(t.id); i != ids.end()) {
            fail("id " + idText + " repeats line " + std::to_string(i->second));
            continue;
        }
        // Recorded only once all checks have passed, so a rejected line does not reserve its key
        // or id.
        keys[Lower(t.key)] = number;
        ids[t.id] = number;
        out.push_back(std::move(t));
    }
    if (ok && out.empty()) {
        std::fprintf(stderr, "%s: holds no text\n", path.c_str());
        ok = false;
    }
    return ok;
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktext <source.txt> <output folder>\n");
        return 2;
    }
    std::vector<SourceText> texts;
    if (!ReadSource(argv[1], texts))
        return 1;

    std::vector<cStringTableEntry> keys;
    std::vector<cTextLibraryEntry> library;
    for (const SourceText& t : texts) {
        keys.push_back({t.key, static_cast<int32_t>(t.id)});
        library.push_back({t.id, t.text});
    }
    // Only the library is put in id order; the key table keeps the order of the source lines.
    std::sort(library.begin(), library.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    std::vector<uint8_t> bytes;
    std::string error;
    // The library is built in memory first, so a refusal here returns before either output is
    // written.
    if (!WriteTextLibrary(library, bytes, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string folder = argv[2];
    if (!WriteToolOutput(folder + "/qarv3text.dll", bytes) || !WriteToolOutput(folder + "/stringtable.xfr", WriteStringTable(keys)))
        return 1;
    return 0;
}
