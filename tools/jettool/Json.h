#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// A small JSON reader for the files jettool takes (schemas, rows). Numbers keep their text so
// that integers, decimals and doubles are converted by the column that receives them.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text; // Number (as written) or String (UTF-8)
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members; // in file order

    const Json *member(const std::string &name) const;
    // Throws std::runtime_error with the position of the first mistake.
    static Json parse(const std::string &source);
    static Json parseFile(const std::string &path);
};
