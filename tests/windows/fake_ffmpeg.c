/* A stand-in for ffmpeg in the Windows check, built for both systems: what
 * the capture's --video hands it (the raw frames on standard input, then the
 * two parts to join) is summed up in the output file, so the Linux and the
 * wine capture can be compared byte for byte without an encoder. Reads the
 * way ffmpeg is called: the last argument is the output, "file:" names. */
#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

static const char* Name(const char* arg) { return strncmp(arg, "file:", 5) == 0 ? arg + 5 : arg; }

/* Byte count and FNV-1a hash of a stream. */
static void Sum(FILE* in, unsigned long long* size, unsigned long long* hash)
{
    unsigned char buffer[65536];
    size_t n;
    *size = 0;
    *hash = 14695981039346656037ull;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) {
        for (size_t i = 0; i < n; i++)
            *hash = (*hash ^ buffer[i]) * 1099511628211ull;
        *size += n;
    }
}

int main(int argc, char** argv)
{
    const char* inputs[2] = { 0, 0 };
    int stdinput = 0, count = 0;
    for (int i = 1; i + 1 < argc; i++) {
        if (strcmp(argv[i], "-i") == 0 && strcmp(argv[i + 1], "pipe:0") == 0)
            stdinput = 1;
        else if (strcmp(argv[i], "-i") == 0 && count < 2)
            inputs[count++] = Name(argv[i + 1]);
    }
    FILE* out = fopen(Name(argv[argc - 1]), "wb");
    if (!out || argc < 3)
        return 1;
    unsigned long long size, hash;
    if (stdinput) {
#ifdef _WIN32
        _setmode(0, _O_BINARY);
#endif
        Sum(stdin, &size, &hash);
        fprintf(out, "frames: %llu bytes, fnv %016llx\n", size, hash);
    }
    for (int k = 0; k < count; k++) {
        FILE* in = fopen(inputs[k], "rb");
        if (!in)
            return 1;
        if (k == 0) { /* the picture part: carried over as it is */
            int c;
            while ((c = fgetc(in)) != EOF)
                fputc(c, out);
        } else {
            Sum(in, &size, &hash);
            fprintf(out, "sound: %llu bytes, fnv %016llx\n", size, hash);
        }
        fclose(in);
    }
    return fclose(out) == 0 ? 0 : 1;
}
