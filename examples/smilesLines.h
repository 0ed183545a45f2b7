// What the example programs share about their input: the lines of a SMILES file
// ("SMILES name", name optional; empty lines and lines starting with "#" skipped),
// read with a bound on their length, text made safe to print, and the last message
// of the SMILES reader.
#ifndef ZYM_EXAMPLES_SMILESLINES_H
#define ZYM_EXAMPLES_SMILESLINES_H

#include <cstdio>
#include <deque>
#include <istream>
#include <string>

#include "zymmodel.h"

namespace zex {

// The longest line read: the reader refuses a longer SMILES anyway, and the bound
// keeps an input without line ends from filling the memory.
constexpr std::size_t maxLineLength = dm_SMILES_MAX_LENGTH;

// One line that holds a molecule.
struct SmilesLine {
    long number = 0;  // 1 for the first line of the input
    std::string smiles;
    std::string name;  // the rest of the line after the blanks that end the SMILES
};

// The text with every byte that cannot be shown as it is (control bytes, and bytes
// that are no part of a well-formed UTF-8 sequence) written as \xHH; tabs stay.
inline std::string printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                escape(c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of a well-formed sequence starting here (0 when there is none).
        std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            const bool second = k == 1;
            const unsigned char low = second && c == 0xE0 ? 0xA0 : second && c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = second && c == 0xED ? 0x9F : second && c == 0xF4 ? 0x8F : 0xBF;
            if (next < low || next > high) length = 0;
        }
        if (length == 0) {
            escape(c);
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// The last message the reader (project 29) sent, in its one-line form.
inline std::string readerMessage()
{
    const std::deque<ku_msgRecord>& log = ku_msgLog();
    for (std::size_t i = log.size(); i-- > 0;)
        if (log[i].project == 29) return ku_msgLine(log[i]);
    return "not read";
}

// Calls f(line) for every line of the stream that holds a molecule, and
// tooLong(number) for every line longer than maxLineLength: such a line is read to
// its end and skipped, keeping no more than the bound in memory. Either answers
// false to stop the reading.
template <class F, class G>
void forEachSmilesLine(std::istream& in, F f, G tooLong)
{
    std::streambuf* buffer = in.rdbuf();
    std::string line;
    long number = 0;
    for (;;) {
        line.clear();
        bool over = false;
        int c;
        // One character more than the bound is kept, for a carriage return that
        // ends the line; an over-long line is reported as soon as it is seen.
        while ((c = buffer->sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
            if (over) continue;
            line += static_cast<char>(c);
            if (line.size() > maxLineLength + 1 || (line.size() == maxLineLength + 1 && c != '\r')) {
                over = true;
                if (!tooLong(number + 1)) return;
            }
        }
        if (c == std::char_traits<char>::eof() && line.empty() && !over) break;
        ++number;
        if (over) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const std::size_t blank = line.find_first_of(" \t", start);
        SmilesLine item;
        item.number = number;
        item.smiles = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        if (blank != std::string::npos) {
            const std::size_t n = line.find_first_not_of(" \t", blank);
            if (n != std::string::npos) item.name = line.substr(n);
        }
        if (!f(item)) return;
    }
}

}  // namespace zex

#endif
