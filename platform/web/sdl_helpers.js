// Emscripten's own JavaScript helpers that SDL2 built from Debian's source calls (its sound
// resumes the browser's audio context through them), linked in as dependencies of one stub.
mergeInto(LibraryManager.library, {
  tw_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  tw_keep_sdl_helpers: function () {},
});

// The drawing buffer's pixels per CSS pixel, which SDL sizes the canvas by: the screen's ratio,
// but at most 2. A phone at 3 would fill 2.25 times the pixels of 2 for a sharpness that is
// hard to see in a moving game, and its frame rate pays for every one of them.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    return Math.min(2, (typeof devicePixelRatio == "number" && devicePixelRatio) || 1);
  },
});
