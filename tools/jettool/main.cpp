/*
 * Parses the command line into a CommandLine and runs the command named by the first word that is
 * not an option. Options may appear anywhere: list and value options consume the next argument,
 * every other --name becomes a flag, and the remaining words become args in order. A command
 * returning 2 prints the usage. A jet::Error or other std::exception that escapes prints a message
 * and exits with 1.
 */
#include "Command.h"

#include "jet/Error.h"

#include <cstdio>
#include <exception>

namespace {

// Options that take a value; every other --name is a flag.
const std::set<std::string> valueOptions = {"password"};
// Options that take a value and may be given several times.
const std::set<std::string> listOptions = {"where", "set"};

const std::map<std::string, CommandInfo> &commands()
{
    // A std::map, so usage lists the commands sorted by name.
    static const std::map<std::string, CommandInfo> table = {
        {"tables", {commandTables, "tables [--password PW] FILE"}},
        {"schema", {commandSchema, "schema [--password PW] FILE [TABLE]"}},
        {"dump", {commandDump, "dump --json [--password PW] FILE [TABLE]"}},
        {"create", {commandCreate, "create FILE SCHEMA.json [--password PW]"}},
        {"insert", {commandInsert, "insert [--password PW] FILE TABLE ROWS.json"}},
        {"update",
         {commandUpdate,
          "update [--password PW] FILE TABLE --where COL=VALUE [--where ...] --set COL=VALUE [--set ...]"}},
        {"delete", {commandDelete, "delete [--password PW] FILE TABLE --where COL=VALUE [--where ...]"}},
    };
    return table;
}

int usage()
{
    std::fprintf(stderr, "usage:\n");
    for (const auto &[name, info] : commands())
        std::fprintf(stderr, "  jettool %s\n", info.usage);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    CommandLine cmd;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A bare "--" is too short to be an option and is taken as a word.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            const std::string name = a.substr(2);
            if (listOptions.count(name)) {
                // An option that lacks its value ends with the usage text and exit code 2.
                if (i + 1 >= argc)
                    return usage();
                // List options keep every occurrence in order, while a value option given twice
                // keeps only the last.
                cmd.lists.emplace_back(name, argv[++i]);
            } else if (valueOptions.count(name)) {
                if (i + 1 >= argc)
                    return usage();
                cmd.options[name] = argv[++i];
            } else {
                cmd.flags.insert(name);
            }
        } else if (cmd.command.empty()) {
            cmd.command = a;
        } else {
            cmd.args.push_back(a);
        }
    }
    auto it = commands().find(cmd.command);
    if (it == commands().end())
        return usage();
    try {
        const int rc = it->second.run(cmd);
        return rc == 2 ? usage() : rc;
    } catch (const jet::Error &e) {
        std::fprintf(stderr, "jettool: %s\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "jettool: %s\n", e.what());
        return 1;
    }
}
