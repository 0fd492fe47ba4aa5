// Applying a full theme: a text that sets every key of every section, parsed
// into the values, every default style dropped and the styles built again,
// against only reading the same file's bytes. The ratio tells what the
// parse and the rebuild add to a start-up that reads theme.ini.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "thinclient/gui/widgets/button_style.h"
#include "thinclient/gui/widgets/label_style.h"
#include "thinclient/gui/widgets/radio_button_style.h"
#include "thinclient/gui/widgets/scroll_bar_style.h"
#include "thinclient/gui/widgets/theme.h"

namespace {

// Every key of the table with a value of its kind.
std::string fullThemeText()
{
    std::string text;
    for (const common::IniSection& section : theme::THEME_INI_SECTIONS) {
        text += std::string("[") + section.name + "] // " + (section.caption ? section.caption : "") + "\n";
        for (const common::IniParam& param : section.params) {
            text += std::string(param.name) + " = ";
            switch (param.kind) {
            case common::IniInt:
                text += "3";
                break;
            case common::IniBool:
                text += "true";
                break;
            case common::IniColor:
                text += "#A1B2C3";
                break;
            default:
                text += "Текст значения";
                break;
            }
            text += "\n";
        }
    }
    return text;
}

struct ThemeFile {
    ThemeFile()
    {
        char pattern[] = "/tmp/vuro-theme-bench-XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/theme.ini";
        text = fullThemeText();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    ~ThemeFile()
    {
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string path;
    std::string text;
};

const ThemeFile& themeFile()
{
    static const ThemeFile file;
    return file;
}

void rebuildStyles()
{
    benchmark::DoNotOptimize(&gui::ButtonStyle::defaultStyleRef());
    benchmark::DoNotOptimize(&gui::CheckboxStyle::defaultStyleRef());
    benchmark::DoNotOptimize(&gui::RadioButtonStyle::defaultStyleRef());
    benchmark::DoNotOptimize(&gui::LabelStyle::defaultStyleRef());
    benchmark::DoNotOptimize(&gui::ScrollBarStyle::defaultStyleRef());
}

void BM_ReadThemeFileBytes(benchmark::State& state)
{
    const ThemeFile& file = themeFile();
    std::string bytes;
    char chunk[16384];
    for (auto _ : state) {
        bytes.clear();
        std::FILE* f = std::fopen(file.path.c_str(), "rb");
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.text.size()));
}
BENCHMARK(BM_ReadThemeFileBytes);

void BM_ParseThemeTextAndRebuildStyles(benchmark::State& state)
{
    const ThemeFile& file = themeFile();
    rebuildStyles();
    for (auto _ : state) {
        theme::load(file.text.c_str());
        rebuildStyles();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.text.size()));
    theme::resetForTests();
}
BENCHMARK(BM_ParseThemeTextAndRebuildStyles);

void BM_ApplyThemeFileAndRebuildStyles(benchmark::State& state)
{
    const ThemeFile& file = themeFile();
    rebuildStyles();
    for (auto _ : state) {
        theme::initFromFile(file.folder.c_str());
        rebuildStyles();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.text.size()));
    theme::resetForTests();
}
BENCHMARK(BM_ApplyThemeFileAndRebuildStyles);

} // namespace

BENCHMARK_MAIN();
