// jetbench [ROWS] [FOLDER]: builds a grade table of ROWS rows (50,000 by default) with the
// engine, then times
//   - the bulk insert (one commit),
//   - reading every value with the engine, with `jettool dump --json` (a whole process, output to
//     /dev/null) and with mdb-export in the same run, best of three each, and their ratios,
//   - durable updates with the syncs they take, each followed by one bare fsync of a 4 KiB write
//     in the same folder, and the ratio of their medians.
#include "Median.h"
#include "jet/Create.h"
#include "jet/Database.h"
#include "jet/Error.h"
#include "jet/Journal.h"
#include "jet/Writer.h"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Best of three runs of a shell command; 0 when it fails.
double bestOfThree(const std::string &command)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            return 0;
        best = std::min(best, seconds(start));
    }
    return best;
}

// A 4 KiB file in the bench's folder, overwritten and fsynced once per call: what one sync of
// a commit costs on this disk at this moment, without the engine.
class BareFsync {
public:
    explicit BareFsync(const std::string &folder)
        : m_path(folder + "/jetbench-fsync-" + std::to_string(::getpid()))
    {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The first write allocates the block; the timed ones overwrite it, as a commit
        // overwrites the pages and the journal of the file it has open.
        if (m_fd >= 0 && (::pwrite(m_fd, m_page, sizeof m_page, 0) != ssize_t(sizeof m_page) || ::fsync(m_fd) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~BareFsync()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    // Seconds for one overwrite and fsync; 0 when it fails.
    double once()
    {
        if (m_fd < 0)
            return 0;
        ++m_page[0];
        const auto start = Clock::now();
        if (::pwrite(m_fd, m_page, sizeof m_page, 0) != ssize_t(sizeof m_page) || ::fsync(m_fd) != 0)
            return 0;
        return seconds(start);
    }

private:
    std::string m_path;
    int m_fd = -1;
    char m_page[4096] = {};
};


jet::CreateSchema gradeSchema()
{
    using enum jet::ColumnType;
    jet::CreateTable t;
    t.name = "SchuelerLeistungsDaten";
    auto col = [&t](const char *name, jet::ColumnType type, std::uint16_t size = 0, bool autoNumber = false) {
        jet::CreateColumn c;
        c.name = name;
        c.type = type;
        c.size = size;
        c.autoNumber = autoNumber;
        t.columns.push_back(c);
    };
    col("Leistung_ID", Long, 0, true);
    col("Klasse", Text, 10);
    col("Name", Text, 80);
    col("Fach", Text, 20);
    col("Kurs", Text, 20);
    col("Art", Text, 5);
    col("NotenKrz", Text, 4);
    col("Punkte", Text, 4);
    col("FehlStd", Text, 4);
    col("uFehlStd", Text, 4);
    col("Warnung", Text, 1);
    col("Zuweisung", Text, 10);
    col("S_GUID", Text, 38);
    col("ASDJahrgang", Text, 4);
    col("Lernentw", Memo);
    col("Geschlecht", Integer);
    col("AOSF", Text, 1);
    col("ZieldifferentesLernen", Text, 1);
    col("Modifiziert", Boolean);
    t.indexes.push_back({"PrimaryKey", {"Leistung_ID"}, true, true});
    t.indexes.push_back({"Name", {"Name"}, false, false});
    jet::CreateSchema s;
    s.tables.push_back(t);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    const long rows = argc > 1 ? std::atol(argv[1]) : 50000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = folder + "/jetbench-" + std::to_string(::getpid()) + ".gvq";
    try {
        jet::Create::database(path, gradeSchema());
        const char *names[] = {"Müller, Jürgen", "Özdemir, Aylin", "Schmidt-Lüdenscheid, Anna", "O'Brien, Liam",
                               "Weiß, Björn", "Çelik, Emre", "Núñez, José", "Zoë Fischer"};
        const char *subjects[] = {"D", "M", "E", "BI", "GE", "PH", "CH", "KU"};
        const char *grades[] = {"1", "2+", "2", "3-", "4", "5", "6", "1-"};
        auto start = Clock::now();
        {
            jet::Writer w(path);
            w.beginGroup();
            for (long i = 0; i < rows; ++i) {
                w.insert("SchuelerLeistungsDaten",
                         {{"Klasse", jet::Value::ofUtf8(std::to_string(5 + i % 8) + "a")},
                          {"Name", jet::Value::ofUtf8(std::string(names[i % 8]) + " " + std::to_string(i / 8))},
                          {"Fach", jet::Value::ofUtf8(subjects[i % 8])},
                          {"Art", jet::Value::ofUtf8("GK")},
                          {"NotenKrz", jet::Value::ofUtf8(grades[(i / 3) % 8])},
                          {"FehlStd", jet::Value::ofUtf8(std::to_string(i % 17))},
                          {"uFehlStd", jet::Value::ofUtf8("0")},
                          {"Warnung", jet::Value::ofUtf8("-")},
                          {"S_GUID", jet::Value::ofUtf8("{6F9619FF-8B86-D011-B42D-" + std::to_string(100000000000 + i / 8) + "}")},
                          {"ASDJahrgang", jet::Value::ofUtf8("07")},
                          {"Lernentw", i % 5 == 0 ? jet::Value::ofUtf8("Arbeitet sorgfältig und zuverlässig mit.")
                                                  : jet::Value::ofNull()},
                          {"Geschlecht", jet::Value::ofInteger(3 + i % 2)},
                          {"Modifiziert", jet::Value::ofBoolean(false)}});
            }
            w.commitGroup();
        }
        const double insertTime = seconds(start);
        std::printf("insert: %ld rows in one commit in %.2f s = %.0f rows/s\n", rows, insertTime, rows / insertTime);

        double engineBest = 1e9;
        std::size_t values = 0;
        for (int round = 0; round < 3; ++round) {
            start = Clock::now();
            const jet::Database db = jet::Database::open(path);
            const jet::Table t = db.table(u"SchuelerLeistungsDaten");
            values = 0;
            for (auto c = t.scan(); c.next();)
                values += c.values().size();
            engineBest = std::min(engineBest, seconds(start));
        }
        const double exportBest = bestOfThree("mdb-export '" + path + "' SchuelerLeistungsDaten > /dev/null");
        const double dumpBest =
            bestOfThree(std::string("'") + GVQ_JETTOOL + "' dump --json '" + path + "' SchuelerLeistungsDaten > /dev/null");
        std::printf("read %ld rows (%zu values): engine %.3f s, mdb-export %.3f s, engine %.1fx faster\n", rows,
                    values, engineBest, exportBest, engineBest > 0 ? exportBest / engineBest : 0.0);
        std::printf("jettool dump --json: %.3f s, %.2f of mdb-export's time\n", dumpBest,
                    exportBest > 0 ? dumpBest / exportBest : 0.0);

        {
            jet::Writer w(path);
            std::vector<jet::RowRef> all = w.rows("SchuelerLeistungsDaten");
            const int updates = 50;
            BareFsync bare(folder);
            // Each post is followed by one bare fsync, so both see the same load of a shared
            // machine; the medians compare them.
            std::vector<double> posts, fsyncs;
            const std::uint64_t syncsBefore = jet::Journal::syncCount();
            std::uint64_t firstSyncs = 0;
            for (int k = 0; k < updates; ++k) {
                start = Clock::now();
                w.update("SchuelerLeistungsDaten", all[std::size_t(k) * all.size() / updates],
                         {{"NotenKrz", jet::Value::ofUtf8(grades[k % 8])}, {"Modifiziert", jet::Value::ofBoolean(true)}});
                posts.push_back(seconds(start));
                if (k == 0)
                    firstSyncs = jet::Journal::syncCount() - syncsBefore;
                fsyncs.push_back(bare.once());
            }
            const double later = double(jet::Journal::syncCount() - syncsBefore - firstSyncs) / (updates - 1);
            const std::vector<double> laterPosts(posts.begin() + 1, posts.end());
            const double post = median(laterPosts), fsync = median(fsyncs);
            std::printf("durable update: first post of the open file %.2f ms with %llu syncs; later posts %.2f syncs "
                        "each, median %.2f ms (of %d)\n",
                        posts.front() * 1000, static_cast<unsigned long long>(firstSyncs), later, post * 1000,
                        updates - 1);
            std::printf("one bare fsync of a 4 KiB write in the same folder, after each post: median %.2f ms; "
                        "update / fsync = %.1f\n",
                        fsync * 1000, fsync > 0 ? post / fsync : 0.0);
        }
    } catch (const jet::Error &e) {
        std::fprintf(stderr, "jetbench: %s\n", e.what());
        ::unlink(path.c_str());
        return 1;
    }
    ::unlink(path.c_str());
    return 0;
}
