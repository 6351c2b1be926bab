// vistaloom: the screen saver executable. The saver shell is not built yet; until it is, the
// program says so plainly instead of pretending to run.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--version") == 0)) {
        std::printf("vistaloom %s\n", VISTALOOM_VERSION);
        return 0;
    }
    std::printf("vistaloom %s: the saver shell is not built yet; nothing to show.\n", VISTALOOM_VERSION);
    return 0;
}
