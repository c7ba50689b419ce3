// The PNG writer the window's screenshots use. On the desktop it comes from Debian's libstb;
// the browser build compiles it from the same header.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
