// What it costs much to learn about the faces, kept for the runs to come:
// which face file fontconfig chooses for a family (asking means loading its
// whole configuration first, dozens of XML files: a third of what a short
// run of the program cost) and which face size fits an Amiga font's line
// (a face set to one size after another, each measured). The answers are
// kept in memory for the run and in the user's cache folder for the runs
// after, as long as nothing they come from has changed.
#pragma once

#include <string>

// Fontconfig with its configuration loaded, for whoever asks it (this file,
// the font requester): loaded at the first question, freed at the end.
bool fontconfigReady();

// The face file for the family, in bold or not; empty when fontconfig has none.
std::string matchedFaceFile(const std::string &family, bool bold);

// The face size found before to fit the face in the file to a line of that
// many pixels; 0 when none was, or the file has changed since.
int knownFitSize(const std::string &file, int line);
void rememberFitSize(const std::string &file, int line, int size);

// Forgets what was learnt in this run, so that the next question reads the
// cache folder again: for a run whose environment names another one.
void forgetFaceAnswers();

// What decides the answers short of the files named in them: the versions
// of fontconfig, SDL_ttf, FreeType and HarfBuzz, fontconfig's environment,
// and when its configuration files and its font caches were last changed
// (installing a font runs fc-cache, which writes a new cache file). One line.
std::string faceCacheStamp();

// The cache text is a stamp line, then a line per answer: its key (fields
// without tabs or line ends, joined by tabs), a tab, and its value (fields
// the same way). The value
// of the key when the text's stamp is this one; empty otherwise.
std::string cachedValue(const std::string &cache, const std::string &stamp, const std::string &key);
// The cache text with the key's value put in (an earlier one replaced); a
// text of another stamp is started afresh.
std::string withCachedValue(const std::string &cache, const std::string &stamp, const std::string &key,
                            const std::string &value);
// A file's identity, size and change time, as cached beside what was learnt
// from it; "-" when it is not there.
std::string fileStamp(const std::string &path);
