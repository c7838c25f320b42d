// What the front end's file tests share: a folder of the test's own under /tmp, removed with all
// it holds at the end, and whole files read, written and looked for as bytes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace frontendtest {

using Bytes = std::vector<std::uint8_t>;

class ScratchFiles {
protected:
    // Makes a fresh folder /tmp/<prefix>-XXXXXX into `dir`; false when it cannot be made.
    bool MakeScratchDir(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        dir = pattern;
        return true;
    }
    // Removes the folder and everything in it.
    void RemoveScratchDir() {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    static Bytes Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& file, const Bytes& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static bool Exists(const std::string& file) { return access(file.c_str(), F_OK) == 0; }

    std::string dir;
};

}  // namespace frontendtest
