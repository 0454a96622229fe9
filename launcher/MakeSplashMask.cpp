// Build-time tool: writes the launcher's mask bitmap to the path given.
#include "SplashArtwork.h"

#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    // The mask is drawn without text, so no application object is needed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.bmp\n", argv[0]);
        return 2;
    }
    if (!DrawSplashMask().save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
