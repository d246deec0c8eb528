// Helper of the crash test: makes numbered posts to a database until it is killed, printing each
// post's number once the post has returned (that is, once it is durable). What post n does is a
// pure function of n, so the test can tell exactly what the file must hold after any post.
#include "jet/Error.h"
#include "jet/Journal.h"
#include "jet/Writer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace {

std::u16string memoFor(long n)
{
    // Inline, single LVAL row and chained values in turn.
    const std::size_t sizes[] = {20, 3000, 9000, 1};
    std::size_t size = sizes[n % 4];
    std::u16string s;
    for (std::size_t i = 0; i < size; ++i)
        s.push_back(char16_t(u'a' + (n + long(i)) % 26));
    return s;
}

// With "fail K": every K-th post's commit fails once, at a step that changes from one such
// post to the next, after the file may have been written; the writer rolls the file back and goes
// on, and the post is made again (printed as "rolled back N" first). With "rollback STEP" the
// first commit fails at STEP and the writer dies as the rollback begins.
constexpr jet::CommitStep kFailing[] = {jet::CommitStep::WritePage, jet::CommitStep::SyncFile,
                                        jet::CommitStep::Invalidate, jet::CommitStep::SyncInvalidation};
std::optional<jet::CommitStep> armed;
int pagesWritten = 0;
bool injected = false;

void post(jet::Writer &w, long n)
{
    // Post n inserts row n; every third post also renames row n/2 and every fifth deletes row
    // n-4; each post is one commit.
    w.beginGroup();
    w.insert("Posten", {{"Seq", jet::Value::ofInteger(n)},
                        {"Name", jet::Value::ofUtf8("Schüler " + std::to_string(n))},
                        {"Memo", n % 4 == 3 ? jet::Value::ofNull() : jet::Value::ofText(memoFor(n))}});
    if (n % 3 == 0)
        for (jet::RowRef r : w.find("Posten", {{"Seq", jet::Value::ofInteger(n / 2)}}))
            w.update("Posten", r,
                     {{"Name", jet::Value::ofUtf8("Geändert von " + std::to_string(n) + " " +
                                                  std::string(std::size_t(n % 50), 'x'))},
                      {"Memo", jet::Value::ofText(memoFor(n + 1))}});
    if (n % 5 == 0)
        for (jet::RowRef r : w.find("Posten", {{"Seq", jet::Value::ofInteger(n - 4)}}))
            w.remove("Posten", r);
    w.commitGroup();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr,
                     "usage: jet_crash_writer FILE FIRST-POST [STEP COUNT | fail K | rollback STEP]\n");
        return 2;
    }
    long failEvery = 0;
    const std::string mode = argc == 5 ? argv[3] : "";
    if (mode == "fail" || mode == "rollback") {
        if (mode == "fail")
            failEvery = std::atol(argv[4]);
        else
            armed = jet::CommitStep(std::atoi(argv[4]));
        static const bool die = mode == "rollback";
        jet::setCommitFaultHandler([](jet::CommitStep s) {
            if (die && s == jet::CommitStep::RollBack)
                std::raise(SIGKILL);
            if (!armed || s != *armed || (s == jet::CommitStep::WritePage && ++pagesWritten < 2))
                return;
            armed.reset();
            injected = true;
            throw jet::Error("injected failure");
        });
    } else if (argc >= 5) {
        // Dies at the COUNT-th time a commit reaches step STEP (jet::CommitStep as a number).
        static const int step = std::atoi(argv[3]);
        static long remaining = std::atol(argv[4]);
        jet::setCommitFaultHandler([](jet::CommitStep s) {
            if (int(s) == step && --remaining == 0)
                std::raise(SIGKILL);
        });
    }
    try {
        jet::Writer w(argv[1]);
        for (long n = std::atol(argv[2]);; ++n) {
            if (failEvery > 0 && n % failEvery == 0) {
                armed = kFailing[(n / failEvery) % 4];
                pagesWritten = 0;
            }
            for (;;) {
                try {
                    post(w, n);
                    break;
                } catch (const jet::Error &) {
                    if (!std::exchange(injected, false))
                        throw;
                    std::printf("rolled back %ld\n", n);
                    std::fflush(stdout);
                }
            }
            armed.reset();
            std::printf("%ld\n", n);
            std::fflush(stdout);
        }
    } catch (const jet::Error &e) {
        std::fprintf(stderr, "jet_crash_writer: %s\n", e.what());
        return 1;
    }
}
