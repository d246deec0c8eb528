// startbench [RUNS]: the program's start-up to its first window (startmain: the program's own
// start-up steps, on an empty data folder, ended after the main window's first paint, the
// start-up work done) against a bare Qt main window linked against the same Qt widgets and
// charts libraries (startbare, ended after its first paint), both timed as whole processes,
// started in turns (main, bare, main, bare, ...) so that a busy machine weighs on both alike.
// RUNS pairs (default 9) after one pair not counted; prints each one's median wall time, the
// median of the pairwise ratios and its target. Runs on the display in DISPLAY (Xvfb), or
// offscreen when there is none. A benchmark, not a test: it prints figures and never fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from the start of the program to its exit; a negative value when it failed.
double runOnce(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // What the programs print (Qt's warnings) is not the bench's business.
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/startbench-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::printf("startbench: no temporary folder\n");
        return 0;
    }
    const std::vector<std::string> program{STARTBENCH_MAIN, std::string("SV=") + folder};
    const std::vector<std::string> bare{STARTBENCH_BARE};

    std::vector<double> mains, bares, ratios;
    for (int i = 0; i <= runs; ++i) {
        const double m = runOnce(program);
        const double b = runOnce(bare);
        if (m < 0 || b < 0) {
            std::printf("startbench: a start-up program failed (main %s, bare %s)\n", m < 0 ? "failed" : "ok",
                        b < 0 ? "failed" : "ok");
            break;
        }
        if (i == 0)
            continue; // the first pair fills the disk cache
        mains.push_back(m);
        bares.push_back(b);
        ratios.push_back(m / b);
    }
    std::system((std::string("rm -rf '") + folder + "'").c_str());
    if (ratios.empty())
        return 0;
    std::printf("startbench: %zu pairs on %s\n", ratios.size(),
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "offscreen");
    std::printf("  program to its first window  %7.1f ms (median; %.1f .. %.1f)\n", median(mains),
                *std::min_element(mains.begin(), mains.end()), *std::max_element(mains.begin(), mains.end()));
    std::printf("  bare Qt window               %7.1f ms (median; %.1f .. %.1f)\n", median(bares),
                *std::min_element(bares.begin(), bares.end()), *std::max_element(bares.begin(), bares.end()));
    std::printf("  program / bare               %7.2f (median of the pairs; target at most 1.50)\n", median(ratios));
    return 0;
}
