#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace jet {

// The one exception type of the engine. Its text says what went wrong in plain words (damaged
// file, wrong password, refused write); its kind lets a layer above say it in its user's words.
class Error : public std::runtime_error {
public:
    enum class Kind {
        Other,
        Damaged,       // not a readable Jet 4.0 file, or a broken structure inside it
        WrongPassword, // the database password does not match
        InUse,         // another program holds the file
        NotWritable,   // no permission, or a read-only file or file system
        DiskFull,      // no space left, quota exceeded, or the file grew too large
        Unindexable,   // a text the sort order of an index cannot represent
        Unique,        // a value a unique index holds already
        Required,      // a required value is missing
        Relationship,  // a change a relationship between tables forbids
        OutOfRange,    // a value too long, or a number out of range, for its column
        Replaced,      // the file's path no longer names the file open for writing
    };

    // What a column holds, for a value refused as OutOfRange: so that the layer above can
    // tell its user which field it was and how much it takes.
    struct ColumnLimit {
        enum class Unit { Characters, Bytes, Number };
        std::string column; // the column's name, UTF-8
        Unit unit = Unit::Characters;
        double lowest = 0;  // numbers only
        double highest = 0; // the most characters or bytes, or the largest number
    };

    // systemError: the errno of the failed system call behind it, 0 when there is none.
    explicit Error(const std::string &message, Kind kind = Kind::Other, int systemError = 0);
    // An OutOfRange refusal of a value for the column the limit describes.
    Error(const std::string &message, ColumnLimit limit);
    Kind kind() const { return kind_; }
    const std::optional<ColumnLimit> &limit() const { return limit_; }
    // The errno of the failed system call, so the layer above can name the cause in its user's
    // words; 0 when the failure was not one of the system's.
    int systemError() const { return systemError_; }
    // The folder whose permissions refused a NotWritable change, when a file the change needs
    // could not be made or removed in it: the database file itself may well be writable, and
    // the user must be told to look at the folder. Empty otherwise.
    const std::string &folder() const { return folder_; }
    void setFolder(std::string folder) { folder_ = std::move(folder); }

    // The kind of a failed system call by its errno value.
    static Kind kindOfErrno(int error);
    // The failure of the system call that has just failed: what, then the system's words for
    // errno, with errno's kind and errno itself, all read from one value of errno.
    static Error ofSystemCall(const std::string &what);

private:
    Kind kind_;
    int systemError_ = 0;
    std::optional<ColumnLimit> limit_;
    std::string folder_;
};

} // namespace jet
