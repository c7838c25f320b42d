// ShellExecuteA: xdg-open started without a shell, its child reaped by a detached thread.
#include "platform/win32/Win32Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace {

// "scheme:..." with a scheme of letters, digits, '+', '-' and '.', at least two characters long
// (so that a drive letter "C:" is not taken for one).
bool HasScheme(const std::string& file) {
    const std::size_t colon = file.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(file[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(file[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

INT_PTR Spawn(const std::string& argument, const char* directory) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return SE_ERR_OOM;
    // The child gets standard input, output and error only: none of our files, sockets or pipes.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (directory && *directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return error == ENOMEM ? SE_ERR_OOM : SE_ERR_NOASSOC;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 42;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
    auto result = [](INT_PTR value) {
        return reinterpret_cast<HINSTANCE>(value);
    };
    if (!file || !*file) return result(SE_ERR_FNF);
    if (operation && std::strcmp(operation, "open") != 0) return result(SE_ERR_NOASSOC);
    std::string argument = file;
    if (!HasScheme(argument)) {
        std::string path = argument;
        if (path[0] != '/' && directory && *directory) path = std::string(directory) + "/" + path;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) return result(errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF);
        if (argument[0] == '-') argument = "./" + argument;
    }
    return result(Spawn(argument, directory));
}
