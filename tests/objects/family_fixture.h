// tests/objects/family_fixture.h: a scene size for sprite families and their copies.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "document/buffer_writer.h"
#include "document/ds_iof_r.h"
#include "document/record_reader.h"

#include "core/crt_random.h"
#include "stage/scene_reference.h"

namespace objects_test {

// A 1000 x 800 scene and a known random sequence for every test.
class FamilyTest : public ::testing::Test {
protected:
    static constexpr float W = 1000, H = 800;
    void SetUp() override
    {
        stage::SceneReference ref;
        ref.width = static_cast<int>(W);
        ref.height = static_cast<int>(H);
        stage::set_scene_reference(ref);
        core::crt_srand(1);
    }
    void TearDown() override { stage::set_scene_reference({}); }
};

// The copy a render object animates: controllers bound anew, derived values recomputed.
template <class T>
std::unique_ptr<T> prepared(const T& description)
{
    return std::unique_ptr<T>(static_cast<T*>(description.clone().release()));
}

// Writes `object`, reads the record back under the class name `name`, and checks that the
// copy writes the very same bytes; returns the copy.
template <class T>
std::unique_ptr<T> round_trip(const T& object, const char16_t* name)
{
    document::BufferWriter out;
    object.write(out);
    ResourceBuffer buffer(out.bytes());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    const auto frame = in.read_frame();
    EXPECT_EQ(frame.class_name, name);
    auto back = std::make_unique<T>();
    back->read(in, frame.version);
    EXPECT_EQ(in.offset(), out.bytes().size());
    document::BufferWriter again;
    back->write(again);
    EXPECT_EQ(again.bytes(), out.bytes());
    return back;
}

}  // namespace objects_test
