// stb_image_write's implementation for the page (the desktop links Debian's libstb): the
// engine writes screenshots and the shared picture with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
