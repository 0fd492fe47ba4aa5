#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace vuro_test {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vuro-test-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    _path = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests may have made things read-only; give owner write back so that removal works.
    for (auto it = fs::recursive_directory_iterator(_path, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(_path, ec);
}

std::string TempDir::file(const std::string& name) const { return _path + "/" + name; }

std::string TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::string full = file(name);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << full;
    return full;
}

std::string TempDir::read(const std::string& fullPath)
{
    std::ifstream in(fullPath, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << fullPath;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void TempHomeTest::SetUp()
{
    _dir = new TempDir();
    for (auto& s : _saved) {
        const char* v = std::getenv(s.name);
        s.had = v != nullptr;
        s.value = v ? v : "";
        unsetenv(s.name);
    }
    setenv("HOME", _dir->path().c_str(), 1);
}

void TempHomeTest::TearDown()
{
    for (auto& s : _saved) {
        if (s.had) setenv(s.name, s.value.c_str(), 1);
        else unsetenv(s.name);
    }
    delete _dir;
    _dir = nullptr;
}

} // namespace vuro_test
