// The show on the desktop: no arguments, no settings, no files.
#include "shell/program.h"

int main()
{
    return QuillmoorMain();
}
