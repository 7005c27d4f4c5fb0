// Inside the granny layer: what a read file keeps. Only platform/granny
// includes this header (it brings in tinygltf).
#pragma once

#include <tiny_gltf.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/granny/GrannyApi.h"
#include "platform/granny/GrannyModel.h"

namespace platform::granny {

// A raw texture's texels: every mip level as BGRA8888 rows.
struct TextureStore {
    std::vector<std::vector<uint8_t>> levels;
    std::vector<granny_texture_mip_level> mips;
    granny_texture_image image{};
    std::string fromFileName;
};

// The bytes of one glTF buffer view, checked against its buffer.
struct ByteRange {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

}  // namespace platform::granny

struct granny_file {
    std::vector<uint8_t> bytes;  // the whole file
    std::string fileName;
    tinygltf::Model gltf;
    // Records handed out through the file info; deques keep their addresses.
    std::deque<granny_texture> textures;
    std::deque<platform::granny::TextureStore> textureStores;
    std::vector<granny_texture*> texturePointers;
    granny_model_content models;  // skeletons, meshes, models and animations
    granny_file_info info{};
};

namespace platform::granny {

// The bytes of buffer view `index` of the file; false when the index, the
// buffer or the range does not lie inside what the file holds.
bool BufferViewBytes(const granny_file& file, int index, ByteRange& out);

// Writes one line to the layer's log ("Logs\debug_Granny.txt").
void LogRefusal(const std::string& fileName, const std::string& reason);

}  // namespace platform::granny
