// vlx: the authoring and inspection tool (compose, dump, render, pack, bench).
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: vlx COMMAND [ARGS]\n\nNo commands are built yet.\n");
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "vlx: unknown command '%s'\n", argv[1]);
    return 2;
}
