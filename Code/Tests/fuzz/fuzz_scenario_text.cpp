// libFuzzer target for the scenario text table ("Scenarios\ScenarioText.txt"):
// arbitrary bytes as the table. The table holds at most one record per row
// that has a second cell; the key of the table's first row, when it has one,
// is found again in any case; every kind can be asked for, and emptying the
// table leaves no record.
#include <cstdint>
#include <string>

#include "FuzzScratchFolder.h"
#include "core/TextUtil.h"
#include "scenario/cScenarioTextDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    cScenarioTextDB& table = GetScenarioTextDB();
    table.ClearRecords();
    table.LoadTableText(data, size);
    size_t cells = 1;
    for (size_t i = 0; i < size; ++i)
        cells += data[i] == '\t';
    if (table.GetRecordCount() < 0 || size_t(table.GetRecordCount()) > cells)
        __builtin_trap();
    // A first row "key TAB token ..." that no comment, blank or CR starts (a
    // TAB that ends the text starts no cell).
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t tab = text.find('\t');
    const size_t end = text.find_first_of(std::string("\r\0", 2));
    if (!text.empty() && text[0] != ';' && tab != std::string::npos && tab < end && tab + 1 < size)
    {
        std::u16string key = Cp1252ToU16(text.substr(0, tab));
        if (!table.FindToken(key.c_str()))
            __builtin_trap();
        for (char16_t& c : key)
            c = WToUpper(c);
        if (!table.FindToken(key.c_str()))
            __builtin_trap();
    }
    const std::u16string name = Cp1252ToU16(text.substr(0, std::min<size_t>(text.size(), 300)));
    for (int32_t kind = -1; kind <= 6; ++kind)
        for (bool perHouse : {false, true})
            (void)table.GetText(name.c_str(), kind, perHouse);
    table.ClearRecords();
    if (table.GetRecordCount() != 0 || table.FindToken(u""))
        __builtin_trap();
    return 0;
}
