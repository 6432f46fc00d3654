#include "face_cache.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "config_files.h"
#include "safe_file.h"

namespace {

// The number goes up whenever what an answer means changes (how a fit is
// found, say): a cache of an older program is then started afresh.
constexpr const char *kHeader = "face cache 1 ";
constexpr const char *kCacheName = "faces";
constexpr size_t kCacheLimit = 64 * 1024;

std::string environmentValue(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string folderOr(const char *variable, const std::string &fallback) {
    const std::string value = environmentValue(variable);
    return !value.empty() && value[0] == '/' ? value : fallback;
}

// A field of a key or a value.
bool fitsAField(const std::string &text) { return text.find_first_of("\t\n") == std::string::npos; }

std::string askFontconfig(const std::string &family, bool bold) {
    if (!fontconfigReady()) return {};
    FcPattern *pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8 *path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char *>(path);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// The cache is trusted only in a folder nobody else may change: what it
// names is opened as a face.
std::string readCache() {
    const std::string folder = cacheFolder();
    if (checkFolder(folder.c_str()) != FolderTrust::kPrivate) return {};
    std::vector<unsigned char> bytes;
    if (!readWholeFile((folder + "/" + kCacheName).c_str(), kCacheLimit, false, &bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

void writeCache(const std::string &cache) {
    const std::string folder = cacheFolder();
    if (cache.size() > kCacheLimit || !makePrivateFolders(folder)) return;
    (void)writeWholeFile((folder + "/" + kCacheName).c_str(), cache.data(), cache.size(), 0600);
}

// The cache of this run: read at the first question, written at each new answer.
class FaceCache {
public:
    void forget() {
        loaded_ = false;
        stamp_.clear();
        text_.clear();
        matches.clear();
    }
    std::map<std::string, std::string> matches;  // of this run, found or not

    std::string value(const std::string &key) {
        load();
        return cachedValue(text_, stamp_, key);
    }
    void remember(const std::string &key, const std::string &value) {
        if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos || value.empty()) return;
        load();
        text_ = withCachedValue(text_, stamp_, key, value);
        writeCache(text_);
    }

private:
    void load() {
        if (loaded_) return;
        loaded_ = true;
        stamp_ = faceCacheStamp();
        text_ = readCache();
    }
    bool loaded_ = false;
    std::string stamp_, text_;
};

std::mutex cacheLock;
FaceCache &faceCache() {
    static FaceCache cache;
    return cache;
}

// A value of a file's stamp, a tab and what was learnt from it; empty when
// the file is no longer that one.
std::string stillTrue(const std::string &value, const std::string &file) {
    const size_t tab = value.find('\t');
    if (tab == std::string::npos || value.compare(0, tab, fileStamp(file)) != 0) return {};
    return value.substr(tab + 1);
}

}  // namespace

// Fontconfig's configuration lives until the end; it is freed then so that
// nothing of it looks lost. The faces opened stand on their files alone.
bool fontconfigReady() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

std::string fileStamp(const std::string &path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return "-";
    return std::to_string(static_cast<long long>(status.st_ino)) + "," +
           std::to_string(static_cast<long long>(status.st_size)) + "," +
           std::to_string(static_cast<long long>(status.st_mtim.tv_sec)) + "." +
           std::to_string(static_cast<long long>(status.st_mtim.tv_nsec));
}

std::string faceCacheStamp() {
    const std::string home = environmentValue("HOME");
    const std::string config = folderOr("XDG_CONFIG_HOME", home + "/.config") + "/fontconfig";
    const std::string data = folderOr("XDG_DATA_HOME", home + "/.local/share");
    const std::string cache = folderOr("XDG_CACHE_HOME", home + "/.cache") + "/fontconfig";
    const SDL_version *ttf = TTF_Linked_Version();
    int freetype[3] = {}, harfbuzz[3] = {};
    TTF_GetFreeTypeVersion(&freetype[0], &freetype[1], &freetype[2]);
    TTF_GetHarfBuzzVersion(&harfbuzz[0], &harfbuzz[1], &harfbuzz[2]);
    std::string stamp = std::to_string(FcGetVersion()) + " " + std::to_string(ttf->major) + "." +
                        std::to_string(ttf->minor) + "." + std::to_string(ttf->patch);
    for (const int *version : {freetype, harfbuzz}) {
        stamp += " " + std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]);
    }
    for (const char *variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME"}) {
        stamp += " " + environmentValue(variable);
    }
    std::vector<std::string> watched = {"/etc/fonts",
                                        "/etc/fonts/fonts.conf",
                                        "/etc/fonts/conf.d",
                                        "/usr/share/fontconfig/conf.avail",
                                        config,
                                        config + "/fonts.conf",
                                        config + "/conf.d",
                                        home + "/.fonts.conf",
                                        home + "/.fonts.conf.d",
                                        home + "/.fonts",
                                        data + "/fonts",
                                        "/usr/share/fonts",
                                        "/usr/local/share/fonts",
                                        "/var/cache/fontconfig",
                                        cache};
    for (const char *variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH"}) {
        const std::string path = environmentValue(variable);
        if (!path.empty()) watched.push_back(path);
    }
    for (const std::string &path : watched) stamp += " " + fileStamp(path);
    for (char &c : stamp) {
        if (c == '\n' || c == '\t') c = ' ';
    }
    return stamp;
}

std::string cachedValue(const std::string &cache, const std::string &stamp, const std::string &key) {
    std::istringstream lines(cache);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader + stamp) return {};
    const std::string prefix = key + "\t";
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    return {};
}

std::string withCachedValue(const std::string &cache, const std::string &stamp, const std::string &key,
                            const std::string &value) {
    std::string result = kHeader + stamp + "\n";
    std::istringstream lines(cache);
    std::string line;
    const std::string prefix = key + "\t";
    if (std::getline(lines, line) && line == kHeader + stamp) {
        while (std::getline(lines, line)) {
            if (!line.empty() && line.compare(0, prefix.size(), prefix) != 0) result += line + "\n";
        }
    }
    if (key.find('\n') == std::string::npos && value.find('\n') == std::string::npos) result += prefix + value + "\n";
    return result;
}

void forgetFaceAnswers() {
    std::lock_guard<std::mutex> hold(cacheLock);
    faceCache().forget();
}

std::string matchedFaceFile(const std::string &family, bool bold) {
    std::lock_guard<std::mutex> hold(cacheLock);
    std::map<std::string, std::string> &known = faceCache().matches;
    const std::string key = std::string("match\t") + (bold ? "bold" : "plain") + "\t" + family;
    const auto found = known.find(key);
    if (found != known.end()) return found->second;
    const std::string cached = faceCache().value(key);
    const size_t tab = cached.find('\t');
    std::string file = tab != std::string::npos ? cached.substr(tab + 1) : "";
    if (file.empty() || file[0] != '/' || stillTrue(cached, file).empty()) {
        file = askFontconfig(family, bold);
        if (!file.empty() && fitsAField(family) && fitsAField(file)) faceCache().remember(key, fileStamp(file) + "\t" + file);
    }
    known.emplace(key, file);
    return file;
}

int knownFitSize(const std::string &file, int line) {
    std::lock_guard<std::mutex> hold(cacheLock);
    const std::string size = stillTrue(faceCache().value("fit\t" + file + "\t" + std::to_string(line)), file);
    const int value = std::atoi(size.c_str());
    return value > 0 && value <= line ? value : 0;
}

void rememberFitSize(const std::string &file, int line, int size) {
    if (size <= 0 || !fitsAField(file)) return;
    std::lock_guard<std::mutex> hold(cacheLock);
    faceCache().remember("fit\t" + file + "\t" + std::to_string(line), fileStamp(file) + "\t" + std::to_string(size));
}
