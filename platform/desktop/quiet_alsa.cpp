#include "platform/desktop/quiet_alsa.h"

#include <dlfcn.h>

namespace tw::desktop {
namespace {

// ALSA's error handler type (snd_lib_error_handler_t); ALSA's headers are not needed for it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaErrorPrinting() {
#ifdef __EMSCRIPTEN__
  return;  // the browser's sound is not ALSA's
#else
  // SDL loads ALSA by this name too, so both reach the same library and the same handler. The
  // handle stays open: the handler must outlive every ALSA call of the process.
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  auto setHandler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(&IgnoreAlsaError);
#endif
}

}  // namespace tw::desktop
