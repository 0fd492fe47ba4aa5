// Temporary folders for tests that touch real files.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace vuro_test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it
// when the object goes. Tests run in parallel: every instance is unique.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes bytes to path()/name, creating the folders on the way.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Reads a whole file; fails the test when it can't.
    static std::string read(const std::string& fullPath);

private:
    std::string _path;
};

// Fixture: a temporary folder as the test's HOME, with XDG_CACHE_HOME,
// XDG_CONFIG_HOME and XDG_DATA_HOME unset so that code falls back to HOME.
// The previous environment is put back afterwards.
class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& home() const { return _dir->path(); }

private:
    TempDir* _dir = nullptr;
    struct Saved { const char* name; bool had; std::string value; };
    Saved _saved[4] = {{"HOME", false, {}}, {"XDG_CACHE_HOME", false, {}},
                       {"XDG_CONFIG_HOME", false, {}}, {"XDG_DATA_HOME", false, {}}};
};

// Fixture: a temporary folder for the test's files.
class TempDirTest : public ::testing::Test {
protected:
    const std::string& dir() const { return _dir.path(); }
    std::string file(const std::string& name) const { return _dir.file(name); }
    TempDir _dir;
};

} // namespace vuro_test
