/* StbImage.c: stb's picture decoder compiled into the picture fuzz target (instrumented),
 * in place of the system library's copy. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
