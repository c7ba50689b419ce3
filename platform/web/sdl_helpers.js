// Emscripten's own JavaScript helpers that SDL2 built from Debian's source calls (its sound
// resumes the browser's audio context through them), linked in as dependencies of one stub.
mergeInto(LibraryManager.library, {
  tw_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  tw_keep_sdl_helpers: function () {},
});
