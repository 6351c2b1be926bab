// Preloaded into the saver by the end-to-end tests: keeps the GL and EGL driver libraries
// mapped until the process ends, as tests/support/test_main.cpp does for test binaries. SDL
// unloads them when the last GL window goes, and the leak checker then cannot name the module
// of their process-lifetime allocations, so tests/lsan.supp could not suppress them and a real
// leak of our own would be lost among them.
#include <dlfcn.h>

#include <initializer_list>

namespace {

[[gnu::constructor]] void pin_gl_libraries()
{
    for (const char* library : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX.so.0", "libGL.so.1", "libGLX_mesa.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
}

}  // namespace
