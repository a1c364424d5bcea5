// Renders the soundtrack and writes it as Music.ogg into the folder given.
#include "tools/assetgen/assetgen.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen-music OUTDIR\n");
        return 2;
    }
    std::vector<uint8_t> bytes = EncodeOgg(RenderMusic(), 0.4f, 2024u);
    if (bytes.empty() || !WriteFile(std::string(argv[1]) + "/Music.ogg", bytes)) {
        std::fprintf(stderr, "Music.ogg: cannot encode or write\n");
        return 1;
    }
    return 0;
}
