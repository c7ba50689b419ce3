/*
 * Loads libcurl at run time and hands out one shared table of its functions, or null when the
 * library, one of the functions or the global set-up fails. The first OpenCurl() does the work,
 * and its result, null included, serves every later call.
 */
#include "platform/sdk/curl_library.h"

#include <dlfcn.h>

namespace tw::sdk {
namespace {

template <typename Function>
bool Find(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

const CurlLibrary* Open() {
  // Debian's libcurl4 (the package libcurl4-openssl-dev builds against); kept open for the
  // process's life.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static CurlLibrary curl;
  CURLcode (*globalInit)(long) = nullptr;
  bool found = Find(library, "curl_global_init", &globalInit) &&
               Find(library, "curl_easy_init", &curl.easyInit) &&
               Find(library, "curl_easy_cleanup", &curl.easyCleanup) &&
               Find(library, "curl_easy_reset", &curl.easyReset) &&
               Find(library, "curl_easy_setopt", &curl.easySetopt) &&
               Find(library, "curl_easy_perform", &curl.easyPerform) &&
               Find(library, "curl_easy_getinfo", &curl.easyGetinfo) &&
               Find(library, "curl_slist_append", &curl.slistAppend) &&
               Find(library, "curl_slist_free_all", &curl.slistFreeAll);
  // found is tested first: a failed lookup ends the chain above, and globalInit may then be null.
  if (!found || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
  return &curl;
}

}  // namespace

const CurlLibrary* OpenCurl() {
  // Initialising a function's static is thread-safe, so callers racing here still run
  // curl_global_init once.
  static const CurlLibrary* const curl = Open();
  return curl;
}

}  // namespace tw::sdk
