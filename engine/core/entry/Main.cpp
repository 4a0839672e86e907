// Program entry.
#include "engine/core/UString.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("KZ5 v0.01BETA.a HQ2X\n");
    return 0;
}
