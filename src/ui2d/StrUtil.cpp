/*
 * Trims a string in place and cuts a string into a vector of copied pieces. Neither operation
 * keeps anything between calls, so a result depends on the arguments alone.
 */
#include "ui2d/StrUtil.h"

const std::string StrUtil::BLANK;

namespace {
const char kTrimSet[] = " \t\r";
}

void StrUtil::trim(std::string& text, bool left, bool right) {
    if (right) {
        // When the text holds only trimmed characters, last is npos and everything from 0 on is
        // erased. A newline is not in the set, so it stops the trimming.
        std::string::size_type last = text.find_last_not_of(kTrimSet);
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (left) text.erase(0, text.find_first_not_of(kTrimSet));
}

std::vector<std::string> StrUtil::split(const std::string& text, const std::string& delims, unsigned int maxSplits,
                                        bool preserveDelims) {
    std::vector<std::string> entries;
    entries.reserve(maxSplits ? maxSplits + 1 : 10);
    const std::string::size_type size = text.size();
    std::string::size_type start = 0;
    unsigned int splits = 0;
    std::string::size_type pos;
    do {
        // start never passes the end of the text: a text that ends in delimiters leaves it
        // at the end, where the rest to add is the empty entry.
        pos = text.find_first_of(delims, start);
        // True only for a leading run, as later passes start past the delimiters. Skipping it
        // still counts as a split: ",a,b" with maxSplits 1 gives the single entry "a,b".
        if (pos == start) {
            start = pos + 1;
        } else if (pos == std::string::npos || (maxSplits && splits == maxSplits)) {
            entries.push_back(text.substr(start));
            break;
        } else {
            entries.push_back(text.substr(start, pos - start));
            if (preserveDelims) {
                std::string::size_type runEnd = text.find_first_not_of(delims, pos);
                entries.push_back(runEnd == std::string::npos ? text.substr(pos) : text.substr(pos, runEnd - pos));
            }
            start = pos + 1;
        }
        start = text.find_first_not_of(delims, start);
        if (start == std::string::npos) start = size;
        ++splits;
    } while (pos != std::string::npos);
    return entries;
}
