// startbench [RUNS]: the program's start-up to its first window (startmain: the program's own
// start-up steps, on an empty data folder, ended after the main window's first paint, the
// start-up work done) against a bare Qt main window linked against the same Qt widgets and
// charts libraries (startbare, ended after its first paint), both timed as whole processes,
// started in turns (main, bare, main, bare, ...) so that a busy machine weighs on both alike.
// RUNS pairs (default 9) after one pair not counted; prints each one's median wall time, the
// median of the pairwise ratios and its target, and the same for the processor time each used.
// Runs on the display in DISPLAY (Xvfb), or offscreen when there is none. A benchmark, not a test: it prints figures and never fails.
#include "Median.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double wall = -1; // ms from the start to the exit; negative when the program failed
    double cpu = 0;   // ms of user and system time the program used
};

Run runOnce(const std::vector<std::string> &argv)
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
    Run run;
    if (pid < 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    run.cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
    return run;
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

    std::vector<double> mains, bares, ratios, mainCpu, bareCpu, cpuRatios;
    for (int i = 0; i <= runs; ++i) {
        const Run mr = runOnce(program);
        const Run br = runOnce(bare);
        const double m = mr.wall, b = br.wall;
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
        mainCpu.push_back(mr.cpu);
        bareCpu.push_back(br.cpu);
        if (br.cpu > 0)
            cpuRatios.push_back(mr.cpu / br.cpu);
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
    // On a busy machine both mostly wait for a processor and for the display: the processor
    // time each used tells then what the wall times cannot.
    std::printf("  cpu: program %.1f ms, bare %.1f ms, program / bare %.2f (medians)\n", median(mainCpu),
                median(bareCpu), median(cpuRatios));
    return 0;
}
