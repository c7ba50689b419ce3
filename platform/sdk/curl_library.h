#pragma once
// libcurl, opened the first time the games server is called rather than with the program. A
// game with no games server (scripts, tests, autoplay, a game started by hand) never loads it
// and the twenty-odd libraries it brings (about a tenth of a bare window's start), and one with
// a server loads them on the transport's worker thread, off the way to the first frame.
#include <curl/curl.h>

namespace tw::sdk {

// The calls the transport makes, from the library opened at run time.
struct CurlLibrary {
  CURL* (*easyInit)();
  void (*easyCleanup)(CURL*);
  void (*easyReset)(CURL*);
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
};

// Opened and set up once for the process (any thread may ask); null when the library cannot be
// opened, and then the games server is never reached.
const CurlLibrary* OpenCurl();

}  // namespace tw::sdk
