// jetbench [ROWS] [FOLDER]: builds a grade table of ROWS rows (50,000 by default) with the
// engine, then times
//   - the bulk insert (one commit),
//   - reading every value with the engine and with mdb-export in the same run, and their ratio,
//   - one durable update (journal, both syncs), averaged.
#include "jet/Create.h"
#include "jet/Database.h"
#include "jet/Error.h"
#include "jet/Writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

jet::CreateSchema gradeSchema()
{
    using namespace jet::coltype;
    jet::CreateTable t;
    t.name = "SchuelerLeistungsDaten";
    auto col = [&t](const char *name, std::uint8_t type, std::uint16_t size = 0, bool autoNumber = false) {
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
                         {{"Klasse", jet::WValue::utf8(std::to_string(5 + i % 8) + "a")},
                          {"Name", jet::WValue::utf8(std::string(names[i % 8]) + " " + std::to_string(i / 8))},
                          {"Fach", jet::WValue::utf8(subjects[i % 8])},
                          {"Art", jet::WValue::utf8("GK")},
                          {"NotenKrz", jet::WValue::utf8(grades[(i / 3) % 8])},
                          {"FehlStd", jet::WValue::utf8(std::to_string(i % 17))},
                          {"uFehlStd", jet::WValue::utf8("0")},
                          {"Warnung", jet::WValue::utf8("-")},
                          {"S_GUID", jet::WValue::utf8("{6F9619FF-8B86-D011-B42D-" + std::to_string(100000000000 + i / 8) + "}")},
                          {"ASDJahrgang", jet::WValue::utf8("07")},
                          {"Lernentw", i % 5 == 0 ? jet::WValue::utf8("Arbeitet sorgfältig und zuverlässig mit.")
                                                  : jet::WValue::null()},
                          {"Geschlecht", jet::WValue::integer(3 + i % 2)},
                          {"Modifiziert", jet::WValue::boolean(false)}});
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
        double exportBest = 1e9;
        for (int round = 0; round < 3; ++round) {
            start = Clock::now();
            const std::string cmd = "mdb-export '" + path + "' SchuelerLeistungsDaten > /dev/null";
            if (std::system(cmd.c_str()) != 0) {
                std::printf("mdb-export failed\n");
                exportBest = 0;
                break;
            }
            exportBest = std::min(exportBest, seconds(start));
        }
        std::printf("read %ld rows (%zu values): engine %.3f s, mdb-export %.3f s, engine %.1fx faster\n", rows,
                    values, engineBest, exportBest, engineBest > 0 ? exportBest / engineBest : 0.0);

        {
            jet::Writer w(path);
            std::vector<jet::RowRef> all = w.rows("SchuelerLeistungsDaten");
            const int updates = 20;
            start = Clock::now();
            for (int k = 0; k < updates; ++k)
                w.update("SchuelerLeistungsDaten", all[std::size_t(k) * all.size() / updates],
                         {{"NotenKrz", jet::WValue::utf8(grades[k % 8])}, {"Modifiziert", jet::WValue::boolean(true)}});
            std::printf("durable update: %.2f ms each (mean of %d)\n", seconds(start) * 1000 / updates, updates);
        }
    } catch (const jet::Error &e) {
        std::fprintf(stderr, "jetbench: %s\n", e.what());
        ::unlink(path.c_str());
        return 1;
    }
    ::unlink(path.c_str());
    return 0;
}
