/*
 * Helpers for tests that run the capture executable as a child process and inspect what it leaves
 * behind. spawn_capture forks and executes the program with its standard output and error
 * redirected into files under a log directory. wait_capture reaps the child and reads those two
 * files back, and run_capture chains the two around a ScratchDir that is deleted once the result
 * is read. The remaining helpers write a minimal XM module, choose a soundtrack, decode PNGs, list
 * directories in sorted order and count processes whose command line contains a given text.
 */
#include "capture_harness.h"

#include <algorithm>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty vector, because the iterator over a failed stream
// yields nothing. Callers such as the tests treat empty as missing.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

static std::string read_text(const std::string& path) {
    std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// mkdtemp replaces the XXXXXX suffix in place and creates the directory, so each ScratchDir gets a
// fresh, distinct directory.
ScratchDir::ScratchDir() {
    char name[] = "/tmp/oske-capture-test-XXXXXX";
    path = mkdtemp(name);
}

// The error_code overload keeps the destructor from throwing when the tree is already gone or
// partly unremovable.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// The child applies env first: an empty value unsets the variable rather than setting it to "".
// Standard output and error go to logs/out and logs/err, and argv is launcher, then
// OSKE_CAPTURE_PATH, then args. Exit status 127 marks a failed redirect or exec. The parent gets
// the pid at once and must pass it to wait_capture with the same logs directory.
pid_t spawn_capture(const std::vector<std::string>& args, const std::string& logs,
                    const std::map<std::string, std::string>& env,
                    const std::vector<std::string>& launcher) {
    std::string out_path = logs + "/out", err_path = logs + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr))
            _exit(127);
        std::vector<std::string> copy = launcher;
        copy.push_back(OSKE_CAPTURE_PATH);
        copy.insert(copy.end(), args.begin(), args.end());
        // argv points into copy's strings, which stay alive until execvp replaces the process
        // image.
        std::vector<char*> argv;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

ProgramResult wait_capture(pid_t pid, const std::string& logs) {
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult result;
    // A run killed by a signal reports 128 plus the signal number, as shells do; for example,
    // SIGINT (2) gives 130.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_text(logs + "/out");
    result.err = read_text(logs + "/err");
    return result;
}

ProgramResult run_capture(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env) {
    // logs is removed when this returns, which is only after wait_capture has read both log files.
    ScratchDir logs;
    return wait_capture(spawn_capture(args, logs.path, env), logs.path);
}

// Little-endian: 276 is written as 0x14, 0x01.
static void put_u16(std::string* s, unsigned v) {
    s->push_back((char)(v & 0xff));
    s->push_back((char)(v >> 8));
}

// Low half first, so 276 becomes 14 01 00 00.
static void put_u32(std::string* s, unsigned v) {
    put_u16(s, v & 0xffff);
    put_u16(s, v >> 16);
}

// Cuts longer text and pads shorter text with spaces to exactly size bytes; for example, "tiny"
// becomes 4 letters and 16 spaces.
static std::string padded(const char* text, size_t size) {
    std::string s = text;
    s.resize(size, ' ');
    return s;
}

void write_tiny_module(const std::string& path) {
    std::string m = "Extended Module: " + padded("tiny", 20) + "\x1a" + padded("oske test", 20);
    put_u16(&m, 0x0104);
    // 276 counts this four-byte field, the eight two-byte fields below and the 256 bytes appended
    // after them.
    put_u32(&m, 276); // header size
    put_u16(&m, 1);   // song length
    put_u16(&m, 0);   // restart
    put_u16(&m, 2);   // channels
    put_u16(&m, 1);   // patterns
    put_u16(&m, 0);   // instruments
    put_u16(&m, 1);   // linear frequencies
    put_u16(&m, 6);   // speed
    put_u16(&m, 125); // BPM
    m.append(256, '\0');
    const int rows = 64, channels = 2;
    // One pattern follows: 64 rows of 2 channels, with a packed data size of 128 bytes, one byte
    // per cell.
    put_u32(&m, 9);
    m.push_back('\0');
    put_u16(&m, rows);
    put_u16(&m, rows * channels);
    m.append(rows * channels, '\x80'); // every cell empty
    std::ofstream(path, std::ios::binary) << m;
}

// Prefers the soundtrack the build produced. Otherwise it writes the tiny module once per test
// process into /tmp, with the pid in the name so concurrent test processes do not share the file,
// and deletes it at exit.
std::string test_soundtrack() {
    std::string built = OSKE_BUILD_DIR "/music.xm";
    if (fs::exists(built))
        return built;
    // Static so the atexit lambda, which captures nothing, can still reach the name.
    static std::string tiny;
    if (tiny.empty()) {
        tiny = "/tmp/oske-capture-test-tiny-" + std::to_string(getpid()) + ".xm";
        write_tiny_module(tiny);
        atexit([] { unlink(tiny.c_str()); });
    }
    return tiny;
}

bool read_png(const std::string& path, PngImage* image) {
    int w, h, n;
    // Passing 0 as the wanted channel count keeps the file's own count, so callers must check
    // channels before indexing.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 0);
    if (!data)
        return false;
    image->width = w;
    image->height = h;
    image->channels = n;
    // The size_t cast keeps width * height * channels from overflowing int before the copy.
    image->pixels.assign(data, data + (size_t)w * h * n);
    stbi_image_free(data);
    return true;
}

// Sorting makes the result comparable with fixed expected vectors regardless of directory order.
// The iterator throws if path does not exist.
std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Only numeric entries under /proc are processes. Their cmdline holds arguments separated by NUL
// bytes, which are turned into spaces before the search, so text that spans arguments can also
// match.
int processes_mentioning(const std::string& text) {
    int found = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end while it is read (the read then fails with ESRCH): it mentions
        // nothing any more.
        std::vector<uint8_t> cmdline;
        try {
            cmdline = read_file(entry.path().string() + "/cmdline");
        } catch (const std::exception&) {
            continue;
        }
        std::replace(cmdline.begin(), cmdline.end(), (uint8_t)0, (uint8_t)' ');
        if (std::string(cmdline.begin(), cmdline.end()).find(text) != std::string::npos)
            ++found;
    }
    return found;
}
