// Model import through assimp within the model limits: chosen importers only, regular files
// only.
#include <assimp/BaseImporter.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/Importer.hpp>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "regular_file.h"
#include <marzipan/gfx3d.h>

namespace {

std::mutex formats_lock;
std::string& formats() {
    static std::string list = GFX3D_MODEL_FORMATS_DEFAULT;
    return list;
}

// True when one of the importer's extensions ("obj", "ply stl") is in the list (or the list
// is "*").
bool listed(const std::string& list, const char* importer_extensions) {
    std::istringstream wanted(list);
    for (std::string w; wanted >> w;) {
        if (w == "*") return true;
        std::istringstream own(importer_extensions ? importer_extensions : "");
        for (std::string e; own >> e;)
            if (e == w) return true;
    }
    return false;
}

// A regular file opened for reading.
class RegularFileStream : public Assimp::IOStream {
  public:
    explicit RegularFileStream(std::FILE* file) : file_(file) {}
    ~RegularFileStream() override { std::fclose(file_); }
    size_t Read(void* buffer, size_t size, size_t count) override {
        return std::fread(buffer, size, count, file_);
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        const int whence = origin == aiOrigin_SET   ? SEEK_SET
                           : origin == aiOrigin_CUR ? SEEK_CUR
                                                    : SEEK_END;
        if (offset > size_t(LONG_MAX) && origin == aiOrigin_SET) return aiReturn_FAILURE;
        return std::fseek(file_, long(offset), whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    size_t Tell() const override {
        const long at = std::ftell(file_);
        return at < 0 ? 0 : size_t(at);
    }
    size_t FileSize() const override {
        struct stat st;
        return fstat(fileno(file_), &st) == 0 ? size_t(st.st_size) : 0;
    }
    void Flush() override {}

  private:
    std::FILE* file_;
};

// assimp's default file system, except that only regular files open, without blocking.
class RegularFileSystem : public Assimp::DefaultIOSystem {
  public:
    Assimp::IOStream* Open(const char* file, const char* mode) override {
        if (!file || !mode || mode[0] != 'r') return nullptr;  // importers only read
        std::FILE* f = gfx_detail::fopen_regular_file(file);
        return f ? new RegularFileStream(f) : nullptr;
    }
    bool Exists(const char* file) const override { return gfx_detail::is_regular_file(file); }
};

void keep_listed_importers(Assimp::Importer& importer) {
    std::string list;
    {
        std::lock_guard<std::mutex> hold(formats_lock);
        list = formats();
    }
    for (size_t i = importer.GetImporterCount(); i-- > 0;) {
        const aiImporterDesc* info = importer.GetImporterInfo(i);
        if (info && listed(list, info->mFileExtensions)) continue;
        // Unregistering hands the importer back to the caller.
        Assimp::BaseImporter* unlisted = importer.GetImporter(i);
        importer.UnregisterLoader(unlisted);
        delete unlisted;
    }
}

// An estimate, in steps of about 10 ns, of the work assimp's post-processing does on a mesh as
// the importer made it, for the two steps whose work does not follow the file's size:
// - Polygons of k > 4 corners are triangulated by ear clipping, about k * k steps each.
// - Joining identical vertices, smoothing normals and tangents look up, for every vertex, all
//   vertices whose distance along one fixed direction lies within a small tolerance (the
//   bounding box's diagonal / 10,000, assimp's own), then test each of them: a mesh whose
//   vertices crowd into one slab costs the square of their number. Triangulation gives every
//   triangle vertices of its own, at most three times as many, so the lookups are counted nine
//   times over where a face has more than three corners.
uint64_t post_processing_steps(const aiMesh* m) {
    uint64_t steps = 0;
    bool polygons = false;
    for (unsigned f = 0; m->mFaces && f < m->mNumFaces; f++) {
        const uint64_t k = m->mFaces[f].mNumIndices;
        polygons |= k > 3;
        if (k > 4) steps += k * k;
    }
    if (!m->mVertices || m->mNumVertices == 0) return steps;
    // assimp's spatial sort direction, normalised.
    const double nx = 0.8523, ny = 0.0912, nz = 0.0251;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    std::vector<double> along;
    along.reserve(m->mNumVertices);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double farthest = 0;
    for (unsigned i = 0; i < m->mNumVertices; i++) {
        const aiVector3D& p = m->mVertices[i];
        const double c[3] = {p.x, p.y, p.z};
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) continue;
        for (int a = 0; a < 3; a++) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
        along.push_back((c[0] * nx + c[1] * ny + c[2] * nz) / length);
        farthest = std::max(farthest, std::fabs(along.back()));
    }
    if (along.empty()) return steps;
    const double diagonal =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // Identical positions are looked up within a few units of single precision.
    const double tolerance = std::max(diagonal * 1e-4, farthest * 1e-6);
    std::sort(along.begin(), along.end());
    uint64_t lookups = 0;
    for (size_t i = 0, first = 0, end = 0; i < along.size(); i++) {
        while (along[first] < along[i] - tolerance) first++;
        if (end < i) end = i;
        while (end < along.size() && along[end] <= along[i] + tolerance) end++;
        lookups += end - first;
    }
    return steps + (polygons ? 9 : 1) * lookups;
}

// The post-processing may take 2^24 steps (about 0.2 s) and 256 more for each vertex and face
// corner of the file.
bool within_budget(const aiScene* scene, std::string* reason) {
    uint64_t steps = 0, elements = 0;
    for (unsigned i = 0; scene->mMeshes && i < scene->mNumMeshes; i++) {
        const aiMesh* m = scene->mMeshes[i];
        if (!m) continue;
        steps += post_processing_steps(m);
        elements += m->mNumVertices;
        for (unsigned f = 0; m->mFaces && f < m->mNumFaces; f++)
            elements += m->mFaces[f].mNumIndices;
    }
    const uint64_t budget = (uint64_t(1) << 24) + 256 * elements;
    if (steps <= budget) return true;
    *reason = "the model would take too long to prepare (" + std::to_string(steps) + " steps for " +
              std::to_string(elements) + " vertices and corners)";
    return false;
}

}  // namespace

void gfx3d_set_model_formats(const char* extensions) {
    std::lock_guard<std::mutex> hold(formats_lock);
    formats() = extensions ? extensions : GFX3D_MODEL_FORMATS_DEFAULT;
}

const aiScene* gfx3d_import_scene(const char* model_path, unsigned flags) {
    // The importer asserts on a null path instead of failing.
    if (!model_path) {
        std::printf("obj import failed: %s\n", "no file name");
        return nullptr;
    }
    Assimp::Importer importer;
    keep_listed_importers(importer);
    importer.SetIOHandler(new RegularFileSystem);  // the importer owns it
    // The file is read as the importer makes it, measured, and only then post-processed: the
    // same scene as one ReadFile with the flags, which applies them in the same way.
    if (!importer.ReadFile(model_path, 0)) {
        std::printf("obj import failed: %s\n", importer.GetErrorString());
        return nullptr;
    }
    std::string too_costly;
    if (!within_budget(importer.GetScene(), &too_costly)) {
        std::printf("obj import failed: %s\n", too_costly.c_str());
        return nullptr;
    }
    if (flags && !importer.ApplyPostProcessing(flags)) {
        std::printf("obj import failed: %s\n", importer.GetErrorString());
        return nullptr;
    }
    // The scene outlives the importer; aiReleaseImport releases it.
    return importer.GetOrphanedScene();
}
