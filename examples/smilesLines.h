// What the example programs share: the lines of a SMILES file ("SMILES name", name
// optional; empty lines and lines starting with "#" skipped) and the last message of
// the SMILES reader.
#ifndef ZYM_EXAMPLES_SMILESLINES_H
#define ZYM_EXAMPLES_SMILESLINES_H

#include <deque>
#include <istream>
#include <string>

#include "zym/kernel/kuMsg.h"

namespace zex {

// The last message the reader (project 29) sent, in its one-line form.
inline std::string readerMessage()
{
    const std::deque<ku_msgRecord>& log = ku_msgLog();
    for (size_t i = log.size(); i-- > 0;)
        if (log[i].project == 29) return ku_msgLine(log[i]);
    return "not read";
}

// Calls f(smiles, name) for every line of the stream that holds a molecule.
template <class F>
void forEachSmilesLine(std::istream& in, F f)
{
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const size_t blank = line.find_first_of(" \t", start);
        const std::string smiles = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        std::string name;
        if (blank != std::string::npos) {
            const size_t n = line.find_first_not_of(" \t", blank);
            if (n != std::string::npos) name = line.substr(n);
        }
        f(smiles, name);
    }
}

}  // namespace zex

#endif
