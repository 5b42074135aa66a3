#pragma once
// Trimming and splitting of standard strings, and the shared empty string that name getters
// return when they have no name. Holds no state beyond BLANK, which never changes.
#include <string>
#include <vector>

class StrUtil {
public:
    // Empty, made at start-up and never changed.
    static const std::string BLANK;

    // Removes blanks, tabs and carriage returns from the right end (when right is set), then
    // from the left end (when left is set).
    static void trim(std::string& text, bool left = true, bool right = true);

    // Splits at any character of delims. Runs of delimiters give no empty entries in the
    // middle and leading ones are skipped; a text ending in a delimiter ends with one empty
    // entry, and an empty text gives one empty entry. maxSplits 0 means no limit; otherwise
    // the last entry holds the rest of the text. With preserveDelims each run of delimiters
    // after an entry is kept as an entry of its own.
    static std::vector<std::string> split(const std::string& text, const std::string& delims,
                                          unsigned int maxSplits = 0, bool preserveDelims = false);
};
