#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// The command line of jettool: `jettool COMMAND [--option value] [--flag] ARGS...`.
struct CommandLine {
    std::string command;
    std::vector<std::string> args;                          // positional, after the command
    std::map<std::string, std::string> options;             // --password PW
    std::set<std::string> flags;                            // --json
    std::vector<std::pair<std::string, std::string>> lists; // repeatable: --where A=1 --set B=2

    std::vector<std::string> all(const std::string &name) const
    {
        std::vector<std::string> out;
        for (const auto &[n, v] : lists)
            if (n == name)
                out.push_back(v);
        return out;
    }

    bool has(const std::string &flag) const { return flags.count(flag) > 0; }
    std::string option(const std::string &name) const
    {
        auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
};

// One function per command; each returns the exit code and throws jet::Error on failure.
using CommandFunction = int (*)(const CommandLine &);

struct CommandInfo {
    CommandFunction run;
    const char *usage;
};

// The commands over the reading engine (ReadCommands.cpp).
int commandTables(const CommandLine &cmd);
int commandSchema(const CommandLine &cmd);
int commandDump(const CommandLine &cmd);

// The commands over the writing engine (WriteCommands.cpp).
int commandCreate(const CommandLine &cmd);
int commandInsert(const CommandLine &cmd);
int commandUpdate(const CommandLine &cmd);
int commandDelete(const CommandLine &cmd);
