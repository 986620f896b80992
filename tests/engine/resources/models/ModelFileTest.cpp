// Model files: round trips through the writer and the reader for every vertex form, both versions and
// both index widths; the rejection table; and what the model and the model manager make of a file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "ModelFixture.h"
#include "engine/core/Error.h"
#include "engine/files/FileBinary.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/VertexBuffer.h"
#include "engine/resources/AnimationControl.h"
#include "engine/resources/Model.h"
#include "engine/resources/ModelFile.h"
#include "engine/resources/ShaderDescriptor.h"
#include "engine/resources/ShaderUser.h"
#include "engine/resources/Skeleton.h"
#include "tools/models/ModelFileWriter.h"

namespace CorvantisEngine::modeltest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The three vertex layouts a model file holds: one set of static vertices, vertices for every
// frame, or skinned vertices driven by bones.
enum class Form { kStatic, kFrames, kSkinned };

// Builds a model of the given form with 4 vertices and indexCount indices. Index i is (7i + i/3)
// mod 4, so every index stays below the vertex count; for i = 5 that is (35 + 1) mod 4 = 0.
ModelFileData MakeModel(Form form, std::uint32_t version, std::uint32_t indexCount) {
  ModelFileData data;
  data.version = version;
  data.vertexCount = 4;
  data.flags = kModelTriangleList | kModelVisible | kModelLit;
  data.frameCount = 1;
  if (form == Form::kStatic) {
    data.flags |= kModelStatic;
  } else if (form == Form::kFrames) {
    data.flags |= kModelFrames;
    data.frameCount = 3;
    data.speed = 12.5f;
  } else {
    data.flags |= kModelSkinned;
    data.frameCount = 2;
    data.speed = 4.0f;
  }
  for (std::uint32_t i = 0; i < indexCount; ++i) {
    data.indices.push_back((i * 7 + i / 3) % 4);
  }
  if (form != Form::kSkinned) {
    // The frame form needs one record per vertex per frame: 4 × 3 = 12.
    const std::uint32_t records = form == Form::kStatic ? 4 : 12;
    for (std::uint32_t i = 0; i < records; ++i) {
      ModelFileVertex v;
      const auto f = static_cast<float>(i);
      v.position = Vector3(f, f * 2, -f);
      v.normal = Vector3(0, f, 1);
      v.u = f * 0.125f;
      v.v = 1.0f - f * 0.125f;
      data.vertices.push_back(v);
    }
  } else {
    // Pivots are set only for version 202, since the round trip expects a zero pivot from a
    // version 201 file.
    for (std::uint16_t b = 0; b < 2; ++b) {
      ModelFileBone bone;
      bone.excludedFromBounds = static_cast<std::uint8_t>(b);
      bone.name = b == 0 ? "hip" : "knee";
      bone.pivot = version == 202 ? Vector3(0.5f * b, 1, 2) : Vector3();
      bone.boxMin = Vector3(-1, -2, -3);
      bone.boxMax = Vector3(1, 2, 3);
      // The two values sit near both ends of the 16-bit range: 100 or 101, and 60000 or 59999.
      bone.valueA = static_cast<std::uint16_t>(100 + b);
      bone.valueB = static_cast<std::uint16_t>(60000 - b);
      data.bones.push_back(bone);
    }
    // Poses are 10 floats per bone per frame: 2 bones × 2 frames × 10 = 40. The value at position
    // 6 of each group of 10 is 1.
    for (int i = 0; i < 2 * 2 * 10; ++i) {
      data.poses.push_back(i % 10 == 6 ? 1.0f : 0.01f * static_cast<float>(i));
    }
    // Vertex i gets i + 1 influences, from 1 to 4, alternating between bones 0 and 1. Each is
    // weighted 1/(i + 1), so the weights of a vertex sum to 1.
    for (std::uint32_t i = 0; i < 4; ++i) {
      ModelFileSkinnedVertex v;
      v.u = 0.25f * static_cast<float>(i);
      v.v = 0.5f;
      for (std::uint32_t k = 0; k <= i; ++k) {
        ModelFileInfluence influence;
        influence.bone = static_cast<std::uint16_t>(k % 2);
        influence.weight = 1.0f / static_cast<float>(i + 1);
        influence.normal = Vector3(0, 0, 1);
        influence.position = Vector3(static_cast<float>(k), 1, 2);
        v.influences.push_back(influence);
      }
      data.skinnedVertices.push_back(v);
    }
  }
  // The frame form gets one box per frame; the other forms get a single box.
  const std::uint32_t boxes = form == Form::kFrames ? 3 : 1;
  for (std::uint32_t i = 0; i < boxes; ++i) {
    data.boxes.push_back(ModelFileBox{Vector3(-1, -1, -1) * static_cast<float>(i + 1),
                                      Vector3(1, 1, 1) * static_cast<float>(i + 1)});
  }
  return data;
}

Bytes Encode(const ModelFileData& data) {
  Bytes bytes;
  // A refused encode is reported as a test failure, but the bytes are still returned.
  EXPECT_TRUE(tools::EncodeModelFile(data, bytes));
  return bytes;
}

void Decode(const Bytes& bytes, ModelFileData& out, std::uint32_t extraFlags = 0) {
  // Reads from memory under the name "m.mdl", the name the rejection messages quote. extraFlags
  // are handed to the reader as the caller's flags.
  FileBinary file(nullptr, "m.mdl", false, false, true, static_cast<std::uint32_t>(bytes.size()),
                  bytes.data());
  ReadModelFile(file, "m.mdl", extraFlags, out);
}

// Floats are compared exactly, so values must come back bit for bit. Only the fields listed here
// are compared.
void ExpectSame(const ModelFileData& a, const ModelFileData& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.frameCount, b.frameCount);
  EXPECT_EQ(a.speed, b.speed);
  EXPECT_EQ(a.indices, b.indices);
  EXPECT_EQ(a.vertexCount, b.vertexCount);
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (std::size_t i = 0; i < a.vertices.size(); ++i) {
    EXPECT_EQ(a.vertices[i].position, b.vertices[i].position);
    EXPECT_EQ(a.vertices[i].normal, b.vertices[i].normal);
    EXPECT_EQ(a.vertices[i].u, b.vertices[i].u);
    EXPECT_EQ(a.vertices[i].v, b.vertices[i].v);
  }
  ASSERT_EQ(a.bones.size(), b.bones.size());
  for (std::size_t i = 0; i < a.bones.size(); ++i) {
    EXPECT_EQ(a.bones[i].name, b.bones[i].name);
    EXPECT_EQ(a.bones[i].excludedFromBounds, b.bones[i].excludedFromBounds);
    EXPECT_EQ(a.bones[i].pivot, b.bones[i].pivot);
    EXPECT_EQ(a.bones[i].boxMax, b.bones[i].boxMax);
    EXPECT_EQ(a.bones[i].valueA, b.bones[i].valueA);
    EXPECT_EQ(a.bones[i].valueB, b.bones[i].valueB);
  }
  EXPECT_EQ(a.poses, b.poses);
  ASSERT_EQ(a.skinnedVertices.size(), b.skinnedVertices.size());
  for (std::size_t i = 0; i < a.skinnedVertices.size(); ++i) {
    ASSERT_EQ(a.skinnedVertices[i].influences.size(), b.skinnedVertices[i].influences.size());
    EXPECT_EQ(a.skinnedVertices[i].u, b.skinnedVertices[i].u);
    for (std::size_t k = 0; k < a.skinnedVertices[i].influences.size(); ++k) {
      EXPECT_EQ(a.skinnedVertices[i].influences[k].bone, b.skinnedVertices[i].influences[k].bone);
      EXPECT_EQ(a.skinnedVertices[i].influences[k].weight, b.skinnedVertices[i].influences[k].weight);
      EXPECT_EQ(a.skinnedVertices[i].influences[k].position, b.skinnedVertices[i].influences[k].position);
    }
  }
  ASSERT_EQ(a.boxes.size(), b.boxes.size());
  for (std::size_t i = 0; i < a.boxes.size(); ++i) {
    EXPECT_EQ(a.boxes[i].min, b.boxes[i].min);
    EXPECT_EQ(a.boxes[i].max, b.boxes[i].max);
  }
}

class ModelFileTest : public ModelFixture {};

TEST_F(ModelFileTest, RoundTripsEveryFormVersionAndIndexWidth) {
  for (Form form : {Form::kStatic, Form::kFrames, Form::kSkinned}) {
    for (std::uint32_t version : {201u, 202u}) {
      // The model's index buffer must be narrow for 65535 indices and wide for 65536.
      for (std::uint32_t indexCount : {65535u, 65536u}) {
        SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << " version " << version
                                        << " indices " << indexCount);
        const ModelFileData written = MakeModel(form, version, indexCount);
        const Bytes bytes = Encode(written);
        // The first four bytes, read little-endian, must equal the whole encoded size.
        const std::uint32_t length = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
        EXPECT_EQ(length, bytes.size());
        ModelFileData read;
        ASSERT_NO_THROW(Decode(bytes, read));
        ExpectSame(read, written);

        // And as a model.
        WriteData("round.mdl", bytes);
        // MakeModel sets the triangle-list flag, so strip is 0 and the primitives are indices / 3,
        // for example 65535 / 3 = 21845.
        std::unique_ptr<Model> model(new Model(models_->GetServices(), "round.mdl", nullptr, 0));
        EXPECT_EQ(model->indexBuffer->IsWide(), indexCount == 65536);
        EXPECT_EQ(model->indexBuffer->GetIndexCount(), indexCount);
        EXPECT_EQ(model->primitiveCount, indexCount / 3);
        EXPECT_EQ(model->strip, 0u);
        EXPECT_EQ(model->GetFrameCount(), written.frameCount);
        EXPECT_EQ(model->animation->speed, written.speed);
        if (form == Form::kStatic) {
          Vertex v;
          // Static vertices are 32 bytes apart in the vertex buffer, so vertex 3 starts at byte
          // 96. MakeModel placed it at (3, 6, -3) with u = 3 × 0.125.
          std::memcpy(&v, model->vertexBuffer->GetData() + 3 * 32, sizeof(v));
          EXPECT_EQ(Vector3(v.x, v.y, v.z), Vector3(3, 6, -3));
          EXPECT_EQ(v.u, 0.375f);
        } else if (form == Form::kFrames) {
          ASSERT_EQ(model->frameVertices.size(), 12u);
          // Frame vertices keep all 12 records, 4 per frame; record 7 was built with f = 7.
          EXPECT_EQ(model->frameVertices[7].position, Vector3(7, 14, -7));
          ASSERT_EQ(model->frameBoxes.size(), 3u);
          EXPECT_EQ(model->box.localMax, Vector3(1, 1, 1)) << "the model starts with frame 0's box";
        } else {
          ASSERT_NE(model->skeleton, nullptr);
          EXPECT_EQ(model->skeleton->boneCount, 2);
          EXPECT_EQ(model->skeleton->GetBone(1)->pivot, version == 202 ? Vector3(0.5f, 1, 2) : Vector3());
          // Bone 1's valueB is 60000 - 1. Vertex 3 carries 4 influences, and the 40 pose floats
          // become 40 bone frames.
          EXPECT_EQ(model->skeleton->GetBone(1)->valueB, 59999);
          ASSERT_EQ(model->vertexWeights.size(), 4u);
          EXPECT_EQ(model->vertexWeights[3].influenceCount, 4);
          EXPECT_EQ(model->boneFrames.size(), 40u);
        }
      }
    }
  }
}

TEST_F(ModelFileTest, RejectionTable) {
  struct Row {
    const char* why;
    std::function<void(Bytes&)> damage;
    Form form;
    const char* message;
  };
  // Writes a 32-bit value at a byte offset, low byte first.
  auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  };
  // Makes the length field match a shortened file, so the header passes and the reader fails on
  // the short data itself.
  auto fixLength = [&](Bytes& b) { put32(b, 0, static_cast<std::uint32_t>(b.size())); };
  const char* format = "Incorrect \"m.mdl\" file format";
  const char* version = "Incorrect \"m.mdl\" format version, current is 202";
  // Static layout: header 13, flags 4, index count at 17, vertex count at 21, indices from 25 (12 bytes),
  // vertices from 37. Skinned layout: header 13, flags 4, frames 4, speed 4, bone count at 25.
  const Row rows[] = {
      {"total length one less than the size",
       [&](Bytes& b) { put32(b, 0, static_cast<std::uint32_t>(b.size() - 1)); }, Form::kStatic, format},
      {"wrong magic", [](Bytes& b) { b[8] = 'X'; }, Form::kStatic, format},
      {"version 203", [&](Bytes& b) { put32(b, 9, 203); }, Form::kStatic, version},
      {"version 200", [&](Bytes& b) { put32(b, 9, 200); }, Form::kStatic, version},
      {"shorter than a header", [](Bytes& b) { b.resize(10); }, Form::kStatic,
       "Failed to read 13 bytes from \"m.mdl\" file"},
      {"cut inside the vertex count",
       [&](Bytes& b) {
         // Ending at 23 leaves only 2 of the 4 bytes of the vertex count at 21.
         b.resize(23);
         fixLength(b);
       },
       Form::kStatic, "Failed to read 4 bytes from \"m.mdl\" file"},
      {"cut inside the indices",
       [&](Bytes& b) {
         // Ending at 30 leaves only 5 of the 12 bytes of the 6 two-byte indices starting at 25.
         b.resize(30);
         fixLength(b);
       },
       Form::kStatic, "Failed to read 12 bytes from \"m.mdl\" file"},
      {"cut inside the vertices",
       [&](Bytes& b) {
         // Ending at 40 leaves 3 bytes of vertices from 37. This is reported as a format error,
         // not a failed read.
         b.resize(40);
         fixLength(b);
       },
       Form::kStatic, format},
      {"index past the vertices", [&](Bytes& b) { b[25] = 4; }, Form::kStatic, format},
      {"vertex count beyond the bytes", [&](Bytes& b) { put32(b, 21, 0x10000000); }, Form::kStatic, format},
      {"index count beyond the bytes", [&](Bytes& b) { put32(b, 17, 0xFFFFFFF0u); }, Form::kStatic, format},
      {"no vertex records and more vertices than indices",
       [&](Bytes& b) {
         // Byte 13 is the low byte of the flags. Without the static flag there are no vertex
         // records, and 0x10000000 vertices far exceed the 6 indices.
         b[13] &= static_cast<std::uint8_t>(~kModelStatic);
         put32(b, 21, 0x10000000);
       },
       Form::kStatic, format},
      // Frames layout: frames at 17, index count at 25, vertex count at 29. 2^31 frames of 2^31 vertices
      // are 2^67 bytes of records, which is 0 in 64 bits.
      {"frames times vertices past 64 bits",
       [&](Bytes& b) {
         put32(b, 17, 0x80000000u);
         put32(b, 29, 0x80000000u);
       },
       Form::kFrames, format},
      {"frame count zero", [&](Bytes& b) { put32(b, 17, 0); }, Form::kSkinned, format},
      {"frame count beyond the poses", [&](Bytes& b) { put32(b, 17, 0x40000000); }, Form::kSkinned, format},
      {"bone count beyond the bytes", [](Bytes& b) { b[26] = 0xFF; }, Form::kSkinned, format},
  };
  // Each row damages a fresh version 202 model with 6 indices. Byte 25 is then the low byte of the
  // first index, so 4 equals the vertex count. Byte 26 raises the bone count from 2 to 0xFF02.
  // Only FileError is caught, so any other exception fails the test.
  for (const Row& row : rows) {
    Bytes bytes = Encode(MakeModel(row.form, 202, 6));
    row.damage(bytes);
    ModelFileData out;
    try {
      Decode(bytes, out);
      ADD_FAILURE() << row.why << ": accepted";
    } catch (const FileError& error) {
      EXPECT_EQ(error.GetMessage(), row.message) << row.why;
    }
  }

  // The writer refuses what the reader would refuse.
  struct WriterRow {
    const char* why;
    Form form;
    std::function<void(ModelFileData&)> change;
  };
  // The writer must refuse each of these: a fifth influence, bone 2 when there are only 2 bones,
  // index 4 when there are only 4 vertices, an animated model with 0 frames, and 7 vertices with
  // no records but only 6 indices.
  const WriterRow writerRows[] = {
      {"five influences", Form::kSkinned,
       [](ModelFileData& d) {
         d.skinnedVertices[3].influences.push_back(d.skinnedVertices[3].influences[0]);
       }},
      {"bone index past the bones", Form::kSkinned,
       [](ModelFileData& d) { d.skinnedVertices[1].influences[0].bone = 2; }},
      {"index past the vertices", Form::kStatic, [](ModelFileData& d) { d.indices[2] = 4; }},
      {"animated without frames", Form::kFrames,
       [](ModelFileData& d) {
         d.frameCount = 0;
         d.vertices.clear();
         d.boxes.clear();
       }},
      {"no vertex records and more vertices than indices", Form::kStatic,
       [](ModelFileData& d) {
         d.flags &= ~kModelStatic;
         d.vertices.clear();
         d.vertexCount = 7;
       }},
  };
  for (const WriterRow& row : writerRows) {
    ModelFileData data = MakeModel(row.form, 202, 6);
    row.change(data);
    Bytes bytes;
    // The writer reports a refusal by returning false rather than by throwing.
    EXPECT_FALSE(tools::EncodeModelFile(data, bytes)) << row.why;
  }

  // Skinned records that point outside the model, written by hand.
  Bytes skinned = Encode(MakeModel(Form::kSkinned, 202, 6));
  // The vertices hold 1 to 4 influences (10 + 30 each bytes) and one box of 24 bytes follows them.
  const std::size_t firstVertex = skinned.size() - 24 - (40 + 70 + 100 + 130);
  ModelFileData out;
  Bytes badBone = skinned;
  badBone[firstVertex + 10] = 2;  // vertex 0's only influence, on bone 2 of 2
  // Bytes edited by hand bypass the writer's checks, so the reader's own refusal is what is
  // tested.
  EXPECT_THROW(Decode(badBone, out), FileError) << "bone index past the bones";
  Bytes five = skinned;
  five[firstVertex + 8] = 5;  // vertex 0's influence count
  EXPECT_THROW(Decode(five, out), FileError) << "five influences";
}

TEST_F(ModelFileTest, BadFileGivesANamedBoxAndTheLogSaysWhy) {
  Bytes bytes = Encode(MakeModel(Form::kStatic, 202, 6));
  bytes[9] = 203;
  WriteData("models\\broken.mdl", bytes);
  // A bad version loaded through the manager gives a box named after the file instead of an
  // exception. The box spans -1 to 1 with 12 primitives, and the error is logged once.
  std::unique_ptr<Model> box(models_->LoadModel("models\\broken.mdl", nullptr, kModelColoured));
  EXPECT_EQ(box->name, "models\\broken.mdl");
  EXPECT_EQ(box->box.localMin, Vector3(-1, -1, -1));
  EXPECT_EQ(box->box.localMax, Vector3(1, 1, 1));
  EXPECT_EQ(box->primitiveCount, 12u);
  EXPECT_TRUE(box->flags & kModelColoured) << "the caller's extra flags reach the box";
  EXPECT_EQ(CountLogged(LogRecord::kError, "Incorrect \"models\\broken.mdl\" format version, current is 202"),
            1);

  // The substitute for a file that does not exist is registered with the manager. The count of 1
  // shows that the box from LoadModel, still held above, is not.
  Model* missing = models_->CreateModelFromFile("nothing.mdl", nullptr, 0);
  EXPECT_EQ(missing->name, "nothing.mdl");
  EXPECT_EQ(models_->GetModelCount(), 1u) << "the substitute box is registered";
  EXPECT_EQ(CountLogged(LogRecord::kError, "nothing.mdl"), 1);

  // Constructing a Model directly does not substitute a box; it throws.
  EXPECT_THROW(Model(models_->GetServices(), "nothing.mdl", nullptr, 0), Error);
}

TEST_F(ModelFileTest, FlagsLayoutAndShaderName) {
  // A plain model (neither frames nor bones): one frame at speed 0, a strip when 0x8 is clear.
  ModelFileData plain = MakeModel(Form::kStatic, 202, 6);
  // Without the triangle-list flag, the 6 indices form a strip: 6 - 2 = 4 primitives.
  plain.flags = kModelStatic | kModelVisible;
  WriteData("fx\\plain.bin", Encode(plain));
  // Its shader is the same path with the extension "srf", whatever the model's own extension is.
  ShaderDescriptor material;
  material.SetBlendFactor(0, 4);
  material.SetBlendFactor(1, 5);
  material.AddFlags(ShaderDescriptor::kAlphaBlend);
  {
    // The inner scope destroys the model before the flag checks below.
    std::unique_ptr<Model> model(models_->LoadModel("fx\\plain.bin", nullptr, 0));
    EXPECT_EQ(model->name, "fx\\plain.bin");
    EXPECT_EQ(model->GetFrameCount(), 1u);
    EXPECT_EQ(model->animation->speed, 0.0f);
    EXPECT_EQ(model->strip, 1u);
    EXPECT_EQ(model->primitiveCount, 4u);
    // The shader file that does not exist is reported with forward slashes, as "/fx/plain.srf".
    EXPECT_EQ(CountLogged(LogRecord::kError, "/fx/plain.srf"), 1)
        << "the shader file is looked for beside it";
  }

  // Flags of 0 with no extra flags become 0x200000; extra flags are ORed in before the layout is read.
  ModelFileData none = MakeModel(Form::kStatic, 202, 6);
  none.flags = 0;
  // With no static flag the file holds no vertex records, so the vertices are cleared before
  // encoding.
  none.vertices.clear();
  ModelFileData decoded;
  Decode(Encode(none), decoded);
  EXPECT_EQ(decoded.flags, kModelVertexUsage);
  EXPECT_TRUE(decoded.vertices.empty());
  // A file whose flags lack 0x1 but whose caller adds it is read with its static vertices.
  const ModelFileData original = MakeModel(Form::kStatic, 202, 6);
  Bytes bytes = Encode(original);
  // Clearing the static flag in the bytes and passing it back as an extra flag must give the
  // original data, flags included.
  bytes[13] &= static_cast<std::uint8_t>(~kModelStatic);
  Decode(bytes, decoded, kModelStatic);
  ExpectSame(decoded, original);
}

TEST_F(ModelFileTest, OddButValidLayoutsUpdateDrawAndPickSafely) {
  // Layout flags the reader accepts in combinations no exporter makes; each model must survive a few
  // animated frames, drawing and picking with every read staying inside its data.
  struct Row {
    const char* why;
    std::uint32_t flags;
    Form form;
  };
  const Row rows[] = {
      {"static with frame animation (no frame vertices)", kModelStatic | kModelFrames, Form::kStatic},
      {"frames and bones", kModelFrames | kModelSkinned, Form::kFrames},
      {"static and skinned", kModelStatic | kModelSkinned, Form::kStatic},
      {"strip of skinned vertices", kModelSkinned, Form::kSkinned},
  };
  for (const Row& row : rows) {
    ModelFileData data = MakeModel(row.form, 202, 6);
    data.flags = row.flags | kModelVisible;
    // A skinned layout needs a bone, and the static and frame forms have none, so a bone named
    // "only" is added.
    if ((row.flags & kModelSkinned) && data.bones.empty()) {
      ModelFileBone bone;
      bone.name = "only";
      data.bones.push_back(bone);
    }
    // Pose floats and boxes follow the flags: 10 floats per bone per frame, and one box per frame
    // under kModelFrames. For example, frames and bones with 3 frames and one added bone need 30
    // floats and 3 boxes.
    const std::uint32_t frames = (row.flags & (kModelFrames | kModelSkinned)) ? data.frameCount : 1;
    data.poses.assign(data.bones.size() * frames * 10, 0.5f);
    data.boxes.resize((row.flags & kModelFrames) ? frames : 1,
                      ModelFileBox{Vector3(-1, -1, -1), Vector3(1, 1, 1)});
    // Frame vertex records are written only when frames are set without the static flag: 4 per
    // frame.
    if ((row.flags & kModelFrames) && !(row.flags & kModelStatic)) {
      data.vertices.resize(data.vertexCount * frames);
    }
    Bytes bytes;
    ASSERT_TRUE(tools::EncodeModelFile(data, bytes)) << row.why;
    WriteData("odd.mdl", bytes);
    std::unique_ptr<Model> model(models_->LoadModel("odd.mdl", nullptr, 0));
    EXPECT_EQ(model->name, "odd.mdl") << row.why;
    // An index count of 6 shows the file was read rather than replaced by a box.
    EXPECT_EQ(model->indexBuffer->GetIndexCount(), 6u) << row.why << ": read, not substituted";
    model->animation->speed = 7.0f;
    model->animation->loop = true;
    model->animation->Play();
    // A range past the model's frames as well.
    model->animation->AddAnimation(5, 0, 40);
    // 30 steps of 0.05 seconds at speed 7, switching to animation 5 halfway through.
    for (int frame = 0; frame < 30; ++frame) {
      if (frame == 15) {
        model->animation->SetAnimation(5);
      }
      timers_.delta = 0.05f;
      model->Update(false);
      model->Draw();
    }
    float distance = 0.0f;
    // The intersection result is not checked; the call only has to complete.
    model->IntersectSegment(Ray(Vector3(0, 0, 10), Vector3(0, 0, -20)), &distance);
  }
}

}  // namespace
}  // namespace CorvantisEngine::modeltest
