// mkcatalog: builds a message catalog (IFF FORM CTLG) from a text file.
//
//     mkcatalog SOURCE OUTPUT
//
// The source is UTF-8 text, one statement per line:
//
//     # a comment (so is a blank line)
//     language deutsch
//     version 1.2
//     96 "Getrennt"
//     105 "Fehler"
//
// "language" names the catalog's language and must come once, before the
// strings. "version" is optional (default 1.0) and goes into the catalog's
// version string together with OUTPUT's file name. Every other line is a
// decimal string ID (0 to 2147483647), blanks, and the text in double quotes
// with the escapes \n, \t, \\ and \". Each ID may appear once. Texts are
// stored in ISO 8859-1, as the program shows them; a character outside it is
// an error.
//
// Errors are reported as "SOURCE:LINE: message" and nothing is written.
// Exit status 0 when the catalog was written, 1 otherwise.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace {

constexpr uint32_t kCodesetIso8859_1 = 4;  // its IANA MIBenum

struct Source {
    std::string language;
    std::string version = "1.0";
    std::map<uint32_t, std::string> strings;
};

struct Problem {
    size_t line;
    std::string message;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string &text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// UTF-8 to ISO 8859-1; false for a character outside it or broken UTF-8.
bool toLatin1(const std::string &utf8, std::string &latin1) {
    latin1.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            latin1 += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// The quoted text at the start of rest, escapes resolved; false with a reason.
bool parseQuoted(const std::string &rest, std::string &text, std::string &reason) {
    if (rest.empty() || rest[0] != '"') {
        reason = "the text must be in double quotes";
        return false;
    }
    std::string raw;
    size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
        if (rest[i] != '\\') {
            raw += rest[i];
            continue;
        }
        if (++i == rest.size()) break;
        switch (rest[i]) {
        case 'n': raw += '\n'; break;
        case 't': raw += '\t'; break;
        case '\\': raw += '\\'; break;
        case '"': raw += '"'; break;
        default:
            reason = std::string("unknown escape \\") + rest[i];
            return false;
        }
    }
    if (i >= rest.size()) {
        reason = "the text has no closing quote";
        return false;
    }
    if (!trimmed(rest.substr(i + 1)).empty()) {
        reason = "something follows the closing quote";
        return false;
    }
    if (!toLatin1(raw, text)) {
        reason = "the text is not UTF-8 of ISO 8859-1 characters";
        return false;
    }
    return true;
}

bool parseId(const std::string &word, uint32_t &id) {
    if (word.empty() || word.size() > 10) return false;
    uint64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0x7FFFFFFF) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

bool parseLine(const std::string &line, Source &source, std::string &reason) {
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') return true;
    const size_t blank = text.find_first_of(" \t");
    const std::string word = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : trimmed(text.substr(blank));
    if (word == "language") {
        if (!source.language.empty()) {
            reason = "a second language line";
            return false;
        }
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos) {
            reason = "the language must be one word";
            return false;
        }
        source.language = rest;
        return true;
    }
    if (word == "version") {
        if (rest.empty()) {
            reason = "the version is missing";
            return false;
        }
        source.version = rest;
        return true;
    }
    uint32_t id = 0;
    if (!parseId(word, id)) {
        reason = "\"" + word + "\" is neither a keyword nor a string ID";
        return false;
    }
    if (source.language.empty()) {
        reason = "the language line must come before the strings";
        return false;
    }
    std::string value;
    if (!parseQuoted(rest, value, reason)) return false;
    if (!source.strings.emplace(id, value).second) {
        reason = "ID " + word + " appears twice";
        return false;
    }
    return true;
}

bool readSource(const char *path, Source &source, Problem &problem) {
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        problem = {0, std::strerror(errno)};
        return false;
    }
    std::string line;
    size_t number = 0;
    bool ok = true;
    int c = 0;
    while (ok && c != EOF) {
        line.clear();
        while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
        if (c == EOF && line.empty()) break;
        ++number;
        std::string reason;
        if (!parseLine(line, source, reason)) {
            problem = {number, reason};
            ok = false;
        }
    }
    if (ok && std::ferror(file)) {
        problem = {number, "cannot be read"};
        ok = false;
    }
    std::fclose(file);
    if (ok && source.language.empty()) {
        problem = {number, "there is no language line"};
        ok = false;
    }
    return ok;
}

void appendId(std::vector<uint8_t> &out, const char *id) { out.insert(out.end(), id, id + 4); }

void appendLong(std::vector<uint8_t> &out, uint32_t value) {
    uint8_t bytes[4];
    storeBigEndian32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// A chunk's size word leaves out the pad byte that keeps the next chunk even.
void appendChunk(std::vector<uint8_t> &out, const char *id, const std::vector<uint8_t> &data) {
    appendId(out, id);
    appendLong(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) out.push_back(0);
}

std::vector<uint8_t> terminated(const std::string &text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> buildCatalog(const Source &source, const std::string &catalogName) {
    std::vector<uint8_t> codeset;
    appendLong(codeset, kCodesetIso8859_1);
    codeset.resize(32, 0);

    // Each text with its NUL, its length counting the NUL, padded to four bytes.
    std::vector<uint8_t> strings;
    for (const auto &entry : source.strings) {
        appendLong(strings, entry.first);
        appendLong(strings, static_cast<uint32_t>(entry.second.size() + 1));
        strings.insert(strings.end(), entry.second.begin(), entry.second.end());
        strings.push_back(0);
        while (strings.size() % 4 != 0) strings.push_back(0);
    }

    std::vector<uint8_t> form;
    appendId(form, "CTLG");
    appendChunk(form, "FVER", terminated("$VER: " + catalogName + " " + source.version));
    appendChunk(form, "LANG", terminated(source.language));
    appendChunk(form, "CSET", codeset);
    appendChunk(form, "STRS", strings);

    std::vector<uint8_t> file;
    appendId(file, "FORM");
    appendLong(file, static_cast<uint32_t>(form.size()));
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

bool writeFile(const char *path, const std::vector<uint8_t> &bytes) {
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 1;
    }
    Source source;
    Problem problem;
    if (!readSource(argv[1], source, problem)) {
        std::fprintf(stderr, "%s:%zu: %s\n", argv[1], problem.line, problem.message.c_str());
        return 1;
    }
    const char *slash = std::strrchr(argv[2], '/');
    const std::string catalogName = slash != nullptr ? slash + 1 : argv[2];
    if (!writeFile(argv[2], buildCatalog(source, catalogName))) {
        std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
