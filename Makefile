# Skyvorn: the two commands of the README, and the steps they are made of.
BUILD      ?= build
SAN_BUILD  ?= build-san
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
GAME_DIR   := $(BUILD)/game

# What `make run` builds: the program and data.vrk beside it, not the tests and benchmarks.
PROGRAM_TARGETS ?= skyvorn skyvorn_engine_demo data_archive

.PHONY: run test deps configure build program san-build tsan-build bench clean

deps:
	./scripts/install-deps.sh

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

program: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

# Clang build with address and undefined-behaviour sanitizers; it also holds the fuzz targets. It bakes no
# data: its scene and program tests run on the Release build's data.vrk.
san-build:
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DSKYVORN_SANITIZE=ON -DSKYVORN_FUZZ=ON -DSKYVORN_BENCH=OFF \
	    -DSKYVORN_TEST_DATA_ARCHIVE=$(abspath $(GAME_DIR))/data.vrk
	cmake --build $(SAN_BUILD) -j $(JOBS)

# Clang build with ThreadSanitizer of the threaded tests only: resource caches and loader, the
# thread base, sound, the Direct3D device's threads, the video allocator and request queue, and
# the filter base's lock and events.
TSAN_TARGETS := archive_tests base_tests sound_tests dsound_tests mmio_tests sound_sdl_tests d3d9_gl_tests video_allocator_tests video_reader_tests video_com_tests video_filters_tests video_player_tests
tsan-build:
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DSKYVORN_TSAN=ON -DSKYVORN_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)

run: deps program
	./scripts/run-game.sh $(GAME_DIR)

test: deps build san-build tsan-build
	./scripts/run-tests.sh $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)

bench: deps build
	./scripts/run-benchmarks.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)
