// The main of every test binary: registers the document classes, as every program that loads
// documents does.
//
// SDL unloads the EGL and Mesa driver libraries when its video subsystem shuts down, and the
// leak checker then sees their process-lifetime allocations as coming from an unknown module
// it cannot suppress by name. Pinning those libraries first keeps them mapped until exit, so
// tests/lsan.supp can name them and every leak of our own still fails the run.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "app/register_document_classes.h"

int main(int argc, char** argv)
{
    for (const char* library :
         {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX.so.0", "libGL.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    app::register_document_classes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
