#!/usr/bin/env bash
# Runs the whole suite: unit tests, integration tests under Xvfb, then the sanitizer build's
# unit tests, bounded fuzz runs and program runs, then (when its folder exists) the ThreadSanitizer
# build's threaded tests; first the house-style check of the sources. Exits non-zero when any of them fails.
set -u
build=${1:-build}
san=${2:-build-san}
tsan=${3:-build-tsan}
jobs=$(nproc)
status=0

echo "=== house style: formatting and member names ==="
./scripts/check-style.sh || status=1

echo "=== layering: no include reaches a layer or engine folder above its own ==="
./scripts/check-layers.py || status=1

echo "=== unit tests ==="
ctest --test-dir "$build" -L unit --output-on-failure -j "$jobs" || status=1

echo "=== integration tests (Xvfb, SDL x11, Mesa software OpenGL) ==="
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
  xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
  ctest --test-dir "$build" -L integration --output-on-failure || status=1

echo "=== sanitizer build: unit tests and fuzz targets ==="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$san" -L 'unit|fuzz' --output-on-failure -j "$jobs" || status=1

echo "=== sanitizer build: the engine scene and the program on the Release build's data.vrk (Xvfb, leak checks) ==="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
  xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
  ctest --test-dir "$san" -L integration --output-on-failure --no-tests=error || status=1

if [ -d "$tsan" ]; then
  # The threaded tests only (a minute at most): caches and loader, the thread base, sound and the
  # Direct3D device's threads; a report fails the test (exit code 66).
  echo "=== ThreadSanitizer build: caches, loader, threads, sound, device threads, video allocator, reader and player ==="
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    TSAN_OPTIONS="suppressions=$PWD/tests/tsan-suppressions.txt:second_deadlock_stack=1" \
    xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
    ctest --test-dir "$tsan" --output-on-failure -j "$jobs" \
      -R '^(ResourceCacheTest|BackgroundLoaderTest|Thread|Mmio|WaveFile|DirectSoundTest|MixerTest|SoundLayerTest|SoundVolume|SoundCacheTest|MusicStreamTest|SdlAudioTest|GlDevice|AllocatorTest|MediaSampleTest|MemoryByteStream|AsyncIo|FilterState|Win32Event|ReaderTest|ArchiveFormats/ArchiveReadFilterTest|VideoPlayerTest|Clips/VideoClipTest|PresenterTest|Sizes/FrameQueueTest)\.' \
    || status=1
fi

exit $status
