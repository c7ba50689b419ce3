#pragma once
// Without a sound card, ALSA prints its own errors straight to the terminal (eight "ALSA lib
// ..." lines) while SDL looks for a device. The game says "no sound" in a line of its own, so
// the library's printing is switched off before the mixer opens.
namespace tw::desktop {

// Safe to call more than once, and a no-op where ALSA is not installed.
void SilenceAlsaErrorPrinting();

}  // namespace tw::desktop
