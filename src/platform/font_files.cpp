#include "font_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <list>
#include <map>
#include <mutex>

#include "safe_file.h"

namespace {

struct MappedFile {
    const void *data = nullptr;
    size_t size = 0;
};

// Faces opened from a file share its mapping, which lives as long as the
// program: a face may be open until the end.
std::mutex filesLock;
std::map<std::string, MappedFile> &mappedFiles() {
    static std::map<std::string, MappedFile> files;
    return files;
}

MappedFile mapFile(const std::string &path) {
    MappedFile file;
    const int descriptor = openRegularFile(path.c_str(), true);
    if (descriptor < 0) return file;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && status.st_size > 0 && status.st_size <= INT_MAX) {
        void *data = mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (data != MAP_FAILED) {
            file.data = data;
            file.size = static_cast<size_t>(status.st_size);
        }
    }
    close(descriptor);
    return file;
}

struct SharedFace {
    std::string path;
    int size, style, hinting;
    HeldFace held;
    int holders;
};

// Those nobody holds stay open, the longest unused closed first.
constexpr int kIdleFaces = 8;

// Kept past the end of main: fonts are still closed by the destructors of
// other files' records.
std::mutex facesLock;
std::list<SharedFace> &sharedFaces() {
    static auto *faces = new std::list<SharedFace>;
    return *faces;
}

void closeIdleBeyond(int kept) {
    std::list<SharedFace> &faces = sharedFaces();
    int idle = static_cast<int>(std::count_if(faces.begin(), faces.end(), [](const SharedFace &f) { return f.holders == 0; }));
    for (auto face = faces.begin(); face != faces.end() && idle > kept;) {
        if (face->holders == 0) {
            TTF_CloseFont(face->held.face);
            face = faces.erase(face);
            --idle;
        } else {
            ++face;
        }
    }
}

}  // namespace

int faceLineHeight(TTF_Font *face) {
    int deepest = 0;
    TTF_SizeText(face, "Mgjpqy()[]|_", nullptr, &deepest);
    return std::max(TTF_FontHeight(face), deepest);
}

const HeldFace *holdFace(const std::string &path, int size, int style, int hinting) {
    std::lock_guard<std::mutex> hold(facesLock);
    std::list<SharedFace> &faces = sharedFaces();
    for (auto face = faces.begin(); face != faces.end(); ++face) {
        if (face->path == path && face->size == size && face->style == style && face->hinting == hinting) {
            ++face->holders;
            // The latest used goes last, to be closed last when idle.
            faces.splice(faces.end(), faces, face);
            return &faces.back().held;
        }
    }
    TTF_Font *face = openFaceFile(path, size);
    if (face == nullptr) return nullptr;
    TTF_SetFontHinting(face, hinting);
    TTF_SetFontStyle(face, style);
    int average = 0;
    TTF_SizeText(face, "n", &average, nullptr);
    faces.push_back({path, size, style, hinting, {face, faceLineHeight(face), average}, 1});
    return &faces.back().held;
}

void releaseFace(TTF_Font *face) {
    if (face == nullptr) return;
    std::lock_guard<std::mutex> hold(facesLock);
    for (SharedFace &shared : sharedFaces()) {
        if (shared.held.face == face && shared.holders > 0) {
            --shared.holders;
            break;
        }
    }
    closeIdleBeyond(kIdleFaces);
}

TTF_Font *openFaceFile(const std::string &path, int size) {
    MappedFile file;
    {
        std::lock_guard<std::mutex> hold(filesLock);
        auto found = mappedFiles().find(path);
        if (found == mappedFiles().end()) found = mappedFiles().emplace(path, mapFile(path)).first;
        file = found->second;
    }
    // A file that cannot be mapped is still opened the ordinary way.
    if (file.data == nullptr) return TTF_OpenFont(path.c_str(), size);
    SDL_RWops *memory = SDL_RWFromConstMem(file.data, static_cast<int>(file.size));
    if (memory == nullptr) return nullptr;
    return TTF_OpenFontRW(memory, 1, size);
}
