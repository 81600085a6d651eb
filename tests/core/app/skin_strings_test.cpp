// The button texts of "MesP.txt": key=value lines in code page 1251.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "core/app/skin_strings.h"

namespace kalvex {
namespace {

class SkinStringsTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so test runs in parallel and
    // different tests never share a folder.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kx_skin_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(SkinStringsTest, LinesReadAndTheLastOfAKeyWins) {
    // The file uses CRLF endings and has a line without '=' and a line with an empty key. The file
    // still counts as complete. A repeated key keeps its later value.
    std::ofstream(path("MesP.txt"), std::ios::binary) << "Yes=Tak\r\nnot a line\r\n=orphan\r\nYes=Ano\r\n";
    const SkinStrings s = ReadSkinStrings(path("MesP.txt"));
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(SkinString(s, "Yes"), std::optional<std::string>("Ano"));
    EXPECT_EQ(SkinString(s, "No"), std::nullopt);
}

// A pipe in the file's place would block the start of the program.
TEST_F(SkinStringsTest, WhatIsNotARegularFileIsNotOpened) {
    // A FIFO, a folder and a missing path each give an incomplete result with no lines, and the
    // reader does not wait on the FIFO.
    ASSERT_EQ(::mkfifo(path("MesP.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder"));
    for (const char* name : {"MesP.txt", "folder", "missing.txt"}) {
        const SkinStrings s = ReadSkinStrings(path(name));
        EXPECT_FALSE(s.complete) << name;
        EXPECT_TRUE(s.lines.empty()) << name;
    }
}

}  // namespace
}  // namespace kalvex
