// What both systems' child processes share: reading the child's last word.
#include "tools/capture/child/child.h"

// The last line of text in f that is not blank.
std::string LastTextLine(FILE* f)
{
    std::string last, line;
    if (!f || std::fseek(f, 0, SEEK_SET) != 0)
        return last;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\n' || c == '\r') {
            if (line.find_first_not_of(" \t") != std::string::npos)
                last = line;
            line.clear();
        } else {
            line += char(c);
        }
    }
    if (line.find_first_not_of(" \t") != std::string::npos)
        last = line;
    return last;
}
