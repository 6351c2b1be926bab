// tests/objects/family_fixture.h: a scene size for sprite families and their copies.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "stage/crt_random.h"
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
        stage::crt_srand(1);
    }
    void TearDown() override { stage::set_scene_reference({}); }
};

// The copy a render object animates: controllers bound anew, derived values recomputed.
template <class T>
std::unique_ptr<T> prepared(const T& description)
{
    return std::unique_ptr<T>(static_cast<T*>(description.clone().release()));
}

}  // namespace objects_test
